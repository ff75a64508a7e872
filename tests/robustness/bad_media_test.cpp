// Bad media through the player's real loading, on the real window: nothing a user can open
// crashes it or hangs it. Each input gives either no movie or a movie that plays what the file
// holds, and the log says which.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include "robustness/bad_media.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

using rz::media::QTMovie;

namespace {

using rz::test::BadInput;
using rz::test::InterfaceTest;
using namespace std::chrono_literals;

constexpr int kWaitMs = 20000;  // any one wait; generous for sanitizer builds under load
// Opening gives up after two seconds; a load that takes this long is hung.
constexpr auto kHung = 60s;

// Ends the test program, naming the input, when a load does not return in time: a hang must
// fail with its cause rather than wait for the test runner's limit.
class Watchdog {
public:
    explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch() {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, kHung, [this] { return done_; })) {
            std::fprintf(stderr, "hung: %s\n", what_.c_str());
            std::abort();
        }
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

class BadMedia : public InterfaceTest {
protected:
    void SetUp() override { start(); }

    // Loads `path` with add = YES; returns what the system log said meanwhile.
    std::string load(const std::string& path) {
        Watchdog watchdog("loading " + path);
        testing::internal::CaptureStderr();
        c().loadFile(QString::fromStdString(path), true);
        return testing::internal::GetCapturedStderr();
    }

    double seconds(int64_t value) const {
        return static_cast<double>(value) / c().qtMovie->timeScale();
    }

    // The loaded movie is as long as what the file holds, and plays from its start and on to
    // its end.
    void expectPlaysWhatItHolds(const BadInput& input) {
        QTMovie& movie = *c().qtMovie;
        // Until the sound is decoded the length is what the container claims, which for a file
        // cut short is more than it holds; then it is exact.
        const auto held = [&] {
            const double length = seconds(movie.durationValue());
            return length >= input.minSeconds && length <= input.maxSeconds;
        };
        EXPECT_TRUE(QTest::qWaitFor(held, kWaitMs))
            << seconds(movie.durationValue()) << " s, not " << input.minSeconds << " to "
            << input.maxSeconds;
        const int64_t length = movie.durationValue();
        ASSERT_GT(length, 0);
        movie.play();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return movie.timeValue() > 0 || movie.isDone(); }, kWaitMs));
        // The last fifth of a second plays out to the end.
        movie.setTimeValue(length - std::min<int64_t>(length, movie.timeScale() / 5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return movie.isDone(); }, kWaitMs));
        // Its end, once decoded, is exact: a container's claim (Opus counts its padding) may
        // have been a few frames more than the sound it holds.
        EXPECT_EQ(movie.timeValue(), movie.durationValue());
        EXPECT_TRUE(held()) << seconds(movie.durationValue()) << " s at the end";
        movie.stop();
    }
};

TEST_F(BadMedia, EachInputGivesNoMovieOrOneThatPlaysWhatItHolds) {
    rz::test::TempDir dir;
    const std::vector<BadInput> inputs = rz::test::makeBadMedia(dir);
    int noMovie = 0;
    int played = 0;
    for (const BadInput& input : inputs) {
        SCOPED_TRACE(input.path);
        const int rows = c().trackArray.size();
        const std::string log = load(input.path);
        const bool opened = c().qtMovie != nullptr;
        EXPECT_NE(log.find(input.logged), std::string::npos) << log;
        if (input.opens != BadInput::Opens::kMaybe) {
            EXPECT_EQ(opened, input.opens == BadInput::Opens::kAlways) << log;
        }
        if (!opened) {
            ++noMovie;
            EXPECT_NE(log.find("movieWithFile: no movie of \"" + input.path + "\": "),
                      std::string::npos)
                << log;
            EXPECT_EQ(log.find("loadFile: 3"), std::string::npos) << log;
            EXPECT_EQ(c().quickTimeMovie, nullptr);
            EXPECT_EQ(c().trackArray.size(), rows);
            continue;
        }
        ++played;
        EXPECT_NE(log.find("loadFile: 3"), std::string::npos) << log;
        ASSERT_EQ(c().trackArray.size(), rows + 1);
        EXPECT_EQ(c().trackArray[0], QString::fromStdString(input.path));
        if (!input.artist.empty()) {
            EXPECT_EQ(c().artistArray[0], QString::fromStdString(input.artist));
        }
        EXPECT_EQ(c().qtMovie->hasVideo(), input.hasVideo);
        expectPlaysWhatItHolds(input);
    }
    std::printf("bad media: %zu inputs, %d gave no movie, %d opened and played\n", inputs.size(),
                noMovie, played);

    // The window still plays what is chosen in it. The loaded track was played to its end,
    // where a play ends at once, so it starts from the beginning.
    c().playList->selectionModel()->select(
        c().playList->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    c().goToStart(nullptr);
    const QString before = c().timecode->text();
    c().playForwardButton->click();
    EXPECT_TRUE(c().isPlaying);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().timecode->text() != before; }, kWaitMs));
}

// A program stream's headers and then 64 GiB of nothing (a sparse file, so it costs no disk):
// the demuxer looks for the next pack through all of it, minutes of reading, unless opening
// gives up at its deadline.
TEST_F(BadMedia, AFileThatWouldTakeMinutesToOpenGivesUpAtTheDeadline) {
    rz::test::TempDir dir;
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "mp2", "-f", "mpeg",
                      dir.file("stream.mpg")});
    const std::string endless = dir.file("endless.mpg");
    constexpr size_t kHeaderBytes = 12 + 15;  // ffmpeg's MPEG-1 pack header and system header
    rz::test::writeBytes(endless,
                         rz::test::readBytes(dir.file("stream.mpg")).substr(0, kHeaderBytes));
    ASSERT_EQ(::truncate(endless.c_str(), off_t{64} << 30), 0);

    const std::string log = load(endless);
    EXPECT_EQ(c().qtMovie, nullptr);
    EXPECT_NE(
        log.find("movieWithFile: no movie of \"" + endless + "\": The file took too long to open."),
        std::string::npos)
        << log;
}

}  // namespace
