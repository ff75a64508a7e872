#include "analysis/harmony/tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/midi_render.h"

namespace rz::harmony {
namespace {

std::vector<float> sine(double hz, double seconds, int rate) {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = float(0.3 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    }
    return s;
}

double hzOf(int midiNote, double cents) {
    return 440.0 * std::pow(2.0, (midiNote - 69 + cents / 100.0) / 12.0);
}

// Fed in blocks of an odd size, as a capture callback hands them over.
void feedInBlocks(Tuner& tuner, const std::vector<float>& sound, size_t block = 441) {
    for (size_t at = 0; at < sound.size(); at += block) {
        tuner.feed(sound.data() + at, std::min(block, sound.size() - at));
    }
}

TEST(Tuner, ReadsTheNoteAndItsOffsetInCents) {
    struct Case {
        int note;
        double cents;
        const char* name;
    };
    const Case cases[] = {{69, 30.0, "A4"},  {69, 0.0, "A4"},  {64, -30.0, "E4"},
                          {40, 12.0, "E2"},  {28, 30.0, "E1"}, {82, -45.0, "Bb5"},
                          {61, 30.0, "C#4"}, {55, -8.0, "G3"}};
    for (int rate : {44100, 48000}) {
        for (const Case& c : cases) {
            Tuner tuner(rate);
            feedInBlocks(tuner, sine(hzOf(c.note, c.cents), 0.5, rate));
            const auto r = tuner.reading();
            ASSERT_TRUE(r) << c.name;
            EXPECT_EQ(r->midiNote, c.note) << c.name << " at " << rate;
            EXPECT_EQ(r->name, c.name);
            // 1 cent: what a player tunes to; YIN's interpolated period on a clean sine is
            // good to a small fraction of that.
            EXPECT_NEAR(r->cents, c.cents, 1.0) << c.name << " at " << rate;
        }
    }
}

TEST(Tuner, SilenceAndNoiseReadNoNoteAndAResetForgets) {
    Tuner tuner(44100);
    EXPECT_FALSE(tuner.reading());
    feedInBlocks(tuner, std::vector<float>(44100));
    EXPECT_FALSE(tuner.reading());
    std::vector<float> noise(44100);
    uint32_t state = 12345;
    for (float& x : noise) {
        state = state * 1664525u + 1013904223u;
        x = float(int32_t(state)) / 2147483648.0f * 0.3f;
    }
    feedInBlocks(tuner, noise);
    EXPECT_FALSE(tuner.reading());
    feedInBlocks(tuner, sine(440.0, 0.3, 44100));
    EXPECT_TRUE(tuner.reading());
    tuner.reset();
    EXPECT_FALSE(tuner.reading());
}

TEST(Tuner, ReadsAnInstrumentAsItRings) {
    // A General MIDI guitar's open A string (A2) and a flute's A4, 30 cents sharp.
    for (const auto& [program, key] : {std::pair{25, 45}, std::pair{73, 69}}) {
        test::TempDir dir;
        const std::vector<float> sound =
            test::renderMidi(dir, {{0.0, 1.0, key, 100, 0}}, {{0, program}}, 44100, 30.0);
        Tuner tuner(44100);
        feedInBlocks(tuner, {sound.begin() + 44100 / 4, sound.begin() + 44100 * 3 / 4});
        const auto r = tuner.reading();
        ASSERT_TRUE(r) << program;
        EXPECT_EQ(r->midiNote, key) << program;
        // 3 cents: the sound font's samples themselves sit a cent or two off their notes.
        EXPECT_NEAR(r->cents, 30.0, 3.0) << program;
    }
}

}  // namespace
}  // namespace rz::harmony
