#include "media/video/video_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "support/media_fixtures.h"

namespace {

using rz::media::VideoDecoder;
using rz::media::VideoFrame;

constexpr int kRate = 25;
constexpr int kFrames = 200;  // 8 s
constexpr int kSide = 64;
constexpr int kBits = 8;  // stripes: frame numbers up to 255
// Decoding a few hundred 64 x 64 frames takes milliseconds; the rest is a loaded machine.
constexpr auto kFrameTimeout = std::chrono::seconds(10);

// A movie whose every frame shows its own number in binary: eight vertical stripes, lowest bit
// on the left, white for 1. By default H.264 with B-frames and a key frame a second, as cameras
// make them, and a sound track from time 0 (the clock the picture follows).
std::string makeNumberedMovie(
    const rz::test::TempDir& dir, const std::string& name = "numbered.mp4",
    const std::vector<std::string>& codecArgs = {"-c:v", "libx264", "-preset", "veryfast", "-g",
                                                 "25", "-bf", "3", "-c:a", "aac"},
    bool withSound = true) {
    const std::string path = dir.file(name);
    const std::string stripes =
        "geq=lum='if(mod(floor(N/pow(2,floor(X/8))),2),235,16)':cb=128:cr=128";
    std::vector<std::string> args = {
        "-f", "lavfi", "-i",
        "color=c=black:size=64x64:rate=25:duration=8,format=yuv420p," + stripes};
    if (withSound) {
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=duration=8"});
    }
    args.insert(args.end(), codecArgs.begin(), codecArgs.end());
    args.push_back(path);
    rz::test::ffmpeg(args);
    return path;
}

int frameNumber(const VideoFrame& frame) {
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const int x = (bit * kSide / kBits + kSide / kBits / 2) * frame.width / kSide;
        const int y = frame.height / 2;
        uint32_t pixel = 0;
        std::memcpy(&pixel, frame.pixels.get() + y * frame.stride + x * 4, sizeof pixel);
        const uint32_t green = (pixel >> 8) & 0xff;
        if (green > 128) {  // the stripes are near 0 or near 255
            number |= 1 << bit;
        }
    }
    return number;
}

double timeOfFrame(int number) {
    return (number + 0.5) / kRate;  // the middle of the frame's time
}

