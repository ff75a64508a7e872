// Key, chords and tuning of music played by General MIDI instruments (fluidsynth), as written,
// and pitch-shifted by the rubberband command line as a recording off concert pitch would be.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/harmony/harmony_analysis.h"
#include "analysis/harmony/tuning_estimate.h"
#include "support/midi_render.h"

namespace rz::harmony {
namespace {

using test::MidiNote;

constexpr double kBarSeconds = 2.0;  // a 4/4 bar at 120 beats a minute
constexpr int kRate = 44100;

struct Bar {
    const char* chord;
    int bass;  // pitch class of the bass note: the root, or another chord note for an inversion
};

struct Progression {
    const char* key;
    std::vector<Bar> bars;
};

// Chords on the piano in close position round middle C, struck on beats 1 and 3, over a
// fingered bass playing the bass note on each beat.
std::vector<MidiNote> notesOf(const Progression& p) {
    std::vector<MidiNote> notes;
    for (size_t i = 0; i < p.bars.size(); ++i) {
        const Chord chord = *parseChord(p.bars[i].chord);
        static const std::vector<std::vector<int>> kTones = {
            {0, 4, 7},     {0, 3, 7}, {0, 4, 7, 10}, {0, 4, 7, 11},
            {0, 3, 7, 10}, {0, 3, 6}, {0, 2, 7},     {0, 5, 7}};
        const double bar = double(i) * kBarSeconds;
        for (int interval : kTones[size_t(chord.quality)]) {
            const int key = 55 + (chord.root + interval - 55 + 120) % 12;  // G3..F#4
            for (double beat : {0.0, 1.0}) {
                notes.push_back({bar + beat, 0.95, key, 80, 0});
            }
        }
        for (int beat = 0; beat < 4; ++beat) {
            notes.push_back({bar + beat * 0.5, 0.45, 28 + (p.bars[i].bass - 4 + 12) % 12 + 12, 95,
                             1});  // E2..D#3
        }
    }
    return notes;
}

std::vector<double> barStarts(size_t bars) {
    std::vector<double> starts;
    for (size_t i = 0; i < bars; ++i) {
        starts.push_back(double(i) * kBarSeconds);
    }
    return starts;
}

const std::vector<test::MidiProgram> kBand = {{0, 0}, {1, 33}};  // piano, fingered bass

const Progression kMajor = {
    "G major",
    {{"G", 7}, {"D", 6}, {"Em7", 4}, {"Cmaj7", 0}, {"Am7", 9}, {"D7", 2}, {"G", 11}, {"Csus2", 0}}};
const Progression kMinor = {"E minor",
                            {{"Em", 4},
                             {"Am7", 9},
                             {"D7", 2},
                             {"Gmaj7", 7},
                             {"Cmaj7", 0},
                             {"F#dim", 6},
                             {"B7", 3},
                             {"Em", 4}}};

const Progression kMajorC = {
    "C major",
    {{"C", 0}, {"Am", 9}, {"Fmaj7", 5}, {"G7", 7}, {"Em", 11}, {"Dm7", 5}, {"G", 2}, {"C", 0}}};
const Progression kMinorD = {"D minor",
                             {{"Dm", 2},
                              {"Gm7", 7},
                              {"C7", 0},
                              {"Fmaj7", 5},
                              {"Bb", 10},
                              {"Edim", 4},
                              {"A7", 1},
                              {"Dm", 2}}};

struct Heard {
    std::string key;
    std::vector<std::string> chords;
    double tuning = 0.0;
};

Heard analyse(const Progression& p, int cents) {
    test::TempDir dir;
    const std::vector<float> sound = test::renderMidi(dir, notesOf(p), kBand, kRate, cents);
    const HarmonyAnalysis analysis = analyseHarmony(sound, kRate, barStarts(p.bars.size()));
    Heard heard;
    heard.tuning = analysis.tuningCents.value_or(-99.0);
    heard.key = analysis.key ? keyName(*analysis.key) : "none";
    for (const TimedChord& c : analysis.chords) {
        heard.chords.push_back(chordName(c.chord, analysis.key.value_or(Key{})));
    }
    return heard;
}

class MusicAnalysis : public testing::TestWithParam<std::tuple<const Progression*, int>> {};

TEST_P(MusicAnalysis, FindsTheKeyAndTheChordOfEachBar) {
    const auto [progression, cents] = GetParam();
    const Heard heard = analyse(*progression, cents);
    const std::string key = *transposeKeyName(progression->key, cents);
    EXPECT_EQ(heard.key, key);
    ASSERT_EQ(heard.chords.size(), progression->bars.size());
    int right = 0;
    for (size_t i = 0; i < heard.chords.size(); ++i) {
        const std::string expected =
            *transposeChordName(progression->bars[i].chord, progression->key, cents);
        right += heard.chords[i] == expected;
        std::cout << "bar " << i + 1 << ": " << expected << " heard " << heard.chords[i] << "\n";
    }
    std::cout << "key " << heard.key << ", " << right << " of 8 chords right, tuning "
              << heard.tuning << " cents\n";
    EXPECT_GE(right, 7);
}

INSTANTIATE_TEST_SUITE_P(MajorAndMinor, MusicAnalysis,
                         testing::Combine(testing::Values(&kMajor, &kMinor, &kMajorC, &kMinorD),
                                          testing::Values(0, 200)),
                         [](const auto& test) {  // "G_major_up_200"
                             std::string name = std::get<0>(test.param)->key;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '#', 's');
                             return name + "_up_" + std::to_string(std::get<1>(test.param));
                         });

// A band a little off concert pitch: rendered in tune, then shifted 17 cents up.
TEST(MusicTuning, AMixOffConcertPitchIsEstimatedWithinThreeCents) {
    const Progression fourBars = {kMajor.key, {kMajor.bars.begin(), kMajor.bars.begin() + 4}};
    for (double cents : {0.0, 17.0, -17.0}) {
        test::TempDir dir;
        const std::optional<double> tuning = estimateTuningCents(
            test::renderMidi(dir, notesOf(fourBars), kBand, kRate, cents), kRate);
        ASSERT_TRUE(tuning);
        std::cout << "shifted " << cents << " cents: estimated " << *tuning << "\n";
        // 3 cents: the sound font's own samples sit within a cent or so of their notes, and the
        // peaks' centres are found to about a cent in a window of 0.37 s.
        EXPECT_NEAR(*tuning, cents, 3.0);
    }
}

}  // namespace
}  // namespace rz::harmony
