// The output on a real PulseAudio server that each case starts for itself: what a movie shows
// against what the server's sink played, recorded from its monitor, and a server that goes away
// or stops answering. Each case runs in a process of its own, because the output is opened
// once per process.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/movie/qt_movie.h"
#include "media/sound/audio_output.h"
#include "media/sound/pulse_stream.h"
#include "support/media_fixtures.h"
#include "support/pulse_server.h"
#include "support/standard_error_capture.h"

namespace {

using namespace std::chrono_literals;
using rz::media::AudioOutput;
using rz::media::QTMakeTime;
using rz::media::QTMovie;
using rz::test::kSinkRate;
using rz::test::steadyNowNs;

// What is shown may differ from what is heard by this much: a few milliseconds that a listener
// cannot place, and within which the server's own timing (interpolated between its updates,
// for the player and the recorder alike) is exact.
constexpr int64_t kHeardTolerance = kSinkRate * 5 / 1000;
// What the output asks the server to hold for it.
constexpr int64_t kServerHeld = kSinkRate * rz::media::PulseStream::kTargetLatencyMs / 1000;

int timesLogged(const rz::test::StandardErrorCapture& log, const std::string& line) {
    const std::string text = log.text();
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

template <typename Condition>
bool waitFor(Condition condition, std::chrono::seconds patience = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class PulseOutput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(AudioOutput::instance().running()) << "run this case in a process of its own";
        if (!rz::test::PulseTestServer::installed()) {
            GTEST_SKIP() << "pulseaudio is not installed";
        }
        server_ = std::make_unique<rz::test::PulseTestServer>(dir_.file("server"));
        ASSERT_TRUE(server_->start()) << "the test's PulseAudio server did not start";
        // The output goes to this server alone, and to none through SDL.
        ::setenv("PULSE_SERVER", server_->address().c_str(), 1);
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("PULSE_LATENCY_MSEC");
        rz::test::makePositionFile(dir_.file("position.wav"), 30);
    }

    std::unique_ptr<QTMovie> open() {
        std::string error;
        std::unique_ptr<QTMovie> movie = QTMovie::movieWithFile(dir_.file("position.wav"), &error);
        EXPECT_TRUE(movie) << error;
        return movie;
    }

    // The movie's position now, and when that was.
    struct Shown {
        int64_t position = 0;
        int64_t ns = 0;
    };
    static Shown shown(const QTMovie& movie) {
        const int64_t before = steadyNowNs();
        const int64_t position = movie.timeValue();
        return {position, (before + steadyNowNs()) / 2};
    }

    rz::test::TempDir dir_;
    std::unique_ptr<rz::test::PulseTestServer> server_;
};

// While it plays, after a seek, and where it stops, the movie's position is the frame the sink
// plays; a mark is set from that position, so it lands on what was heard.
TEST_F(PulseOutput, ThePositionShownIsTheFrameTheSinkPlays) {
    ASSERT_TRUE(server_->keepAwake());
    rz::test::SinkRecorder recorder(server_->address());
    ASSERT_TRUE(waitFor([&] { return recorder.recording(); }));
    auto movie = open();
    ASSERT_TRUE(movie);
    movie->play();
    ASSERT_TRUE(waitFor([&] { return recorder.firstSoundNs() > 0; })) << "nothing was heard";

    std::vector<Shown> marks;
    const auto markFor = [&](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(97ms);
            marks.push_back(shown(*movie));
        }
    };
    markFor(1500ms);
    movie->setCurrentTime(QTMakeTime(12 * kSinkRate, kSinkRate));
    std::this_thread::sleep_for(200ms);  // past the seek's own fade
    markFor(1000ms);
    movie->stop();
    ASSERT_TRUE(waitFor([&] { return movie->hasSettled(); }));
    std::this_thread::sleep_for(300ms);  // the last sound reaches the recording
    const int64_t stoppedAt = movie->timeValue();

