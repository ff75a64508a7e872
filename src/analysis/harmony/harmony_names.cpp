#include "analysis/harmony/harmony_names.h"

#include <array>
#include <cmath>

namespace rz::harmony {
namespace {

constexpr std::array<const char*, 12> kSharpNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                     "F#", "G",  "G#", "A",  "A#", "B"};
constexpr std::array<const char*, 12> kFlatNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                    "Gb", "G",  "Ab", "A",  "Bb", "B"};
// C major and A minor: the accidentals most often written there.
constexpr std::array<const char*, 12> kPlainNames = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                     "F#", "G",  "Ab", "A",  "Bb", "B"};
// The tonic of each key as it is usually written (Db and F# major; C# and Eb minor).
constexpr std::array<const char*, 12> kMajorTonics = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                      "F#", "G",  "Ab", "A",  "Bb", "B"};
constexpr std::array<const char*, 12> kMinorTonics = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "Bb", "B"};

struct QualityName {
    ChordQuality quality;
    const char* suffix;
};
// Longest suffixes first, so that "m7" is not read as "m" followed by "7".
constexpr std::array<QualityName, kChordQualities> kSuffixes = {{
    {ChordQuality::Major7, "maj7"},
    {ChordQuality::Sus2, "sus2"},
    {ChordQuality::Sus4, "sus4"},
    {ChordQuality::Diminished, "dim"},
    {ChordQuality::Minor7, "m7"},
    {ChordQuality::Minor, "m"},
    {ChordQuality::Dominant7, "7"},
    {ChordQuality::Major, ""},
}};

int wrap(int pitchClass) {
    return ((pitchClass % 12) + 12) % 12;
}

// How many sharps (positive) or flats (negative) the key signature of `key` has.
int signature(Key key) {
    const int major = key.minor ? wrap(key.tonic + 3) : key.tonic;
    const int fifths = wrap(major * 7);  // steps round the circle of fifths from C
    if (fifths == 6) {
        return key.minor ? -6 : 6;  // Eb minor and F# major, as they are usually written
    }
    return fifths < 6 ? fifths : fifths - 12;
}

const std::array<const char*, 12>& spellingOf(Key key) {
    const int s = signature(key);
    return s == 0 ? kPlainNames : s > 0 ? kSharpNames : kFlatNames;
}

// The pitch class of a note name at the start of `text` ("C", "Bb", "F#"), and its length.
std::optional<std::pair<int, size_t>> parseNote(const std::string& text) {
    static constexpr int kNaturals[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') {
        return std::nullopt;
    }
    int pitchClass = kNaturals[text[0] - 'A'];
    size_t length = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pitchClass += text[1] == '#' ? 1 : -1;
        length = 2;
    }
    return std::make_pair(wrap(pitchClass), length);
}

}  // namespace

std::string keyName(Key key) {
    const int tonic = wrap(key.tonic);
    return std::string(key.minor ? kMinorTonics[tonic] : kMajorTonics[tonic]) +
           (key.minor ? " minor" : " major");
}

std::optional<Key> parseKey(const std::string& name) {
    const auto note = parseNote(name);
    if (!note) {
        return std::nullopt;
    }
    const std::string mode = name.substr(note->second);
    if (mode != " major" && mode != " minor") {
        return std::nullopt;
    }
    return Key{note->first, mode == " minor"};
}

std::string noteName(int pitchClass, Key key) {
    if (wrap(pitchClass) == wrap(key.tonic)) {
        return (key.minor ? kMinorTonics : kMajorTonics)[wrap(key.tonic)];
    }
    return spellingOf(key)[wrap(pitchClass)];
}

std::string chordName(Chord chord, Key key) {
    if (chord.none) {
        return "N";
    }
    for (const QualityName& q : kSuffixes) {
        if (q.quality == chord.quality) {
            return noteName(chord.root, key) + q.suffix;
        }
    }
    return "N";
}

std::optional<Chord> parseChord(const std::string& name) {
    if (name == "N") {
        return Chord{};
    }
    const auto note = parseNote(name);
    if (!note) {
        return std::nullopt;
    }
    const std::string suffix = name.substr(note->second);
    for (const QualityName& q : kSuffixes) {
        if (suffix == q.suffix) {
            return Chord{false, note->first, q.quality};
        }
    }
    return std::nullopt;
}

int semitonesOf(int cents) {
    return int(std::lround(cents / 100.0));
}

std::optional<std::string> transposeKeyName(const std::string& key, int cents) {
    const auto parsed = parseKey(key);
    if (!parsed) {
        return std::nullopt;
    }
    return keyName({wrap(parsed->tonic + semitonesOf(cents)), parsed->minor});
}

std::optional<std::string> transposeChordName(const std::string& chord, const std::string& key,
                                              int cents) {
    auto parsedChord = parseChord(chord);
    const auto parsedKey = parseKey(key);
    if (!parsedChord || !parsedKey) {
        return std::nullopt;
    }
    const int shift = semitonesOf(cents);
    parsedChord->root = wrap(parsedChord->root + shift);
    return chordName(*parsedChord, {wrap(parsedKey->tonic + shift), parsedKey->minor});
}

}  // namespace rz::harmony