// Asks for the frame at `seconds` until the decoder has it.
std::shared_ptr<const VideoFrame> frameWhenDecoded(VideoDecoder& decoder, double seconds,
                                                   double rate) {
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto frame = decoder.frameAt(seconds, rate);
        if (frame && frame->covers(seconds)) {
            return frame;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

std::shared_ptr<VideoDecoder> openDecoder(const std::string& path) {
    auto opened = VideoDecoder::open(path);
    EXPECT_TRUE(opened.decoder) << opened.error;
    return opened.decoder;
}

class NumberedMovie : public testing::Test {
protected:
    void SetUp() override {
        path_ = makeNumberedMovie(dir_);
        decoder_ = openDecoder(path_);
        ASSERT_TRUE(decoder_);
    }

    // The number shown at frame `number`'s time, playing at `rate`; -1 when none came.
    int numberAt(int number, double rate) {
        auto frame = frameWhenDecoded(*decoder_, timeOfFrame(number), rate);
        return frame ? frameNumber(*frame) : -1;
    }

    rz::test::TempDir dir_;
    std::string path_;
    std::shared_ptr<VideoDecoder> decoder_;
};

TEST_F(NumberedMovie, DescribesThePicture) {
    EXPECT_EQ(decoder_->displayWidth(), kSide);
    EXPECT_EQ(decoder_->displayHeight(), kSide);
    EXPECT_DOUBLE_EQ(decoder_->frameRate(), kRate);
    EXPECT_NEAR(decoder_->duration(), 8.0, 0.05);  // the container's rounding of its length
}

TEST_F(NumberedMovie, ShowsEveryFrameForwards) {
    for (int number = 0; number < kFrames; ++number) {
        ASSERT_EQ(numberAt(number, 1.0), number);
    }
}

TEST_F(NumberedMovie, ShowsEveryFrameBackwards) {
    for (int number = kFrames - 1; number >= 0; --number) {
        ASSERT_EQ(numberAt(number, -1.0), number);
    }
}

TEST_F(NumberedMovie, TurnsAroundMidGroupAndHoldsAtTheEnds) {
    for (int number = 60; number < 70; ++number) {
        ASSERT_EQ(numberAt(number, 0.5), number);
    }
    for (int number = 69; number >= 40; --number) {
        ASSERT_EQ(numberAt(number, -0.5), number);
    }
    // Before the start and past the end the first and the last frame stay up.
    EXPECT_EQ(frameNumber(*frameWhenDecoded(*decoder_, 0.0, -1.0)), 0);
    auto last = frameWhenDecoded(*decoder_, 7.99, 1.0);
    ASSERT_TRUE(last);
    EXPECT_EQ(frameNumber(*last), kFrames - 1);
    auto beyond = decoder_->frameAt(30.0, 1.0);
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    while ((!beyond || frameNumber(*beyond) != kFrames - 1) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        beyond = decoder_->frameAt(30.0, 1.0);
    }
    ASSERT_TRUE(beyond);
    EXPECT_EQ(frameNumber(*beyond), kFrames - 1);
}

TEST_F(NumberedMovie, ASeekShowsTheNewPlaceAndNothingOfTheOld) {
    for (int number = 20; number <= 30; ++number) {
        ASSERT_EQ(numberAt(number, 1.0), number);
    }
    // Straight after the jump the picture holds frame 30 until frame 150 is decoded; no frame
    // decoded for the old place may appear in between.
    const double target = timeOfFrame(150);
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    int shown = 30;
    while (shown != 150 && std::chrono::steady_clock::now() < deadline) {
        auto frame = decoder_->frameAt(target, 1.0);
        ASSERT_TRUE(frame);
        shown = frameNumber(*frame);
        ASSERT_TRUE(shown == 30 || shown == 150) << shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(shown, 150);
    for (int number = 151; number <= 160; ++number) {
        ASSERT_EQ(numberAt(number, 1.0), number);
    }
    // And a seek while playing backwards, to the middle of a group of pictures.
    for (int number = 113; number >= 100; --number) {
        ASSERT_EQ(numberAt(number, -1.0), number);
    }
}

TEST_F(NumberedMovie, BackwardPlayInRealTimeNeverStepsForward) {
    // 2.5x backwards from 6 s for a second of wall time: whatever the machine's load, the
    // numbers shown only go down.
    const auto begin = std::chrono::steady_clock::now();
    const double from = 6.0;
    int previous = kFrames;
    int distinct = 0;
    for (;;) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (elapsed > 1.0) {
            break;
        }
        if (auto frame = decoder_->frameAt(from - 2.5 * elapsed, -2.5)) {
            const int number = frameNumber(*frame);
            ASSERT_LE(number, previous);
            distinct += number < previous ? 1 : 0;
            previous = number;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));  // a 250 Hz display
    }
    EXPECT_GT(distinct, 1);
}

TEST_F(NumberedMovie, ScalesFramesToTheOutputSizeKeepingTheAspect) {
    decoder_->setOutputSize(32, 16);
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    std::shared_ptr<const VideoFrame> frame;
    while (std::chrono::steady_clock::now() < deadline) {
        frame = frameWhenDecoded(*decoder_, timeOfFrame(77), 0.0);
        if (frame && frame->width == 16) {
            break;
        }
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 16);
    EXPECT_EQ(frame->height, 16);
    EXPECT_EQ(frameNumber(*frame), 77);
}

struct ContainerCase {
    const char* name;
    const char* file;
    std::vector<std::string> codecArgs;
};

void PrintTo(const ContainerCase& container, std::ostream* out) {
    *out << container.name;
}

// Containers index their key frames differently (a full sample table, cues, nothing at all);
// backward play must show every frame in each. Picture only: with sound, where a container
// puts the picture's start against the sound's moves every frame by a few milliseconds.
class Containers : public testing::TestWithParam<ContainerCase> {};

TEST_P(Containers, EveryFrameBothWays) {
    rz::test::TempDir dir;
    const ContainerCase& container = GetParam();
    auto decoder = openDecoder(makeNumberedMovie(dir, container.file, container.codecArgs, false));
    ASSERT_TRUE(decoder);
    for (int number = 0; number < kFrames; number += 7) {  // a stride: a seek now and then
        auto frame = frameWhenDecoded(*decoder, timeOfFrame(number), 1.0);
        ASSERT_TRUE(frame) << number;
        ASSERT_EQ(frameNumber(*frame), number);
    }
    for (int number = kFrames - 1; number >= 0; --number) {
        auto frame = frameWhenDecoded(*decoder, timeOfFrame(number), -1.0);
        ASSERT_TRUE(frame) << number;
        ASSERT_EQ(frameNumber(*frame), number);
    }
}

INSTANTIATE_TEST_SUITE_P(
    VideoDecoder, Containers,
    testing::Values(ContainerCase{"MatroskaH264",
                                  "numbered.mkv",
                                  {"-c:v", "libx264", "-preset", "veryfast", "-g", "25"}},
                    // No index at all; the time stamps start where the muxer's delay puts them.
                    ContainerCase{"TransportStreamH264",
                                  "numbered.ts",
                                  {"-c:v", "libx264", "-preset", "veryfast", "-g", "25"}},
                    ContainerCase{"WebmVp9",
                                  "numbered.webm",
                                  {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-g", "25"}},
                    ContainerCase{"QuickTimeProRes", "numbered.mov", {"-c:v", "prores_ks"}}),
    [](const testing::TestParamInfo<ContainerCase>& param) {
        return std::string(param.param.name);
    });

TEST(VideoDecoder, RefusesFilesWithoutAPlausiblePicture) {
    rz::test::TempDir dir;
    const std::string sound = dir.file("sound.m4a");
    const std::string huge = dir.file("huge.y4m");
    const std::string cover = dir.file("cover.png");
    const std::string song = dir.file("song.mp3");
    rz::test::makeTone(sound, 440, 0.5, 44100, 2, 0.5, {"-c:a", "aac"});
    {
        std::ofstream out(huge, std::ios::binary);
        out << "YUV4MPEG2 W20000 H100 F25:1 Ip A1:1 C420jpeg\nFRAME\n" << std::string(4096, '\0');
    }
    rz::test::ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=64x64", "-frames:v", "1", cover});
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", "-i", cover, "-map", "0", "-map",
                      "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic",
                      song});
    for (const std::string& path : {sound, song, huge, dir.file("missing.mp4")}) {
        const auto opened = VideoDecoder::open(path);
        EXPECT_FALSE(opened.decoder) << path;
        EXPECT_FALSE(opened.error.empty()) << path;
    }
    EXPECT_NE(VideoDecoder::open(huge).error.find("not plausible"), std::string::npos);
}

}  // namespace
