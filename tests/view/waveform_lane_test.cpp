// The waveform lane drawn offscreen from the peaks of a real file of a known signal, compared
// with that signal's own extremes and power, down to its single samples; and the view's zoom
// and follow rules.

#include "view/waveform_lane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>

#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"
#include "media/peaks/peaks_builder.h"
#include "media/source/media_source.h"
#include "support/media_fixtures.h"
#include "view/view_colours.h"
#include "view/view_follow.h"
#include "view/view_range.h"
#include "view/view_state.h"

namespace {

constexpr int kRate = 44100;
constexpr int kDeadlineMs = 30000;

// Two seconds: on the left a 220 Hz sine at 0.8 then at 0.2 of full scale, on the right a
// 100 Hz sine swelling from silence to 0.9, so that every column of the strip differs.
std::vector<float> knownSignal() {
    const int frames = 2 * kRate;
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double left = (t < 1.0 ? 0.8 : 0.2) * std::sin(2 * std::numbers::pi * 220 * t);
        const double right = 0.45 * t * std::sin(2 * std::numbers::pi * 100 * t);
        s[2 * i] = static_cast<float>(left);
        s[2 * i + 1] = static_cast<float>(right);
    }
    return s;
}

class StripOfAKnownSignal : public testing::Test {
protected:
    void SetUp() override {
        signal_ = knownSignal();
        const std::string raw = dir_.file("signal.f32");
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(signal_.data()),
                   static_cast<std::streamsize>(signal_.size() * sizeof(float)));
        // Written by sox as 32-bit float WAV, so the decoded sound is the signal exactly.
        const auto made =
            rz::test::runTool({"sox", "-t", "f32", "-r", "44100", "-c", "2", raw, "-e",
                               "floating-point", "-b", "32", dir_.file("signal.wav")});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        auto opened = rz::media::MediaSource::open(dir_.file("signal.wav"));
        ASSERT_TRUE(opened.source) << opened.error;
        source_ = std::move(opened.source);
        builder_ = std::make_unique<rz::media::PeaksBuilder>(
            source_->path(), std::make_shared<rz::media::DecodedFrames>(source_->store()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return builder_->isComplete(); }, kDeadlineMs));
        // The closest zoom draws from the sound the store holds, which its own decoder fills.
        ASSERT_TRUE(QTest::qWaitFor([&] { return source_->store()->isComplete(); }, kDeadlineMs));
    }

    // The signal's extremes and RMS over frames [f0, f1) of one channel.
    struct Expected {
        float min = 0;
        float max = 0;
        float rms = 0;
    };
    Expected expected(int64_t f0, int64_t f1, int channel) const {
        Expected e{1, -1, 0};
        double squares = 0;
        for (int64_t i = f0; i < f1; ++i) {
            const float v = signal_[static_cast<size_t>(2 * i + channel)];
            e.min = std::min(e.min, v);
            e.max = std::max(e.max, v);
            squares += double(v) * v;
        }
        e.rms = static_cast<float>(std::sqrt(squares / double(f1 - f0)));
        return e;
    }

    rz::test::TempDir dir_;
    std::vector<float> signal_;
    std::unique_ptr<rz::media::MediaSource> source_;
    std::unique_ptr<rz::media::PeaksBuilder> builder_;
};

