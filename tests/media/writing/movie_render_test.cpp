// The offline render in pieces: the same fixture rendered as a single piece and cut into
// pieces, measured at every seam against the single-piece render and against what the
// settings promise; and a reversed render streamed in pieces from its spill file.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/common/spill_file.h"
#include "media/writing/movie_render.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

namespace {

// The descriptors of this process open on files in `folder`, named or not.
int descriptorsInto(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(folder + "/", 0) == 0) {
            ++count;
        }
    }
    return count;
}

using rz::media::PieceGeometry;
using rz::media::RenderSettings;
using rz::media::SoundRender;
using rz::test::StereoSound;

constexpr int kRate = 44100;
constexpr double kSeconds = 6.0;
constexpr float kSpeed = 0.75F;
constexpr float kCents = -200.0F;
constexpr double kTimeRatio = 1.0 / kSpeed;

// The real lead-in and tail, with pieces short enough that a few seconds of fixture hold
// three seams.
PieceGeometry shortPieces() {
    PieceGeometry geometry = PieceGeometry::forStretch(kRate, kTimeRatio);
    geometry.coreFrames = kRate * 3 / 2;
    return geometry;
}

PieceGeometry onePiece() {
    PieceGeometry geometry;
    geometry.coreFrames = int64_t{1} << 40;
    return geometry;
}

StereoSound render(const std::string& path, const RenderSettings& settings,
                   const PieceGeometry& geometry) {
    std::atomic<bool> cancelled{false};
    SoundRender::OpenResult opened = SoundRender::open(path, settings, cancelled, geometry);
    EXPECT_TRUE(opened.render) << opened.error;
    std::vector<float> all;
    std::vector<float> block(4096 * 2);
    while (opened.render) {
        const int64_t got = opened.render->read(block.data(), 4096);
        EXPECT_GE(got, 0) << opened.render->error();
        if (got <= 0) {
            break;
        }
        all.insert(all.end(), block.begin(), block.begin() + got * 2);
    }
    return rz::test::fromInterleaved(all, kRate);
}

std::vector<double> windowLevels(const std::vector<float>& samples, size_t from, size_t to,
                                 size_t window) {
    std::vector<double> levels;
    for (size_t at = from; at + window <= to && at + window <= samples.size(); at += window / 2) {
        levels.push_back(rz::test::rmsDb(samples.data() + at, window));
    }
    return levels;
}

struct SeamFixture {
    const char* name;
    const char* expression;  // aevalsrc, the same in both channels
    float quiet;             // below this a sample counts towards a gap
};

// Where the output crosses from one piece to the next: each core's end, stretched.
std::vector<size_t> seamsOf(int64_t inputFrames) {
    std::vector<size_t> seams;
    const std::vector<rz::media::Piece> pieces = rz::media::planPieces(shortPieces(), inputFrames);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        seams.push_back(static_cast<size_t>(std::llround(pieces[i].coreEnd * kTimeRatio)));
    }
    return seams;
}

