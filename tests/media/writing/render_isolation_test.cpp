// The part heard in an export: written where the track is, without the isolation's delay, and on
// real music the centre taken away by a measured amount.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/movie/qt_movie.h"
#include "media/writing/movie_writer.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

namespace {

using rz::media::IsolationSettings;
using rz::media::QTMovie;
using rz::test::StereoSound;

constexpr int kRate = 44100;

// A movie of `source` written at `settings` into a wav, decoded again.
StereoSound written(const rz::test::TempDir& dir, const std::string& source,
                    const IsolationSettings& settings) {
    std::string error;
    auto movie = QTMovie::movieWithFile(source, &error);
    EXPECT_TRUE(movie) << error;
    if (!movie) {
        return {};
    }
    movie->setIsolation(settings);
    auto writer = movie->startWriting(dir.file("out.wav"));
    EXPECT_TRUE(writer && writer->wait(&error)) << error;
    rz::test::ffmpeg({"-i", dir.file("out.wav"), "-f", "f32le", dir.file("out.raw")});
    return rz::test::readDiskAudio(dir.file("out.raw"), kRate);
}

IsolationSettings centreRemoved() {
    IsolationSettings s;
    s.pan = IsolationSettings::Pan::kRemove;
    return s;
}

TEST(RenderIsolationTest, IsWrittenWhereTheTrackIsWithItsLastFrame) {
    // A hard-left click a second in, and one 1 ms before the end: taking the centre away leaves
    // both where they are.
    rz::test::TempDir dir;
    const std::string clicks = dir.file("clicks.wav");
    rz::test::ffmpeg({"-f", "lavfi", "-i",
                      "aevalsrc=0.8*between(n\\,44100\\,44110)+0.8*between(n\\,88155\\,88165)|0:"
                      "s=44100:d=2",
                      clicks});
    const StereoSound sound = written(dir, clicks, centreRemoved());
    ASSERT_EQ(sound.frames(), size_t(2 * kRate));
    const std::vector<long> onsets = rz::test::onsetsAbove(sound.left, 0.4F, 100);
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_NEAR(onsets[0], 44100, 2);
    EXPECT_NEAR(onsets[1], 88155, 2);
}

TEST(RenderIsolationTest, TakesTheCentreOutOfRealMusic) {
    rz::test::TempDir dir;
    const std::string music = dir.file("music.wav");
    // The piece of fb-music-high (a module that ffmpeg renders with its channels panned), 20 s.
    rz::test::ffmpeg({"-i", "/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm", "-t", "20",
                      "-ar", "44100", "-c:a", "pcm_s16le", music});
    rz::test::ffmpeg({"-i", music, "-f", "f32le", dir.file("music.raw")});
    const StereoSound dry = rz::test::readDiskAudio(dir.file("music.raw"), kRate);
    const StereoSound wet = written(dir, music, centreRemoved());
    ASSERT_EQ(wet.frames(), dry.frames());
    // What both channels share (the centre) and what tells them apart (the sides).
    auto split = [](const StereoSound& s, std::vector<float>& mid, std::vector<float>& side) {
        for (size_t i = 0; i < s.frames(); ++i) {
            mid.push_back(0.5F * (s.left[i] + s.right[i]));
            side.push_back(0.5F * (s.left[i] - s.right[i]));
        }
    };
    std::vector<float> dryMid, drySide, wetMid, wetSide;
    split(dry, dryMid, drySide);
    split(wet, wetMid, wetSide);
    const double centreFall = rz::test::rmsDb(wetMid) - rz::test::rmsDb(dryMid);
    const double sideChange = rz::test::rmsDb(wetSide) - rz::test::rmsDb(drySide);
    std::printf("[ measured ] real music, centre removed: the centre %.1f dB, the sides %.1f dB\n",
                centreFall, sideChange);
    // The centre's level also holds what the parts panned part-way to a side give it, which
    // stays: on this piece it falls by 8 dB (a quarter of its power left), the sides by 4 dB (a
    // bin shared by a centre part and a side part goes with the centre). The bounds hold that
    // much with a margin: the centre falls clearly more than the sides.
    EXPECT_LT(centreFall, -6.0);
    EXPECT_GT(sideChange, -6.0);
    EXPECT_LT(centreFall, sideChange - 3.0);
}

}  // namespace