TEST_F(StripOfAKnownSignal, TheDrawnEnvelopeIsTheSignalsPeaksAndPower) {
    const auto peaks = builder_->peaks();
    EXPECT_EQ(peaks->lengthFrames(), 2 * kRate);
    // Two bytes of the finest level and an eighth more for the coarser ones, per 512 frames.
    EXPECT_LE(peaks->bytes(), 2 * 6 * (2 * kRate / 512 + 8));

    // 400 columns of 220.5 frames: finer than the finest bucket, drawn from the sound itself;
    // then 100 columns of 882 frames, drawn from the buckets.
    for (const int width : {400, 100}) {
        rz::ViewState state;
        rz::WaveformLane lane(&state);
        lane.resize(width, 130);
        state.setWidth(width);
        state.setTrack(peaks, 2 * kRate, kRate);
        QImage image(lane.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        lane.render(painter);
        painter.end();

        const QRect area = lane.rect();
        ASSERT_TRUE(lane.showsTwoChannels());
        const int laneHeight = area.height() / 2;  // tall enough for left above right
        const double half = (laneHeight - 2) / 2.0;
        const QRgb background = image.pixel(area.left() + 1, area.top() + 1);
        const double perColumn = 2.0 * kRate / width;
        const int64_t slack = perColumn < rz::media::Peaks::kFinestFrames ? 1 : 512;
        int compared = 0;
        int comparedRms = 0;
        for (int x = 1; x < width; ++x) {  // column 0 carries the playhead
            const auto f0 = static_cast<int64_t>(std::floor(x * perColumn));
            const auto f1 = static_cast<int64_t>(std::floor((x + 1) * perColumn));
            for (int lane = 0; lane < 2; ++lane) {
                const int centre = area.top() + lane * laneHeight + laneHeight / 2;
                int top = -1;
                int bottom = -1;
                for (int y = area.top() + lane * laneHeight;
                     y < area.top() + (lane + 1) * laneHeight; ++y) {
                    if (image.pixel(x, y) != background && y != centre) {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
                }
                // A column drawn from the buckets takes in the whole of the buckets at its
                // edges: its envelope lies between the signal's over the column and over the
                // column widened by a bucket each side (one frame, drawn from the sound).
                const Expected e = expected(f0, f1, lane);
                const Expected wide = expected(std::max<int64_t>(0, f0 - slack),
                                               std::min<int64_t>(2 * kRate, f1 + slack), lane);
                if (e.max - e.min < 0.05F) {
                    continue;  // the swell's first silent columns: no envelope to measure
                }
                // The bucket's byte is within half a step of 1/127, the pixel within one.
                EXPECT_LE(top, centre - e.max * half + 1.5) << "width " << width << " x " << x;
                EXPECT_GE(top, centre - wide.max * half - 1.5) << "width " << width << " x " << x;
                EXPECT_GE(bottom, centre - e.min * half - 1.5) << "width " << width << " x " << x;
                EXPECT_LE(bottom, centre - wide.min * half + 1.5)
                    << "width " << width << " x " << x;
                // The darker RMS band runs from the centre as far as the signal's RMS, where
                // the envelope does not cut it short (a column of half a period is lopsided).
                if (e.max > 1.2F * e.rms && -e.min > 1.2F * e.rms &&
                    std::abs(wide.rms - e.rms) < 0.02F) {
                    const QRgb rmsColour = image.pixel(x, centre);
                    int r = 0;
                    while (image.pixel(x, centre - r - 1) == rmsColour) {
                        ++r;
                    }
                    EXPECT_NEAR(r, e.rms * half, 1.5) << "width " << width << " x " << x;
                    ++comparedRms;
                }
                ++compared;
            }
        }
        EXPECT_GT(compared, width);  // nearly every column of both lanes
        EXPECT_GT(comparedRms, width / 2);
    }
}

TEST_F(StripOfAKnownSignal, ZoomedToSingleSamplesItDrawsEachSamplesValue) {
    rz::ViewState state;
    rz::WaveformLane lane(&state);
    lane.resize(400, 160);
    state.setWidth(400);
    state.setTrack(builder_->peaks(), 2 * kRate, kRate);
    // From the whole track to the closest zoom around the pointer, a notch at a time.
    for (int i = 0; i < 100; ++i) {
        state.zoomAround(200, 0.5);
    }
    const rz::ViewRange& view = state.range();
    ASSERT_TRUE(view.isClosest());
    EXPECT_NEAR(view.framesPerPixel(), 1 / rz::ViewRange::kClosestPixelsPerFrame, 1e-9);
    QImage image(lane.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    lane.render(painter);
    painter.end();
    // Each sample is a dot of the RMS colour at its value, left above right.
    const QRgb dot = lane.colours().rms.rgb();
    int seen = 0;
    for (auto frame = static_cast<int64_t>(std::ceil(view.start()));
         view.xOf(static_cast<double>(frame)) < lane.width() - 2; ++frame) {
        const int x = static_cast<int>(std::lround(view.xOf(static_cast<double>(frame))));
        if (x < 2) {
            continue;
        }
        for (int channel = 0; channel < 2; ++channel) {
            const float v = signal_[static_cast<size_t>(2 * frame + channel)];
            const int y =
                static_cast<int>(std::lround(lane.centreOf(channel) - v * lane.halfHeight()));
            EXPECT_EQ(image.pixel(x, y), dot) << "frame " << frame << " channel " << channel;
            ++seen;
        }
    }
    EXPECT_GE(seen, 2 * 20);  // 400 px at 16 px a sample
}

TEST(ViewRange, ZoomsFromTheWholeTrackToSingleSamplesAroundThePointer) {
    rz::ViewRange view;
    const int64_t length = int64_t{60} * 60 * 48000;  // an hour at 48 kHz
    view.reset(length, 1600);
    EXPECT_TRUE(view.isWhole());
    EXPECT_DOUBLE_EQ(view.span(), static_cast<double>(length));

    const int64_t under = view.frameAt(400);
    view.zoomAround(400, 0.5);
    // The start falls on a whole column: the frame under the pointer moves by less than one.
    EXPECT_NEAR(static_cast<double>(view.frameAt(400)), static_cast<double>(under),
                view.framesPerPixel());
    EXPECT_FALSE(view.isWhole());
    for (int i = 0; i < 200; ++i) {
        view.zoomAround(400, 0.5);
    }
    EXPECT_NEAR(view.span(), 1600 / rz::ViewRange::kClosestPixelsPerFrame, 1e-6);  // 100 samples
    for (int i = 0; i < 200; ++i) {
        view.zoomAround(400, 2);
    }
    EXPECT_TRUE(view.isWhole());  // and no wider than the track
    EXPECT_EQ(view.start(), 0);
}

// Playing at 1x for 40 s in steps of a thirtieth of a second, zoomed to 10 s across 1000 px:
// the view never moves more in a step than the playhead did plus a few pixels, and never loses
// the playhead, in either direction and either mode.
TEST(ViewFollow, GlidesAfterThePlayheadWithoutAJumpInEitherModeAndDirection) {
    constexpr int kFollowRate = 44100;
    constexpr int64_t kStep = kFollowRate / 30;
    for (const rz::FollowMode mode : {rz::FollowMode::kKeepCentred, rz::FollowMode::kPageByPage}) {
        for (const int direction : {1, -1}) {
            rz::ViewRange view;
            view.reset(100 * kFollowRate, 1000);
            view.showSpan(0, 10.0 * kFollowRate / 1.1);
            rz::ViewFollow follow;
            follow.setMode(mode);
            int64_t at = direction > 0 ? 30 * kFollowRate : 70 * kFollowRate;
            view.scrollTo(static_cast<double>(at) - view.span() / 2);
            double largest = 0;
            double leftmost = 1000;
            double rightmost = 0;
            for (int i = 0; i < 40 * 30; ++i) {
                const double before = view.start();
                const int64_t from = at;
                at += direction * kStep;
                follow.step(view, from, at, direction);
                const double moved = std::abs(view.start() - before) / view.framesPerPixel();
                largest = std::max(largest, moved);
                const double x = view.xOf(static_cast<double>(at));
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
            const double stepPixels = double(kStep) / view.framesPerPixel();
            const std::string what =
                std::string(mode == rz::FollowMode::kKeepCentred ? "centred" : "paged") +
                (direction > 0 ? " forwards" : " backwards");
            EXPECT_LE(largest, stepPixels + rz::ViewFollow::kCatchUpPixels + 1) << what;
            EXPECT_GT(leftmost, 0) << what;
            EXPECT_LT(rightmost, 1000) << what;
            if (mode == rz::FollowMode::kKeepCentred) {
                EXPECT_NEAR(view.xOf(static_cast<double>(at)), 500, stepPixels + 1) << what;
            } else {
                EXPECT_GT(rightmost - leftmost, 500) << what;  // it crosses the page
            }
        }
    }
    // A seek out of the view is met at once, the playhead near the side it plays from.
    rz::ViewRange view;
    view.reset(100 * 44100, 1000);
    view.showSpan(0, 10 * 44100);
    rz::ViewFollow follow;
    EXPECT_TRUE(follow.step(view, 44100, 60 * 44100, 1));
    EXPECT_TRUE(view.shows(60 * 44100));
    // A jump within the view (a click) leaves the view standing.
    const double start = view.start();
    EXPECT_FALSE(follow.step(view, 60 * 44100, static_cast<int64_t>(view.start() + 10), 1));
    EXPECT_EQ(view.start(), start);
}

// The view's colours come from the desktop's palette, light or dark; where it asks for high
// contrast every line and text is its text colour on its ground.
TEST(ViewColours, FollowTheDesktopAndInHighContrastArePureTextOnGround) {
    const QPalette desktop = QGuiApplication::palette();
    for (const bool dark : {false, true}) {
        QPalette palette = desktop;
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(250, 250, 250));
        palette.setColor(QPalette::Window, dark ? QColor(45, 45, 45) : QColor(239, 239, 239));
        palette.setColor(QPalette::Text, dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
        const rz::ViewColours c = rz::viewColours(palette);
        EXPECT_EQ(c.background, palette.color(QPalette::Base)) << dark;
        EXPECT_EQ(c.playhead, palette.color(QPalette::Text)) << dark;
        // Each mark tells from the ground and from the others.
        for (const QColor& mark : {c.peak, c.rms, c.passage, c.marker, c.loopEdge}) {
            EXPECT_NE(mark, c.background) << dark;
        }
        EXPECT_NE(c.peak, c.rms) << dark;
        EXPECT_NE(c.passage, c.peak) << dark;
    }
    QPalette contrast = desktop;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        contrast.setColor(role, Qt::black);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        contrast.setColor(role, Qt::white);
    }
    QGuiApplication::setPalette(contrast);
    const rz::ViewColours c = rz::viewColours(contrast);
    QGuiApplication::setPalette(desktop);
    EXPECT_EQ(c.background, QColor(Qt::black));
    for (const QColor& mark : {c.peak, c.rms, c.passage, c.marker, c.playhead, c.text, c.line}) {
        EXPECT_EQ(mark, QColor(Qt::white));
    }
}

}  // namespace
