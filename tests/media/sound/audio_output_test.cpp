// The movie's clock and transport over the process-wide output: with no device at all, on
// SDL's dummy driver, for a movie without sound, and while movies come and go as others play.
// Each case runs in a process of its own (ctest runs them so), because the output is opened
// once per process.

#include "media/sound/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/movie/qt_movie.h"
#include "support/media_fixtures.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTMovie;
using rz::media::QTTime;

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

// The position once the sound has taken the last command, which reaches it with its next
// block: a loaded machine may deliver that late.
int64_t settled(const QTMovie& movie) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!movie.hasSettled() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(movie.hasSettled()) << "the sound never took the last command";
    return movie.timeValue();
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
    // Until the first has moved 0.3 s (10 s at most), both measured over the same span.
    const double firstBefore = seconds(first->currentTime());
    const double secondBefore = seconds(second->currentTime());
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + 10s;
    while (seconds(first->currentTime()) - firstBefore < 0.3 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    const double secondMoved = seconds(second->currentTime()) - secondBefore;
    const double firstMoved = seconds(first->currentTime()) - firstBefore;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The clock runs at real time where the machine keeps up with the stretching, and slower
    // where it does not (a sanitizer build, a loaded machine): as a device's callbacks would,
    // it follows the sound made. So: moving, never ahead of real time, each at its own rate.
    ASSERT_GE(firstMoved, 0.3) << "the clock does not run";
    EXPECT_LT(firstMoved / elapsed, 1.1);
    // 0.2 of 2: both voices are pulled by the same blocks, but each position is read a little
    // apart from the other.
    EXPECT_NEAR(secondMoved / firstMoved, 2.0, 0.2);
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
    movie->setTimeValue(movie->durationValue() - 60);              // 0.1 s before the end
    const auto deadline = std::chrono::steady_clock::now() + 10s;  // however late the clock runs
    while (!movie->isDone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(movie->isDone());
    EXPECT_EQ(movie->timeValue(), movie->durationValue());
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
    // Done once the decoder has found the end of the file, which a loaded machine reaches late.
    const auto endKnownBy = std::chrono::steady_clock::now() + 60s;
    while (!movie->isDone() && std::chrono::steady_clock::now() < endKnownBy) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(movie->isDone()) << "at the end, and the last direction was forward";

    // Backward from the start: done at once.
    movie->setTimeValue(0);
    movie->play();
    movie->setRate(-1);
    EXPECT_EQ(movie->rate(), -1.0f);
    EXPECT_TRUE(movie->isDone());

    // Forward, then stopped: the position stays, the rate reads 0, the end is not reached.
    movie->setRate(1);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (movie->timeValue() < 44100 / 10 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    movie->stop();
    EXPECT_EQ(movie->rate(), 0.0f);
    const int64_t stoppedAt = settled(*movie);
    EXPECT_GT(stoppedAt, 44100 / 10);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(movie->timeValue(), stoppedAt);
    EXPECT_FALSE(movie->isDone());

    // Rate 0 while playing stands still.
    movie->play();
    movie->setRate(0);
    const int64_t still = settled(*movie);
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
    int64_t previous = movie->timeValue();
    int rounds = 0;
    // Three times round the half-second loop (0.75 s at twice the speed where the machine
    // keeps up; 15 s at most where it does not).
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (rounds < 3 && std::chrono::steady_clock::now() < deadline) {
        const int64_t now = movie->timeValue();
        lowest = std::min(lowest, now);
        highest = std::max(highest, now);
        if (now < previous - (a - b) / 2) {
            ++rounds;  // back from the end to the start
        }
        previous = now;
        EXPECT_FALSE(movie->isDone());
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(rounds, 3);
    EXPECT_GE(lowest, b);
    EXPECT_LE(highest, a);
    // Both ends of the range were near (readings every 5 ms at twice the speed: 10 ms apart).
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

// Voluntary context switches of this process's threads named `name`: how often they slept
// and woke.
long wakeUps(const std::string& name) {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        std::getline(comm, taskName);
        if (taskName != name) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

// Once nothing plays, the output stops pulling the voices and its thread sleeps until the next
// play, which moves the clock again at once.
TEST(AudioOutput, StopsWhenNothingPlaysAndStartsAgainOnPlay) {
    rz::test::TempDir dir;
    rz::test::makeTone(dir.file("tone.wav"), 440, 3.0);
    auto movie = open(dir.file("tone.wav"));
    ASSERT_TRUE(movie);
    movie->play();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto waitFor = [&](const auto& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return movie->timeValue() > 4410; }));
    movie->stop();
    ASSERT_TRUE(waitFor([] { return !AudioOutput::instance().running(); }));
    // Asleep: over half a second (that nothing happens cannot be waited for), at most the
    // wake-up that put it to sleep.
    const long before = wakeUps("rz-output");
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(wakeUps("rz-output") - before, 1);

    const int64_t stoppedAt = movie->timeValue();
    movie->play();
    EXPECT_TRUE(AudioOutput::instance().running());
    EXPECT_TRUE(waitFor([&] { return movie->timeValue() > stoppedAt + 4410; }));
}

}  // namespace