TEST(MovieRenderTest, PiecesJoinWithoutASeamToHear) {
    const SeamFixture fixtures[] = {
        // A rising tone, 200 to 800 Hz: its pitch at every moment is known.
        {"sweep", "0.5*sin(2*PI*(200*t+50*t*t))", 0.05F},
        // A major chord: three partials that two stretchers place in different phases.
        {"chord", "0.2*(sin(2*PI*220*t)+sin(2*PI*277.18*t)+sin(2*PI*329.63*t))", 0.02F},
        // Pings every 0.23 s, decaying fast: transients that a bad seam doubles or smears.
        {"pings", "0.8*exp(-30*mod(t\\,0.23))*sin(2*PI*1500*t)", 0.0F},
    };
    RenderSettings settings;
    settings.rate = kSpeed;
    settings.pitchCents = kCents;
    const double pitchScale = std::pow(2.0, kCents / 1200.0);
    rz::test::TempDir dir;
    for (const SeamFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string source = dir.file(std::string(fixture.name) + ".wav");
        const std::string expression = std::string(fixture.expression) + "|" + fixture.expression +
                                       ":s=44100:d=" + std::to_string(kSeconds);
        rz::test::ffmpeg({"-f", "lavfi", "-i", "aevalsrc=" + expression, source});
        const StereoSound whole = render(source, settings, onePiece());
        const StereoSound pieced = render(source, settings, shortPieces());
        const std::vector<size_t> seams = seamsOf(static_cast<int64_t>(kSeconds * kRate));
        ASSERT_EQ(seams.size(), 3U);

        // The seams move the pieces by a few milliseconds at most, and never add up.
        EXPECT_NEAR(double(pieced.frames()), kSeconds * kTimeRatio * kRate, 0.03 * kRate);
        EXPECT_NEAR(double(pieced.frames()), double(whole.frames()), 0.021 * kRate);

        for (const size_t seam : seams) {
            SCOPED_TRACE(testing::Message() << "seam at " << double(seam) / kRate << " s");
            // From just before the crossfade to past its end and the largest lag.
            const size_t from = seam - kRate / 20;
            const size_t to = seam + kRate / 5;
            const std::vector<double> heard = windowLevels(pieced.left, from, to, kRate / 50);
            const std::vector<double> reference = windowLevels(whole.left, from, to, kRate / 50);
            ASSERT_EQ(heard.size(), reference.size());
            // A dip or a bump is heard against the sound around it: the decaying tails of the
            // pings far below their peaks differ between any two stretchers.
            const double loudest = *std::max_element(reference.begin(), reference.end());
            for (size_t i = 0; i < heard.size(); ++i) {
                if (reference[i] > loudest - 20.0) {
                    EXPECT_NEAR(heard[i], reference[i], 1.5) << "window " << i;
                }
            }
            const std::vector<float> region = pieced.slice(0, from, to - from);
            const std::vector<float> referenceRegion = whole.slice(0, from, to - from);
            EXPECT_LT(rz::test::largestStep(region).ratio(),
                      1.25 * rz::test::largestStep(referenceRegion).ratio() + 0.25);
            if (fixture.quiet > 0.0F) {
                EXPECT_LE(rz::test::longestQuietRun(region, fixture.quiet),
                          rz::test::longestQuietRun(referenceRegion, fixture.quiet) + 10);
            }
            if (std::string(fixture.name) == "sweep") {
                // The tone in the middle of the crossfade: the input's frequency there, shifted.
                const size_t middle = seam + kRate / 20;
                const double inputSeconds = double(middle) / kRate / kTimeRatio;
                const double expected = (200.0 + 100.0 * inputSeconds) * pitchScale;
                const double measured = rz::test::frequencyHz(
                    pieced.left.data() + middle - kRate / 40, kRate / 20, kRate);
                EXPECT_NEAR(rz::test::centsBetween(expected, measured), 0.0, 10.0);
            }
        }
    }
}

