// The stretches of the grid: each gets its chord, silence gets none, a grid out of order is
// read as far as it rises.

#include "analysis/harmony/chord_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rz::harmony {
namespace {

constexpr int kRate = 22050;

// Notes (MIDI numbers) as sines with a few harmonics, from `from` for `seconds`.
void addNotes(std::vector<float>& sound, double from, double seconds,
              std::initializer_list<int> keys) {
    for (int key : keys) {
        const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        for (size_t i = size_t(from * kRate); i < size_t((from + seconds) * kRate); ++i) {
            const double t = double(i) / kRate;
            for (int h = 1; h <= 3; ++h) {
                sound[i] += float(0.1 / h * std::sin(2.0 * std::numbers::pi * hz * h * t));
            }
        }
    }
}

TEST(ChordDetector, EachStretchGetsItsChordAndSilenceNone) {
    std::vector<float> sound(size_t(8 * kRate));
    addNotes(sound, 0.0, 2.0, {48, 60, 64, 67});      // C
    addNotes(sound, 4.0, 2.0, {45, 57, 60, 64, 67});  // Am7
    addNotes(sound, 6.0, 2.0, {50, 62, 65, 69});      // Dm
    const ChromaFrames frames(sound, kRate);
    const std::vector<TimedChord> chords = detectChords(frames, {0.0, 2.0, 4.0, 3.0, 6.0});
    const Key cMajor{0, false};
    std::vector<std::string> names;
    for (const TimedChord& c : chords) {
        names.push_back(chordName(c.chord, cMajor));
    }
    // The start at 3.0 comes after 4.0 and is dropped: its stretch would run backwards.
    EXPECT_EQ(names, (std::vector<std::string>{"C", "N", "Am7", "Dm"}));
    ASSERT_EQ(chords.size(), 4u);
    EXPECT_EQ(chords[3].start, 6.0);
    EXPECT_EQ(chordChanges(chords).size(), 4u);

    EXPECT_TRUE(detectChords(frames, {}).empty());
    EXPECT_TRUE(detectChords(ChromaFrames({}, kRate), {0.0, 1.0})[1].chord.none);
}

TEST(ChordDetector, AFlatChromaIsNoChord) {
    Chroma flat;
    flat.fill(1.0);
    EXPECT_TRUE(matchChord(flat).none);
    EXPECT_TRUE(matchChord(Chroma{}).none);
    std::vector<float> noise(size_t(4 * kRate));
    uint32_t state = 1;
    for (float& x : noise) {
        state = state * 1664525u + 1013904223u;
        x = float(int32_t(state)) / 2147483648.0f * 0.3f;
    }
    for (const TimedChord& c : detectChords(ChromaFrames(noise, kRate), {0.0, 2.0})) {
        EXPECT_TRUE(c.chord.none) << chordName(c.chord, {});
    }
    Chroma g7{};
    for (int pc : {7, 11, 2, 5}) {
        g7[size_t(pc)] = 1.0;
    }
    EXPECT_EQ(matchChord(g7), (Chord{false, 7, ChordQuality::Dominant7}));
}

}  // namespace
}  // namespace rz::harmony
