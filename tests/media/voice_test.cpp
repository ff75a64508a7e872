// The voice rendered block by block without a sound card: a store filled with a known signal,
// the render call driven as the output would drive it, and the sound it gives measured.

#include "media/voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "media/pcm_store.h"
#include "support/sound_analysis.h"

namespace {

using rz::media::PcmStore;
using rz::media::RenderContext;
using rz::media::Voice;
using Kind = Voice::Command::Kind;

constexpr int kRate = 44100;
constexpr int kDeviceRate = 48000;  // unlike the file's, so that the folded rate change is used
constexpr int kBlock = 512;         // what the output hands a voice per callback
constexpr double kAmplitude = 0.5;

std::vector<float> tone(double hz, double seconds, int rate = kRate) {
    std::vector<float> mono(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < mono.size(); ++i) {
        mono[i] = static_cast<float>(kAmplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    }
    return mono;
}

// A voice over a finished store of `mono` in both channels, and the output's side of it.
class Rig {
public:
    explicit Rig(const std::vector<float>& mono, int deviceRate = kDeviceRate)
        : deviceRate_(deviceRate) {
        PcmStore::Options options;
        options.sampleRate = kRate;
        options.expectedFrames = static_cast<int64_t>(mono.size());
        store_ = std::make_shared<PcmStore>(options);
        std::vector<float> stereo(2 * mono.size());
        for (size_t i = 0; i < mono.size(); ++i) {
            stereo[2 * i] = stereo[2 * i + 1] = mono[i];
        }
        EXPECT_TRUE(store_->append(stereo.data(), static_cast<int64_t>(mono.size())));
        store_->finish(true);
        voice_ = std::make_unique<Voice>(store_, deviceRate);
    }

    Voice& voice() { return *voice_; }

    void send(Kind kind, int64_t position = 0) {
        Voice::Command command;
        command.kind = kind;
        command.serial = ++serial_;
        command.position = position;
        ASSERT_TRUE(voice_->send(command));
    }
    void loop(int64_t start, int64_t end) {
        Voice::Command command;
        command.kind = Kind::kLoop;
        command.serial = ++serial_;
        command.loopStart = start;
        command.loopEnd = end;
        command.loops = true;
        command.selectionOnly = true;
        ASSERT_TRUE(voice_->send(command));
    }

    // Renders `seconds` of sound into `left` (the left channel of everything so far) and keeps,
    // for each block, the position the voice published for its first frame.
    void render(double seconds) {
        std::vector<float> block(2 * kBlock);
        const auto frames = static_cast<size_t>(seconds * deviceRate_);
        for (size_t done = 0; done < frames; done += kBlock) {
            RenderContext context;
            context.deviceRate = deviceRate_;
            context.audibleAtNs =
                1 + static_cast<int64_t>(left.size()) * 1'000'000'000 / deviceRate_;
            voice_->render(block.data(), kBlock, context);
            positions.push_back(voice_->snapshot().position);
            for (int i = 0; i < kBlock; ++i) {
                left.push_back(block[2 * i]);
                right.push_back(block[2 * i + 1]);
            }
        }
    }

    std::vector<float> left;
    std::vector<float> right;
    std::vector<double> positions;  // frames of the store, one per block

private:
    int deviceRate_;
    std::shared_ptr<PcmStore> store_;
    std::unique_ptr<Voice> voice_;
    uint64_t serial_ = 0;
};

// "rate_m0p75_cents_300" and the like: names of a case table that ctest can show.
std::string caseName(float rate, float cents) {
    auto text = [](float v) {
        std::string t = std::to_string(v);
        t.erase(t.find_last_not_of('0') + 1);
        if (!t.empty() && t.back() == '.') {
            t.pop_back();
        }
        for (char& c : t) {
            c = c == '-' ? 'm' : c == '.' ? 'p' : c;
        }
        return t;
    };
    return "rate_" + text(rate) + "_cents_" + text(cents);
}

std::vector<float> slice(const std::vector<float>& v, size_t from, size_t count) {
    from = std::min(from, v.size());
    return std::vector<float>(v.begin() + static_cast<long>(from),
                              v.begin() + static_cast<long>(std::min(v.size(), from + count)));
}

// A loop whose length is not a whole number of periods puts a jump of phase at the seam; the
// crossfade must leave neither a step nor a gap there, forwards and backwards, at any rate.
struct SeamCase {
    float rate;
    float cents;
};

class LoopSeam : public testing::TestWithParam<SeamCase> {};

TEST_P(LoopSeam, NeitherStepsNorGaps) {
    Rig rig(tone(440, 3.0));
    // 0.5 s to 0.8 s plus a quarter period: the seam jumps a quarter of a cycle.
    const int64_t start = kRate / 2;
    const int64_t end = start + 3 * kRate / 10 + kRate / 440 / 4;
    rig.loop(start, end);
    rig.send(Kind::kSeek, GetParam().rate > 0 ? start : end);
    rig.voice().setRate(GetParam().rate);
    rig.voice().setPitchCents(GetParam().cents);
    rig.send(Kind::kPlay);
    rig.render(2.0);  // several seams at every rate of the table

    const std::vector<float> sound = slice(rig.left, kDeviceRate / 10, 2 * kDeviceRate);
    // A clean tone's largest step is about its typical one; a click is many times that.
    EXPECT_LT(rz::test::largestStep(sound).ratio(), 2.0);
    // No run of near silence longer than two periods of the slowest tone of the table (the
    // zero crossings of a tone are quiet for a few samples only).
    EXPECT_LT(rz::test::longestQuietRun(sound, 0.05f), static_cast<size_t>(kDeviceRate / 110));
    for (double p : rig.positions) {
        EXPECT_GE(p, start);
        EXPECT_LE(p, end);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, LoopSeam,
                         testing::Values(SeamCase{1.0f, 0}, SeamCase{-1.0f, 0}, SeamCase{0.5f, 0},
                                         SeamCase{-2.0f, 0}, SeamCase{1.0f, -1200},
                                         SeamCase{-0.75f, 300}),
                         [](const testing::TestParamInfo<SeamCase>& c) {
                             return caseName(c.param.rate, c.param.cents);
                         });

// The published position must be the one being heard: a click in the source at a known place
// comes out in the block whose position says that place.
struct PositionCase {
    float rate;
    float cents;
};

class HeardPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(HeardPosition, MatchesWhereTheSoundComesOut) {
    const float rate = GetParam().rate;
    std::vector<float> source(3 * kRate, 0.0f);
    const int64_t click = 3 * kRate / 2;  // the middle, reached either way
    const int burst = kRate / 200;        // 5 ms of 2 kHz under a Hann window
    for (int i = 0; i < burst; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / burst);
        source[click - burst / 2 + i] =
            static_cast<float>(w * std::sin(2 * std::numbers::pi * 2000.0 * i / kRate));
    }
    Rig rig(source);
    rig.send(Kind::kSeek, rate > 0 ? 0 : 3 * kRate);
    rig.voice().setRate(rate);
    rig.voice().setPitchCents(GetParam().cents);
    rig.send(Kind::kPlay);
    rig.render(1.5 / std::fabs(rate) + 0.5);

    size_t loudest = 0;
    for (size_t i = 0; i < rig.left.size(); ++i) {
        if (std::fabs(rig.left[i]) > std::fabs(rig.left[loudest])) {
            loudest = i;
        }
    }
    ASSERT_GT(std::fabs(rig.left[loudest]), 0.1f) << "the click never came out";
    const size_t block = loudest / kBlock;
    const double heard =
        rig.positions[block] + rate * (loudest % kBlock) * double(kRate) / kDeviceRate;
    // Within 10 ms of listening, whichever way and however fast it plays: of the track that is
    // 10 ms up to normal speed and 10 ms times the speed above it (the stretcher's own timing
    // is that good at 2.5x with an octave down, not better).
    const double tolerance = 0.010 * kRate * std::max(1.0, std::fabs(double(rate)));
    EXPECT_NEAR(heard, double(click), tolerance);
}

INSTANTIATE_TEST_SUITE_P(Rates, HeardPosition,
                         testing::Values(PositionCase{1.0f, 0}, PositionCase{0.5f, 0},
                                         PositionCase{2.5f, 0}, PositionCase{-1.0f, 0},
                                         PositionCase{1.0f, 700}, PositionCase{1.0f, 1200},
                                         PositionCase{2.5f, -1200}, PositionCase{-0.35f, -1200}),
                         [](const testing::TestParamInfo<PositionCase>& c) {
                             return caseName(c.param.rate, c.param.cents);
                         });

// A seek drops what the stretcher holds: the new place is heard within a few milliseconds.
TEST(VoiceSeek, IsHeardAtOnce) {
    std::vector<float> source = tone(440, 2.0);
    source.resize(4 * kRate, 0.0f);  // two seconds of tone, then two of silence
    Rig rig(source);
    rig.voice().setRate(1);
    rig.send(Kind::kPlay);
    rig.render(0.5);

    const size_t toSilence = rig.left.size();
    rig.send(Kind::kSeek, 3 * kRate);
    rig.render(0.2);
    EXPECT_DOUBLE_EQ(rig.positions[toSilence / kBlock], 3.0 * kRate);
    // The fade of the seek is 3 ms; after 5 ms nothing of the tone may be left.
    const size_t fiveMs = kDeviceRate / 200;
    EXPECT_LT(rz::test::rmsDb(slice(rig.left, toSilence + fiveMs, kDeviceRate / 10)), -60.0);

    const size_t toTone = rig.left.size();
    rig.send(Kind::kSeek, kRate / 2);
    rig.render(0.2);
    // The tone (-9 dB mean square at half scale) is back in full 5 ms after the seek.
    EXPECT_GT(rz::test::rmsDb(slice(rig.left, toTone + fiveMs, kDeviceRate / 20)), -10.0);
}

// A change of pitch goes through a second stretcher started where the sound is: it is heard
// within one block and a crossfade, not after the stretcher's own latency.
TEST(VoicePitch, ChangeIsHeardWithinThirtyMilliseconds) {
    Rig rig(tone(440, 3.0));
    rig.voice().setRate(1);
    rig.send(Kind::kPlay);
    rig.render(0.5);
    const size_t changed = rig.left.size();
    rig.voice().setPitchCents(1200);
    rig.render(0.5);
    const long onset = rz::test::onsetOfFrequency(rig.left, kDeviceRate, changed, 880.0, 10.0,
                                                  kDeviceRate / 200, kDeviceRate / 1000);
    ASSERT_GE(onset, 0);
    EXPECT_LT(onset - static_cast<long>(changed), kDeviceRate * 30 / 1000);
}

TEST(VoiceTransport, RateZeroStandsStillInSilence) {
    Rig rig(tone(440, 2.0));
    rig.voice().setRate(1);
    rig.send(Kind::kPlay);
    rig.render(0.3);
    rig.voice().setRate(0);
    rig.render(0.05);
    const double stood = rig.positions.back();
    const size_t from = rig.left.size();
    rig.render(0.3);
    EXPECT_EQ(rz::test::rmsDb(slice(rig.left, from, kDeviceRate / 4)), rz::test::kSilenceDb);
    EXPECT_DOUBLE_EQ(rig.positions.back(), stood);
    EXPECT_FALSE(rig.voice().snapshot().atBound);
}

TEST(VoiceTransport, PlaysToEitherEndAndStopsThere) {
    Rig forward(tone(440, 0.5));
    forward.voice().setRate(2);
    forward.send(Kind::kPlay);
    forward.render(0.5);
    EXPECT_TRUE(forward.voice().snapshot().atBound);
    EXPECT_DOUBLE_EQ(forward.voice().snapshot().position, kRate / 2);
    EXPECT_EQ(forward.voice().snapshot().velocity, 0.0);

    Rig backward(tone(440, 0.5));
    backward.send(Kind::kSeek, kRate / 4);
    backward.voice().setRate(-1);
    backward.send(Kind::kPlay);
    backward.render(0.5);
    EXPECT_TRUE(backward.voice().snapshot().atBound);
    EXPECT_DOUBLE_EQ(backward.voice().snapshot().position, 0.0);
}

}  // namespace
