/*
 * Checks what becomes of a harmony analysis after it is made: its text lines, the effect of a
 * pitch shift on them, and the result for sound that holds no music. The first two tests write out
 * an analysis built by hand, so they depend on no detection; the last runs the analyser itself on
 * samples.
 */
#include "analysis/harmony/harmony_analysis.h"

#include <gtest/gtest.h>

namespace rz::harmony {
namespace {

HarmonyAnalysis cMajorAt(double tuning) {
    HarmonyAnalysis a;
    a.key = Key{0, false};
    a.tuningCents = tuning;
    // C stands twice in a row so that five entries must give four chord lines, and the N in the
    // middle shows that a stretch without a chord survives a shift as N.
    a.chords = {{0.0, *parseChord("C")},
                {2.0, *parseChord("C")},
                {4.0, *parseChord("Bb7")},
                {6.25, *parseChord("N")},
                {8.0, *parseChord("Am")}};
    return a;
}

TEST(HarmonyAnalysisLines, OneLineForTheKeyEachChordChangeAndTheTuning) {
    EXPECT_EQ(analysisLines(cMajorAt(17.2)),
              (std::vector<std::string>{"key: C major", "chord: 0.000 C", "chord: 4.000 Bb7",
                                        "chord: 6.250 N", "chord: 8.000 Am", "tuning: +17"}));
    HarmonyAnalysis silent;
    silent.chords = {{0.0, Chord{}}};
    EXPECT_EQ(analysisLines(silent), (std::vector<std::string>{"chord: 0.000 N"}));
    EXPECT_EQ(analysisLines(cMajorAt(-4.4)).back(), "tuning: -4");
}

TEST(HarmonyAnalysisLines, AShiftMovesNotesByWhatIsHeardWithTheTuning) {
    struct Case {
        double tuning;
        double cents;
        const char* key;
        const char* tuningLine;
        const char* thirdChord;
    };
    // Tuning and shift are added before rounding to semitones: 17 + 40 = 57 cents is one semitone
    // up with 43 flat left over, and -30 - 30 = -60 is one down with 40 sharp. Rounding the shift
    // alone would leave both keys at C.
    const Case cases[] = {
        {17.0, 200.0, "key: D major", "tuning: +17", "chord: 4.000 C7"},
        {17.0, 40.0, "key: Db major", "tuning: -43", "chord: 4.000 B7"},
        {0.0, -100.0, "key: B major", "tuning: +0", "chord: 4.000 A7"},
        {-30.0, -30.0, "key: B major", "tuning: +40", "chord: 4.000 A7"},
        {10.0, 1200.0, "key: C major", "tuning: +10", "chord: 4.000 Bb7"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines =
            analysisLines(shiftedBy(cMajorAt(c.tuning), c.cents));
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], c.key) << c.tuning << " " << c.cents;
        EXPECT_EQ(lines[2], c.thirdChord) << c.tuning << " " << c.cents;
        EXPECT_EQ(lines[3], "chord: 6.250 N");
        EXPECT_EQ(lines[5], c.tuningLine) << c.tuning << " " << c.cents;
    }
}

TEST(HarmonyAnalysis, SilenceAndTooLittleSoundHaveNoKeyTuningOrChord) {
    // The lengths are no samples, too few, and three silent seconds; each start of the grid still
    // gets its entry, even one past the end of the sound.
    for (size_t samples : {size_t(0), size_t(1000), size_t(44100 * 3)}) {
        const HarmonyAnalysis a = analyseHarmony(std::vector<float>(samples), 44100, {0.0, 1.0});
        EXPECT_FALSE(a.key) << samples;
        EXPECT_FALSE(a.tuningCents) << samples;
        ASSERT_EQ(a.chords.size(), 2u);
        EXPECT_TRUE(a.chords[0].chord.none && a.chords[1].chord.none);
    }
    EXPECT_FALSE(analyseHarmony(std::vector<float>(8000, 0.5f), 0, {}).key);
}

}  // namespace
}  // namespace rz::harmony
