// The beat tracker on music of a known beat made here: click tracks by sox at several tempos
// and meters, a splice of two tempos, and a drums-and-chords mix played by fluidsynth. The clips
// are short (about 15 s, the least the tempo tracker's windows need a few of) to keep the suite
// quick on small machines.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/beat_analysis.h"
#include "analysis/beat_tracker.h"
#include "support/beat_fixtures.h"
#include "support/media_fixtures.h"

namespace {

using rz::analysis::analyseBeats;
using rz::analysis::BeatAnalysis;
using rz::analysis::BeatGrid;
using rz::analysis::BeatTracker;
using rz::test::ClickSection;
using rz::test::KnownBeats;
using rz::test::matchBeats;

// A beat heard 50 ms off is heard as off the beat; closer than that it is the same beat.
constexpr double kBeatTolerance = 0.050;
// The tracker settles in over its first beat or two: one beat may be missed at each end.
constexpr int kMissesAllowed = 2;

// The tempo of a stretch of known beats.
double knownTempo(const std::vector<double>& beats) {
    return 60.0 * static_cast<double>(beats.size() - 1) / (beats.back() - beats.front());
}

void expectGridFollows(const KnownBeats& known, const BeatGrid& grid, double tempo, int beatsPerBar,
                       const std::string& what) {
    const rz::test::BeatMatch beats = matchBeats(known.beats, grid.beats, kBeatTolerance);
    std::printf("%s: %d of %d beats within 50 ms, median error %.1f ms, tempo %.2f, %d/4\n",
                what.c_str(), beats.matched, beats.expected, 1000.0 * beats.medianError, grid.tempo,
                grid.beatsPerBar);
    EXPECT_GE(beats.matched, beats.expected - kMissesAllowed) << what;
    // No beats of its own between the known ones (the tracker may go on into a ringing tail).
    const double first = known.beats.front() - kBeatTolerance;
    const double last = known.beats.back() + kBeatTolerance;
    const auto within = [first, last](const std::vector<double>& times) {
        std::vector<double> kept;
        std::copy_if(times.begin(), times.end(), std::back_inserter(kept),
                     [first, last](double t) { return t >= first && t <= last; });
        return kept;
    };
    EXPECT_LE(static_cast<int>(within(grid.beats).size()), beats.expected) << what;
    EXPECT_NEAR(grid.tempo, tempo, 1.0) << what;
    EXPECT_EQ(grid.beatsPerBar, beatsPerBar) << what;
    // The bars start on the accents: each downbeat found is a known one.
    const std::vector<double> bars = within(grid.downbeats());
    ASSERT_FALSE(bars.empty()) << what;
    const rz::test::BeatMatch onAccents = matchBeats(bars, known.bars, kBeatTolerance);
    EXPECT_EQ(onAccents.matched, onAccents.expected) << what;
}

TEST(BeatTrackerTest, ClickTracksAtTheirTempoAndMeter) {
    struct Case {
        double bpm;
        int beatsPerBar;
        int bars;
    };
    const Case cases[] = {{90, 4, 6}, {120, 4, 8}, {97, 4, 6}, {120, 3, 10}};
    rz::test::TempDir dir;
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.bpm)) + " BPM in " +
                                 std::to_string(c.beatsPerBar) + "/4";
        const std::string path =
            dir.file(std::to_string(c.bpm) + "-" + std::to_string(c.beatsPerBar) + ".wav");
        const KnownBeats known = rz::test::makeClickTrack(path, {{c.bpm, c.beatsPerBar, c.bars}});
        const BeatAnalysis found = analyseBeats(path, {}, nullptr);
        ASSERT_TRUE(found.analysed) << found.error;
        expectGridFollows(known, found.grid, knownTempo(known.beats), c.beatsPerBar, name);
    }
}

TEST(BeatTrackerTest, FollowsATempoChange) {
    rz::test::TempDir dir;
    const std::string path = dir.file("splice.wav");
    const KnownBeats known = rz::test::makeClickTrack(path, {{90, 4, 6}, {120, 4, 8}});
    const BeatAnalysis found = analyseBeats(path, {}, nullptr);
    ASSERT_TRUE(found.analysed) << found.error;
    const rz::test::BeatMatch beats = matchBeats(known.beats, found.grid.beats, kBeatTolerance);
    std::printf("90 then 120 BPM: %d of %d beats within 50 ms, median error %.1f ms\n",
                beats.matched, beats.expected, 1000.0 * beats.medianError);
    // A beat or two more may go while the tracker moves to the new tempo.
    EXPECT_GE(beats.matched, beats.expected - 2 * kMissesAllowed);
}

TEST(BeatTrackerTest, DrumsAndChordsOnRealInstruments) {
    rz::test::TempDir dir;
    const std::string path = dir.file("mix.wav");
    const KnownBeats known = rz::test::makeDrumsAndChords(path, 97.0, 6);
    const BeatAnalysis found = analyseBeats(path, {}, nullptr);
    ASSERT_TRUE(found.analysed) << found.error;
    expectGridFollows(known, found.grid, 97.0, 4, "drums and chords at 97 BPM");
}

TEST(BeatTrackerTest, NoBeatInSilenceOrAClipTooShort) {
    rz::test::TempDir dir;
    const std::string silence = dir.file("silence.wav");
    const std::string shortClip = dir.file("short.wav");
    rz::test::runTool({"sox", "-n", "-r", "44100", "-c", "1", silence, "trim", "0", "20"});
    rz::test::makeClickTrack(shortClip, {{120, 4, 2}});
    for (const std::string& path : {silence, shortClip}) {
        const BeatAnalysis found = analyseBeats(path, {}, nullptr);
        EXPECT_TRUE(found.analysed) << found.error;
        EXPECT_TRUE(found.grid.empty()) << path;
    }
    // Nothing pushed at all is no beat either.
    EXPECT_TRUE(BeatTracker(44100).finish().empty());
}

TEST(BeatTrackerTest, ProgressCancellationAndFilesThatDoNotOpen) {
    rz::test::TempDir dir;
    const std::string path = dir.file("clicks.wav");
    rz::test::makeClickTrack(path, {{120, 4, 8}});
    std::vector<double> told;
    const BeatAnalysis whole = analyseBeats(
        path, [&](double done) { told.push_back(done); }, nullptr);
    ASSERT_TRUE(whole.analysed);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_DOUBLE_EQ(told.back(), 1.0);

    std::atomic<bool> cancel{false};
    const BeatAnalysis stopped = analyseBeats(
        path, [&](double) { cancel.store(true); }, &cancel);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.analysed);

    const std::string text = dir.file("notes.wav");
    rz::test::runTool({"sh", "-c", "echo not a sound > " + text});
    for (const std::string& bad : {dir.file("missing.wav"), text}) {
        const BeatAnalysis failed = analyseBeats(bad, {}, nullptr);
        EXPECT_FALSE(failed.analysed);
        EXPECT_FALSE(failed.error.empty()) << bad;
    }
}

}  // namespace
