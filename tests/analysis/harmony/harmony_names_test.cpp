#include "analysis/harmony/harmony_names.h"

#include <gtest/gtest.h>

namespace rz::harmony {
namespace {

TEST(HarmonyNames, KeysAndChordsReadBackAsTheyAreWritten) {
    for (const char* key : {"C major", "Db major", "F# major", "Bb major", "A minor", "C# minor",
                            "Eb minor", "G# minor", "Bb minor"}) {
        const auto parsed = parseKey(key);
        ASSERT_TRUE(parsed) << key;
        EXPECT_EQ(keyName(*parsed), key);
    }
    const Key cMajor{0, false};
    for (const char* chord :
         {"C", "Am", "G7", "Fmaj7", "Dm7", "Bdim", "Dsus2", "Gsus4", "Bb", "Eb7", "F#m", "N"}) {
        const auto parsed = parseChord(chord);
        ASSERT_TRUE(parsed) << chord;
        EXPECT_EQ(chordName(*parsed, cMajor), chord);
    }
    EXPECT_EQ(parseChord("Am7"), (Chord{false, 9, ChordQuality::Minor7}));
    EXPECT_EQ(parseChord("Cbmaj7"), (Chord{false, 11, ChordQuality::Major7}));
}

TEST(HarmonyNames, NamesThatAreNoKeyOrChordAreRefused) {
    for (const char* key : {"", "H major", "C", "C dorian", "c major", "C  major", "C major "}) {
        EXPECT_FALSE(parseKey(key)) << key;
    }
    for (const char* chord : {"", "H", "Cmaj9", "am", "C#x", "N7", "C/E", "Cmin"}) {
        EXPECT_FALSE(parseChord(chord)) << chord;
    }
    EXPECT_FALSE(transposeKeyName("nonsense", 200));
    EXPECT_FALSE(transposeChordName("Am", "nonsense", 200));
    EXPECT_FALSE(transposeChordName("Axyz", "C major", 200));
}

TEST(HarmonyNames, ChordsAreSpelledInTheirKey) {
    struct Case {
        int root;
        Key key;
        const char* name;
    };
    const Case cases[] = {
        {10, {5, false}, "Bb"},                        // F major: flats
        {6, {7, false}, "F#"},                         // G major: sharps
        {3, {2, false}, "D#"},                         // D major: sharps
        {3, {0, false}, "Eb"},                         // C major: the usual accidentals
        {1, {0, false}, "C#"},  {8, {9, true}, "Ab"},  // A minor, as C major
        {8, {4, true}, "G#"},                          // E minor: sharps, as G major
        {1, {3, true}, "Db"},                          // Eb minor: six flats
        {6, {6, false}, "F#"},                         // F# major: six sharps
        {6, {1, false}, "Gb"},                         // Db major
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chordName({false, c.root, ChordQuality::Major}, c.key), c.name) << keyName(c.key);
    }
}

TEST(HarmonyNames, APitchShiftMovesKeysAndChordsToTheNearestSemitone) {
    struct Case {
        const char* key;
        int cents;
        const char* shifted;
    };
    const Case keys[] = {{"C major", 200, "D major"},  {"C major", -100, "B major"},
                         {"E minor", 149, "F minor"},  {"E minor", 150, "F# minor"},
                         {"A minor", -150, "G minor"}, {"Bb major", 1200, "Bb major"},
                         {"D major", 40, "D major"},   {"G major", -1300, "F# major"}};
    for (const Case& c : keys) {
        EXPECT_EQ(transposeKeyName(c.key, c.cents), c.shifted) << c.key << " " << c.cents;
    }
    // The chord is spelled in the shifted key: Bb7 in F major up two is C7 in G major, and
    // A in D major up one is Bb in Eb major.
    EXPECT_EQ(transposeChordName("Bb7", "F major", 200), "C7");
    EXPECT_EQ(transposeChordName("A", "D major", 100), "Bb");
    EXPECT_EQ(transposeChordName("F#dim", "G major", 100), "Gdim");
    EXPECT_EQ(transposeChordName("G#m7", "E major", -400), "Em7");
    EXPECT_EQ(transposeChordName("N", "E major", 300), "N");
}

}  // namespace
}  // namespace rz::harmony
