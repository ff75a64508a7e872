// The render's source read backwards in windows through a spill file much smaller than the
// track: frame for frame the forward decoding turned round, whatever way the container places
// the decoded frames, with the spill file never larger than its cap and gone with the source.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "media/common/spill_file.h"
#include "media/writing/movie_render_source.h"
#include "support/media_fixtures.h"

namespace {

using rz::media::RenderSource;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int64_t kFrameBytes = kChannels * sizeof(float);

struct Read {
    std::vector<float> samples;
    int64_t largestSpill = -1;
};

// Everything the source hands on, in blocks of an odd size so that blocks straddle windows.
Read readAll(const std::string& path, bool reversed, int64_t start, int64_t end,
             int64_t spillBytes) {
    std::atomic<bool> cancelled{false};
    RenderSource::OpenResult opened =
        RenderSource::open(path, reversed, cancelled, start, end, spillBytes);
    EXPECT_TRUE(opened.source) << opened.error;
    Read read;
    if (!opened.source) {
        return read;
    }
    std::vector<float> block(3001 * kChannels);
    for (;;) {
        const int64_t got = opened.source->read(block.data(), 3001);
        EXPECT_GE(got, 0) << opened.source->error();
        read.largestSpill = std::max(read.largestSpill,
                                     rz::test::largestOpenFileIn(rz::media::SpillFile::folder()));
        if (got <= 0) {
            break;
        }
        read.samples.insert(read.samples.end(), block.begin(), block.begin() + got * kChannels);
    }
    if (reversed) {
        // Exact when reversed: the last window found the end.
        EXPECT_EQ(int64_t(read.samples.size()) / kChannels, opened.source->expectedFrames());
    }
    return read;
}

std::vector<float> turnedRound(const std::vector<float>& interleaved) {
    std::vector<float> out(interleaved.size());
    const size_t frames = interleaved.size() / kChannels;
    for (size_t i = 0; i < frames; ++i) {
        out[i * kChannels] = interleaved[(frames - 1 - i) * kChannels];
        out[i * kChannels + 1] = interleaved[(frames - 1 - i) * kChannels + 1];
    }
    return out;
}

// Six seconds of a sweep, different in each ear, so that a frame out of place or a channel
// swapped shows.
constexpr const char* kSweep =
    "aevalsrc=0.5*sin(2*PI*(300*t+100*t*t))|0.4*sin(2*PI*(700*t-40*t*t)):s=44100:d=6";
// A tone with a click every 0.37 s: Vorbis switches to short blocks at each, and Ogg stamps the
// first packet of a page after a switch a few hundred samples off.
std::string clicks(int seconds) {
    return "aevalsrc='0.2*sin(2*PI*220*t)+if(lt(mod(t,0.37),0.002),0.8,0)':s=44100:d=" +
           std::to_string(seconds);
}

struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> codec;
    int64_t passageStart;
    int64_t passageEnd;  // -1: the track's end
    std::string sound = kSweep;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReversedSource : public testing::TestWithParam<Case> {};

TEST_P(ReversedSource, IsTheForwardDecodingTurnedRoundInABoundedSpill) {
    const Case& c = GetParam();
    rz::test::TempDir dir;
    const std::string path = dir.file(c.file);
    rz::test::ffmpeg([&] {
        std::vector<std::string> args = {"-f", "lavfi", "-i", c.sound, "-ac", "2"};
        args.insert(args.end(), c.codec.begin(), c.codec.end());
        args.push_back(path);
        return args;
    }());
    // A second of sound a window: six windows or more, each decoded into the same file.
    const int64_t spillBytes = kRate * kFrameBytes;
    const Read forwards = readAll(path, false, c.passageStart, c.passageEnd, spillBytes);
    const Read backwards = readAll(path, true, c.passageStart, c.passageEnd, spillBytes);
    ASSERT_GT(forwards.samples.size(), size_t{kRate});
    ASSERT_EQ(backwards.samples.size(), forwards.samples.size());
    const std::vector<float> expected = turnedRound(forwards.samples);
    size_t firstDifference = 0;
    while (firstDifference < expected.size() &&
           expected[firstDifference] == backwards.samples[firstDifference]) {
        ++firstDifference;
    }
    EXPECT_EQ(firstDifference, expected.size())
        << "first differs at frame " << firstDifference / kChannels;
    EXPECT_GT(backwards.largestSpill, 0);
    EXPECT_LE(backwards.largestSpill, spillBytes);
    // Gone with the source.
    EXPECT_EQ(rz::test::largestOpenFileIn(rz::media::SpillFile::folder()), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ReversedSource,
    testing::Values(
        // Frames placed by their timestamps: each window is decoded from just before it.
        Case{"wav", "sweep.wav", {}, 0, -1},
        Case{"mp3", "sweep.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 0, -1},
        // Without noise substitution, whose random noise differs with where decoding began.
        Case{"aac_m4a", "sweep.m4a", {"-c:a", "aac", "-b:a", "128k", "-aac_pns", "0"}, 0, -1},
        // Millisecond timestamps: each window is counted to from the start.
        Case{"flac_mka", "sweep.mka", {"-c:a", "flac"}, 0, -1},
        Case{"vorbis_clicks", "clicks.ogg", {"-c:a", "libvorbis"}, 0, -1, clicks(6)},
        // A passage: its own windows, nothing of the track around it.
        Case{"wav_passage", "sweep.wav", {}, kRate * 13 / 10, kRate * 41 / 10},
        Case{"mp3_passage", "sweep.mp3", {"-c:a", "libmp3lame"}, kRate * 13 / 10, kRate * 41 / 10}),
    [](const auto& param) { return std::string(param.param.name); });

// Forwards, the source hands on what a decoding of the whole file from its start gives, frame
// for frame, however long the track is beside the few seconds its store keeps.
TEST(ForwardSource, IsTheWholeDecodingOfAnOggVorbisWithClicks) {
    rz::test::TempDir dir;
    const std::string path = dir.file("clicks.ogg");
    rz::test::ffmpeg({"-f", "lavfi", "-i", clicks(40), "-ac", "2", "-c:a", "libvorbis", path});
    const std::string raw = dir.file("whole.f32");
    rz::test::ffmpeg({"-i", path, "-f", "f32le", "-c:a", "pcm_f32le", "-ac", "2", raw});
    const std::vector<float> whole = rz::test::readFloats(raw);
    const Read forwards = readAll(path, false, 0, -1, RenderSource::kSpillBytes);
    ASSERT_EQ(forwards.samples.size(), whole.size());
    size_t firstDifference = 0;
    while (firstDifference < whole.size() &&
           std::abs(whole[firstDifference] - forwards.samples[firstDifference]) < 1e-6f) {
        ++firstDifference;
    }
    EXPECT_EQ(firstDifference, whole.size())
        << "first differs at frame " << firstDifference / kChannels;
}

}  // namespace
