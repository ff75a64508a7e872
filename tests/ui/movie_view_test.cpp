#include "ui/movie_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <atomic>
#include <chrono>
#include <vector>

#include "media/movie/qt_movie.h"
#include "media/video/video_decoder.h"
#include "support/media_fixtures.h"

using rz::media::QTMovie;
using rz::media::QTTime;

namespace {

using rz::MovieView;

constexpr int kRate = 25;
constexpr int kBits = 8;
// The decoder works ahead on its own thread; a loaded machine may take this long.
constexpr auto kPaintTimeout = std::chrono::seconds(10);

// A 64 x 64 movie whose frames show their number in eight vertical stripes, lowest bit left.
// With `sound`, a tone from time 0 beside it.
std::string makeNumberedMovie(const rz::test::TempDir& dir, bool sound = false) {
    const std::string path = dir.file(sound ? "numbered-sound.mp4" : "numbered.mp4");
    std::vector<std::string> args = {
        "-f", "lavfi", "-i",
        "color=c=black:size=64x64:rate=25:duration=8,format=yuv420p,"
        "geq=lum='if(mod(floor(N/pow(2,floor(X/8))),2),235,16)':cb=128:cr=128"};
    if (sound) {
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=duration=8", "-c:a", "aac"});
    }
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-g", "25", path});
    rz::test::ffmpeg(args);
    return path;
}

// The number the picture shows, read from the stripes inside `picture` of the grab.
int numberShown(const QImage& grab, const QRect& picture) {
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const int x = picture.left() + (2 * bit + 1) * picture.width() / (2 * kBits);
        if (qGreen(grab.pixel(x, picture.center().y())) > 128) {  // stripes are near 0 or 255
            number |= 1 << bit;
        }
    }
    return number;
}

// Lets the view tick and paint until its grab shows `number`; the last number seen otherwise.
int waitForNumber(MovieView& view, const QRect& picture, int number) {
    const auto deadline = std::chrono::steady_clock::now() + kPaintTimeout;
    int shown = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        shown = numberShown(view.grab().toImage(), picture);
        if (shown == number) {
            break;
        }
    }
    return shown;
}

class MovieViewTest : public testing::Test {
protected:
    void SetUp() override {
        auto opened = rz::media::VideoDecoder::open(makeNumberedMovie(dir_));
        ASSERT_TRUE(opened.decoder) << opened.error;
        decoder_ = opened.decoder;
        view_.resize(160, 120);
        view_.show();
    }

    // Plays `movie` forwards and backwards, stopping each time; the view must then show the
    // frame due where the movie stopped.
    void followMovie(QTMovie& movie);

    MovieView::ClockFunction clock() {
        return [this] { return MovieView::Clock{seconds_.load(), 0.0}; };
    }

    rz::test::TempDir dir_;
    std::shared_ptr<rz::media::VideoDecoder> decoder_;
    std::atomic<double> seconds_{0};
    MovieView view_;
};

TEST_F(MovieViewTest, PaintsTheFrameDueKeepingItsAspect) {
    seconds_ = (77 + 0.5) / kRate;
    view_.setVideo(decoder_, clock());
    // A square picture in a 160 x 120 view: 120 x 120 in the middle, black on both sides.
    const QRect picture(20, 0, 120, 120);
    EXPECT_EQ(waitForNumber(view_, picture, 77), 77);
    const QImage grab = view_.grab().toImage();
    EXPECT_EQ(grab.pixel(5, 60), qRgb(0, 0, 0));
    EXPECT_EQ(grab.pixel(154, 60), qRgb(0, 0, 0));

    seconds_ = (150 + 0.5) / kRate;  // the movie jumps: the view follows at its next ticks
    EXPECT_EQ(waitForNumber(view_, picture, 150), 150);

    view_.resize(240, 120);  // wider: the picture stays square, now 120 x 120 at x = 60
    EXPECT_EQ(waitForNumber(view_, QRect(60, 0, 120, 120), 150), 150);
}

TEST_F(MovieViewTest, IsBlackWithoutAPicture) {
    const auto allBlack = [](const QImage& image) {
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7) {
                if ((image.pixel(x, y) & 0xffffff) != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    EXPECT_TRUE(allBlack(view_.grab().toImage()));
    seconds_ = (255.0 + 0.5) / kRate;  // frame 255 would be all white; the movie has 200
    view_.setVideo(decoder_, clock());
    EXPECT_EQ(waitForNumber(view_, QRect(20, 0, 120, 120), 199), 199);
    view_.setVideo(nullptr, {});
    QApplication::processEvents();
    EXPECT_TRUE(allBlack(view_.grab().toImage()));

    // A movie of sound only has no picture to show.
    const std::string sound = dir_.file("sound.wav");
    rz::test::makeTone(sound, 440, 0.5);
    std::string error;
    auto movie = QTMovie::movieWithFile(sound, &error);
    ASSERT_TRUE(movie) << error;
    view_.setMovie(movie.get());
    QApplication::processEvents();
    EXPECT_TRUE(allBlack(view_.grab().toImage()));
    view_.setMovie(nullptr);
}

// The view given a movie follows its clock both ways: its own clock without sound, the sound
// heard with it. Stopped at whatever place it reached, the view shows that place's frame.
TEST_F(MovieViewTest, FollowsAMovieWithOrWithoutSound) {
    std::string error;
    for (const bool sound : {false, true}) {
        auto movie = QTMovie::movieWithFile(
            sound ? makeNumberedMovie(dir_, true) : dir_.file("numbered.mp4"), &error);
        ASSERT_TRUE(movie) << error;
        // Without sound the movie keeps its own clock; with sound the clock is the sound heard.
        ASSERT_EQ(movie->timeScale(), sound ? 44100 : 600);
        followMovie(*movie);
    }
}

void MovieViewTest::followMovie(QTMovie& movie) {
    view_.setMovie(&movie);
    const QRect picture(20, 0, 120, 120);
    const auto frameNow = [&movie] {
        const QTTime time = movie.currentTime();
        return static_cast<int>(static_cast<double>(time.timeValue) / time.timeScale * kRate);
    };
    for (const float rate : {2.0f, -1.0f}) {
        movie.setRate(rate);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < until) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        movie.stop();
        EXPECT_GT(frameNow(), 0);
        // Read again at each look: a stopped movie's heard position may still settle.
        const auto deadline = std::chrono::steady_clock::now() + kPaintTimeout;
        int shown = -1;
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            shown = numberShown(view_.grab().toImage(), picture);
            if (shown == frameNow()) {
                break;
            }
        }
        EXPECT_EQ(shown, frameNow()) << "rate " << rate;
    }
    view_.setMovie(nullptr);  // before the movie goes
    EXPECT_EQ(view_.movie(), nullptr);
}

}  // namespace