    for (const Shown& mark : marks) {
        ASSERT_TRUE(waitFor([&] { return recorder.positionPlayedAt(mark.ns).has_value(); }, 5s))
            << "nothing recorded of the file at a mark at frame " << mark.position;
        const int64_t heard = *recorder.positionPlayedAt(mark.ns);
        EXPECT_NEAR(mark.position, heard, kHeardTolerance)
            << "shown " << mark.position << ", heard " << heard << " (frames at 44.1 kHz)";
    }
    EXPECT_GT(marks.back().position, 12 * kSinkRate) << "the seek was not taken";
    // The stop fades out over a few milliseconds from the last frame it plays as it is.
    EXPECT_NEAR(stoppedAt, recorder.lastPosition(), kHeardTolerance);
}

// Nothing is lost at the start, on a sink that nothing else plays on: what it plays begins
// with the file's first frames and goes on from frame to frame. A machine too busy to keep up
// may leave a gap of silence (the dropout bench counts those), and the server, as it ends the
// gap, rewinds its sink and may drop some of what it held for the stream; sound skipped with no
// silence before it, or more of it than the server holds, is sound the output lost.
TEST_F(PulseOutput, TheFirstFrameIsHeardOnAnIdleSink) {
    // The sink has had nothing to play since the server started: a null sink then renders
    // seconds ahead, and a recorder that came just before does not change that.
    std::this_thread::sleep_for(2500ms);
    rz::test::SinkRecorder recorder(server_->address());
    ASSERT_TRUE(waitFor([&] { return recorder.recording(); }));
    auto movie = open();
    ASSERT_TRUE(movie);
    movie->play();
    ASSERT_TRUE(waitFor([&] { return recorder.lastPosition() > kSinkRate; }));
    movie->stop();
    std::this_thread::sleep_for(300ms);
    // The start's fade takes a few frames: the first that plays as it is is one of those.
    EXPECT_LT(recorder.firstPosition(), kSinkRate / 100);
    for (const rz::test::SinkRecorder::Skip& skip : recorder.skips()) {
        EXPECT_GT(skip.silentFrames, 0) << "from frame " << skip.from << " to " << skip.to;
        EXPECT_GT(skip.to, skip.from) << "frame " << skip.to << " played again";
        EXPECT_LE(skip.to - skip.from - 1, kServerHeld)
            << "from frame " << skip.from << " to " << skip.to << " across " << skip.silentFrames
            << " frames of silence";
    }
}

TEST_F(PulseOutput, AServerThatGoesAwayLeavesTheClockRunningAndIsUsedAgainWhenBack) {
    rz::test::StandardErrorCapture log;
    auto movie = open();
    ASSERT_TRUE(movie);
    movie->play();
    ASSERT_TRUE(waitFor([] { return AudioOutput::instance().hasDevice(); }));
    server_->kill();
    ASSERT_TRUE(waitFor([&] {
        return timesLogged(
                   log, "audio output: the sound server went away; movies play on silently") == 1;
    }));
    const int64_t before = movie->timeValue();
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(movie->timeValue() - before, kSinkRate / 4) << "the clock stood still";
    EXPECT_TRUE(QTMovie::soundIsUnheard());

    ASSERT_TRUE(server_->start());
    rz::test::SinkRecorder recorder(server_->address());
    ASSERT_TRUE(waitFor([&] { return recorder.recording(); }));
    movie->stop();
    movie->play();
    EXPECT_TRUE(waitFor([&] { return recorder.firstSoundNs() > 0; })) << "not heard once back";
    EXPECT_FALSE(QTMovie::soundIsUnheard());
}

TEST_F(PulseOutput, AServerThatDoesNotAnswerLeavesTheMovieSilentOnTheClock) {
    rz::test::StandardErrorCapture log;
    server_->freeze();
    auto movie = open();
    ASSERT_TRUE(movie);
    movie->play();
    EXPECT_EQ(timesLogged(log,
                          "audio output: the sound server did not answer (no answer within "
                          "1000 ms); movies play silently"),
              1)
        << log.text();
    EXPECT_FALSE(AudioOutput::instance().hasDevice());
    EXPECT_TRUE(QTMovie::soundIsUnheard());
    const int64_t before = movie->timeValue();
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(movie->timeValue() - before, kSinkRate / 4) << "the clock stood still";
    server_->thaw();
}

}  // namespace
