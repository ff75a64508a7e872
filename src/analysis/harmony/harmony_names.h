#pragma once

// Keys and chords as values and as the names the user and scripts read: "E minor", "Bb major",
// "Am", "G7", "F#maj7", "N" for no chord. Pitch classes count semitones up from C (0..11). A name
// is spelled in a key: sharps in the sharp keys, flats in the flat keys, and C#, Eb, F#, Ab, Bb
// in C major and A minor, where a note outside the key is most often spelled so.
// Any thread: pure functions.

#include <optional>
#include <string>

namespace rz::harmony {

struct Key {
    int tonic = 0;  // pitch class
    bool minor = false;
    bool operator==(const Key&) const = default;
};

// The chord qualities matched, in the order of their templates.
enum class ChordQuality { Major, Minor, Dominant7, Major7, Minor7, Diminished, Sus2, Sus4 };
constexpr int kChordQualities = 8;

struct Chord {
    bool none = true;  // "N": no chord sounds (silence, a drum break, a single line)
    int root = 0;      // pitch class
    ChordQuality quality = ChordQuality::Major;
    bool operator==(const Chord&) const = default;
};

// "C major", "F# minor".
std::string keyName(Key key);
// A key from its name ("E minor", "Bb major", "C# minor", "Db major"); nullopt for anything else.
std::optional<Key> parseKey(const std::string& name);

// A note's name in the spelling of `key`.
std::string noteName(int pitchClass, Key key);
// "Am", "G7", "N" in the spelling of `key`.
std::string chordName(Chord chord, Key key);
// A chord from its name ("Am", "Bbmaj7", "C#m7", "Fsus4", "N"); nullopt for anything else.
std::optional<Chord> parseChord(const std::string& name);

// The semitones nearest a pitch shift of `cents` (+200 is two semitones up, -150 is two down:
// halves away from zero).
int semitonesOf(int cents);
// A key or chord as heard under a pitch shift of `cents`, spelled in the shifted key: +200 on
// "C major" is "D major", and on "Bb7" in F major it is "C7". nullopt when a name does not parse.
std::optional<std::string> transposeKeyName(const std::string& key, int cents);
std::optional<std::string> transposeChordName(const std::string& chord, const std::string& key,
                                              int cents);

}  // namespace rz::harmony
