// The movie's clock and transport over the process-wide output: with no device at all, on
// SDL's dummy driver, for a movie without sound, and while movies come and go as others play.
// Each case runs in a process of its own (ctest runs them so), because the output is opened
// once per process.

#include "media/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/qt_movie.h"
#include "support/media_fixtures.h"

namespace {

using namespace std::chrono_literals;
using rz::media::AudioOutput;

double seconds(QTTime time) {
    return static_cast<double>(time.timeValue) / time.timeScale;
}

std::unique_ptr<QTMovie> open(const std::string& path) {
    std::string error;
    std::unique_ptr<QTMovie> movie = QTMovie::movieWithFile(path, &error);
    EXPECT_TRUE(movie) << path << ": " << error;
    return movie;
}

// How far a movie's clock moves over a stretch of wall-clock time. The tolerance of the cases
// that use it (0.15 s over 0.4 s) allows for a loaded machine waking the test late.
double clockAdvance(const QTMovie& movie, std::chrono::milliseconds wait) {
    const double before = seconds(movie.currentTime());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(wait);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (seconds(movie.currentTime()) - before) / elapsed;
}

TEST(AudioOutput, WithoutADeviceMoviesPlaySilentlyOnTheClock) {
    ASSERT_FALSE(AudioOutput::instance().running()) << "run this case in a process of its own";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    rz::test::TempDir dir;
    rz::test::makeTone(dir.file("tone.wav"), 440, 3.0);
    testing::internal::CaptureStderr();
    auto first = open(dir.file("tone.wav"));
    auto second = open(dir.file("tone.wav"));
    ASSERT_TRUE(first && second);
    first->play();
    second->play();
    second->setRate(2);
    EXPECT_FALSE(AudioOutput::instance().hasDevice());
    const double firstBefore = seconds(first->currentTime());
    const double secondBefore = seconds(second->currentTime());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double firstSpeed = (seconds(first->currentTime()) - firstBefore) / elapsed;
    const double secondSpeed = (seconds(second->currentTime()) - secondBefore) / elapsed;
    // The clock runs at real time where the machine keeps up with the stretching, and slower
    // where it does not (a sanitizer build): as a device's callbacks would, it follows the
    // sound made. So: moving, never ahead of real time, and each movie at its own rate.
    EXPECT_GT(firstSpeed, 0.25);
    EXPECT_LT(firstSpeed, 1.1);
    EXPECT_NEAR(secondSpeed / firstSpeed, 2.0, 0.2);
    const std::string log = testing::internal::GetCapturedStderr();
    // One line says so, however many movies play.
    size_t lines = 0;
    for (size_t at = log.find("audio output:"); at != std::string::npos;
         at = log.find("audio output:", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;
}

TEST(AudioOutput, AMovieWithoutSoundKeepsTimeInSixHundredths) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    rz::test::TempDir dir;
    rz::test::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-an",
                      dir.file("picture.mp4")});
    auto movie = open(dir.file("picture.mp4"));
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->hasVideo());
    EXPECT_EQ(movie->timeScale(), 600);
    EXPECT_NEAR(seconds(movie->duration()), 2.0, 0.05);
    movie->play();
    EXPECT_NEAR(clockAdvance(*movie, 400ms), 1.0, 0.15);
    movie->setTimeValue(movie->durationValue() - 60);  // 0.1 s before the end
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(movie->timeValue(), movie->durationValue());
    EXPECT_TRUE(movie->isDone());
    EXPECT_FALSE(movie->setBassAndTreble(200, 60));  // no sound track to shape
}

// What the controller relies on of the transport, on a movie with sound.
TEST(AudioOutput, TransportKeepsInsideTheTrack) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    rz::test::TempDir dir;
    rz::test::makeTone(dir.file("tone.wav"), 440, 2.0, 44100);
    auto movie = open(dir.file("tone.wav"));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->timeScale(), 44100);
    EXPECT_EQ(movie->durationValue(), 2 * 44100);
    EXPECT_EQ(movie->rate(), 0.0f);

    movie->setTimeValue(-5);
    EXPECT_EQ(movie->timeValue(), 0);
    EXPECT_FALSE(movie->isDone());
    movie->setCurrentTime(QTMakeTime(600, 600));  // other scales are converted
    EXPECT_EQ(movie->timeValue(), 44100);
    movie->setTimeValue(10 * 44100);
    EXPECT_EQ(movie->timeValue(), 2 * 44100);
    EXPECT_TRUE(movie->isDone()) << "at the end, and the last direction was forward";

    // Backward from the start: done at once.
    movie->setTimeValue(0);
    movie->play();
    movie->setRate(-1);
    EXPECT_EQ(movie->rate(), -1.0f);
    EXPECT_TRUE(movie->isDone());

    // Forward, then stopped: the position stays, the rate reads 0, the end is not reached.
    movie->setRate(1);
    std::this_thread::sleep_for(300ms);
    movie->stop();
    EXPECT_EQ(movie->rate(), 0.0f);
    std::this_thread::sleep_for(50ms);  // the stop reaches the voice within a block
    const int64_t stoppedAt = movie->timeValue();
    EXPECT_GT(stoppedAt, 44100 / 10);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(movie->timeValue(), stoppedAt);
    EXPECT_FALSE(movie->isDone());

    // Rate 0 while playing stands still.
    movie->play();
    movie->setRate(0);
    std::this_thread::sleep_for(50ms);
    const int64_t still = movie->timeValue();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(movie->timeValue(), still);
}

// A selection of negative length loops over the range between its two ends.
TEST(AudioOutput, ANegativeSelectionLoopsBetweenItsEnds) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    rz::test::TempDir dir;
    rz::test::makeTone(dir.file("tone.wav"), 440, 3.0, 44100);
    auto movie = open(dir.file("tone.wav"));
    ASSERT_TRUE(movie);
    const int64_t a = 44100;      // 1 s
    const int64_t b = 44100 / 2;  // 0.5 s, before a
    movie->setSelection(QTMakeTimeRange(QTMakeTime(a, 44100), QTMakeTime(b - a, 44100)));
    movie->setLoops(true);
    movie->setPlaysSelectionOnly(true);
    movie->setTimeValue(b);
    movie->play();
    movie->setRate(2);
    int64_t lowest = a;
    int64_t highest = b;
    // 1.5 s at twice the speed: six rounds of a half-second loop.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        const int64_t now = movie->timeValue();
        lowest = std::min(lowest, now);
        highest = std::max(highest, now);
        EXPECT_FALSE(movie->isDone());
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(lowest, b);
    EXPECT_LE(highest, a);
    // It went round: both ends of the range were near.
    EXPECT_LT(lowest - b, 44100 / 10);
    EXPECT_LT(a - highest, 44100 / 10);
}

// Movies are opened and given up while others play: the callback never meets a voice that is
// gone (the sanitizer build would see it).
TEST(AudioOutput, MoviesComeAndGoWhileOthersPlay) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    rz::test::TempDir dir;
    rz::test::makeTone(dir.file("tone.wav"), 440, 2.0, 48000);
    auto steady = open(dir.file("tone.wav"));
    ASSERT_TRUE(steady);
    steady->play();
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<QTMovie>> movies;
        for (int i = 0; i < 3; ++i) {
            movies.push_back(open(dir.file("tone.wav")));
            movies.back()->play();
            movies.back()->setRate(i == 1 ? -1.5f : 1.25f);
        }
        std::this_thread::sleep_for(10ms);
        movies.erase(movies.begin() + 1);
    }
    EXPECT_GT(steady->timeValue(), 0);
}

}  // namespace