TEST(MovieRenderTest, AReversedRenderInPiecesIsTheSourceBackwards) {
    rz::test::TempDir dir;
    // A rising sweep, longer than the blocks the reversed source is read back in.
    const std::string source = dir.file("sweep.wav");
    const std::string sweep = "0.5*sin(2*PI*(300*t+100*t*t))";
    rz::test::ffmpeg({"-f", "lavfi", "-i",
                      "aevalsrc=" + sweep + "|" + sweep + ":s=44100:d=" + std::to_string(kSeconds),
                      source});
    RenderSettings settings;
    settings.rate = -1.0F;
    std::atomic<bool> cancelled{false};
    PieceGeometry geometry = PieceGeometry::forStretch(kRate, 1.0);
    geometry.coreFrames = kRate * 3 / 2;
    SoundRender::OpenResult opened = SoundRender::open(source, settings, cancelled, geometry);
    ASSERT_TRUE(opened.render) << opened.error;
    // The track is spilled to a file in the user's cache that has no name from the start, so
    // that it is gone when the render is, crash or not.
    const std::string cache = rz::media::SpillFile::folder();
    const char* xdgCache = std::getenv("XDG_CACHE_HOME");
    EXPECT_EQ(cache, (xdgCache && *xdgCache ? std::string(xdgCache)
                                            : std::string(std::getenv("HOME")) + "/.cache") +
                         "/Rehearza");
    EXPECT_EQ(descriptorsInto(cache), 1);
    EXPECT_TRUE(std::filesystem::is_empty(cache));
    std::vector<float> all;
    std::vector<float> block(4096 * 2);
    double progress = 0.0;
    for (;;) {
        const int64_t got = opened.render->read(block.data(), 4096);
        ASSERT_GE(got, 0) << opened.render->error();
        if (got == 0) {
            break;
        }
        EXPECT_GE(opened.render->done(), progress);
        progress = opened.render->done();
        all.insert(all.end(), block.begin(), block.begin() + got * 2);
    }
    // Every piece studied and processed: the progress went over all of them.
    EXPECT_GT(progress, 0.95);
    opened.render.reset();
    EXPECT_EQ(descriptorsInto(cache), 0);
    const StereoSound heard = rz::test::fromInterleaved(all, kRate);
    RenderSettings forwards;
    const StereoSound original = render(source, forwards, onePiece());
    EXPECT_NEAR(double(heard.frames()), double(original.frames()), 0.021 * kRate);
    const std::vector<float> reversed(original.left.rbegin(), original.left.rend());
    // Half a second at each quarter of the track, pieces and seams among them.
    for (size_t at = kRate / 2; at + kRate / 2 < heard.frames(); at += kRate * 3 / 2) {
        SCOPED_TRACE(testing::Message() << "at " << double(at) / kRate << " s");
        const std::vector<float> expected(reversed.begin() + long(at),
                                          reversed.begin() + long(at + kRate / 2));
        EXPECT_GT(
            rz::test::bestLag(expected, heard.slice(0, at, kRate / 2), kRate / 40).correlation,
            0.9);
    }
}

// The threads of this process with a given name.
int threadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        count += text == name ? 1 : 0;
    }
    return count;
}

// At normal speed and pitch, forwards and reversed, nothing is stretched: the written sound is
// the source's, frame for frame (a stretcher at ratio 1 is not bit-exact), and no stretching
// worker starts.
TEST(MovieRenderTest, AtNormalSpeedAndPitchTheSoundIsTheSourceAsItIs) {
    rz::test::TempDir dir;
    const std::string source = dir.file("noise.wav");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=5:c=pink:seed=11:a=0.4", "-ac", "2", "-ar",
                      "44100", "-c:a", "pcm_f32le", source});
    const std::string raw = dir.file("noise.f32");
    rz::test::ffmpeg({"-i", source, "-f", "f32le", "-c:a", "pcm_f32le", raw});
    const std::vector<float> whole = rz::test::readFloats(raw);
    ASSERT_EQ(whole.size(), size_t{5 * kRate * 2});
    for (const float rate : {1.0F, -1.0F}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        RenderSettings settings;
        settings.rate = rate;
        std::atomic<bool> cancelled{false};
        SoundRender::OpenResult opened = SoundRender::open(source, settings, cancelled);
        ASSERT_TRUE(opened.render) << opened.error;
        std::vector<float> all;
        std::vector<float> block(4096 * 2);
        for (;;) {
            const int64_t got = opened.render->read(block.data(), 4096);
            ASSERT_GE(got, 0) << opened.render->error();
            if (got == 0) {
                break;
            }
            all.insert(all.end(), block.begin(), block.begin() + got * 2);
        }
        EXPECT_EQ(threadsNamed("rz-stretch"), 0);
        EXPECT_EQ(opened.render->done(), 1.0);
        std::vector<float> expected = whole;
        if (rate < 0) {
            for (size_t front = 0, back = expected.size() - 2; front < back;
                 front += 2, back -= 2) {
                std::swap(expected[front], expected[back]);
                std::swap(expected[front + 1], expected[back + 1]);
            }
        }
        ASSERT_EQ(all.size(), expected.size());
        size_t first = 0;
        while (first < all.size() && all[first] == expected[first]) {
            ++first;
        }
        EXPECT_EQ(first, all.size()) << "first differs at frame " << first / 2;
    }
}

}  // namespace
