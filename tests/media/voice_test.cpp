// The voice rendered block by block without a sound card: a store filled with a known signal,
// the render call driven as the output would drive it, and the sound it gives measured.

#include "media/sound/voice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "media/source/pcm_store.h"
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
    // for each block, the position the voice published for its first frame. Blocks come at
    // real time, as a device asks for them: the voice's preparing thread works meanwhile.
    void render(double seconds) {
        std::vector<float> block(2 * kBlock);
        const auto frames = static_cast<size_t>(seconds * deviceRate_);
        const auto blockTime =
            std::chrono::nanoseconds(int64_t{kBlock} * 1'000'000'000 / deviceRate_);
        if (next_ == std::chrono::steady_clock::time_point{}) {
            next_ = std::chrono::steady_clock::now();
        }
        for (size_t done = 0; done < frames; done += kBlock) {
            std::this_thread::sleep_until(next_);
            next_ += blockTime;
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
    std::chrono::steady_clock::time_point next_{};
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

// The first frame from `from` where the level over 5 ms windows (moved by 1 ms) crosses
// `thresholdDb` (below it when `falling`), or -1.
long levelCrossing(const std::vector<float>& sound, size_t from, double thresholdDb, bool falling) {
    const size_t window = kDeviceRate / 200;
    for (size_t at = from; at + window <= sound.size(); at += kDeviceRate / 1000) {
        const double db = rz::test::rmsDb(slice(sound, at, window));
        if (falling ? db < thresholdDb : db > thresholdDb) {
            return static_cast<long>(at);
        }
    }
    return -1;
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

    const long first = levelCrossing(rig.left, 0, -20.0, false);
    ASSERT_GE(first, 0) << "no sound came";
    const std::vector<float> sound =
        slice(rig.left, static_cast<size_t>(first) + kDeviceRate / 10, kDeviceRate);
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
// comes out in the block whose position says that place. In some cases the pitch changes just
// before the click, so that the sounding stretcher, retuned in place, plays it.
struct PositionCase {
    float rate;
    float cents;
    float centsAtClick = cents;  // taken 15 ms of the track before the click
};

class HeardPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(HeardPosition, MatchesWhereTheSoundComesOut) {
    const float rate = GetParam().rate;
    std::vector<float> source(2 * kRate, 0.0f);
    const int64_t click = 6 * kRate / 10;  // 0.6 s in, reached from 0 or from 1.2 s
    const int burst = kRate / 200;         // 5 ms of 2 kHz under a Hann window
    for (int i = 0; i < burst; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / burst);
        source[click - burst / 2 + i] =
            static_cast<float>(w * std::sin(2 * std::numbers::pi * 2000.0 * i / kRate));
    }
    Rig rig(source);
    rig.send(Kind::kSeek, rate > 0 ? 0 : 2 * click);
    rig.voice().setRate(rate);
    rig.voice().setPitchCents(GetParam().cents);
    rig.send(Kind::kPlay);
    const double untilChange = 0.585 / std::fabs(rate);
    rig.render(untilChange);
    rig.voice().setPitchCents(GetParam().centsAtClick);
    rig.render(0.6 / std::fabs(rate) + 0.5 - untilChange);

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
                                         PositionCase{2.5f, -1200}, PositionCase{-0.35f, -1200},
                                         PositionCase{1.0f, 0, -1200}, PositionCase{1.0f, 0, 700},
                                         PositionCase{0.5f, 0, 1200},
                                         PositionCase{-1.0f, 300, -900}),
                         [](const testing::TestParamInfo<PositionCase>& c) {
                             std::string name = caseName(c.param.rate, c.param.cents);
                             if (c.param.centsAtClick != c.param.cents) {
                                 name += "_to_" + caseName(0, c.param.centsAtClick).substr(13);
                             }
                             return name;
                         });

// A seek drops what the stretcher holds: the old place gives way to the new one, which is
// where the position says from the seek on. How soon is a benchmark's figure.
TEST(VoiceSeek, TheNewPlaceReplacesTheOld) {
    std::vector<float> source = tone(440, 2.0);
    source.resize(4 * kRate, 0.0f);  // two seconds of tone, then two of silence
    Rig rig(source);
    rig.voice().setRate(1);
    rig.send(Kind::kPlay);
    rig.render(0.5);

    const size_t toSilence = rig.left.size();
    rig.send(Kind::kSeek, 3 * kRate);
    rig.render(1.0);
    EXPECT_DOUBLE_EQ(rig.positions[toSilence / kBlock], 3.0 * kRate);
    EXPECT_GT(rig.positions.back(), 3.5 * kRate);
    const long silent = levelCrossing(rig.left, toSilence, -60.0, true);
    ASSERT_GE(silent, 0) << "the tone played on";
    // Nothing of the old place comes back once the new one is heard.
    EXPECT_EQ(levelCrossing(rig.left, static_cast<size_t>(silent), -60.0, false), -1);

    const size_t toTone = rig.left.size();
    rig.send(Kind::kSeek, kRate / 2);
    rig.render(1.0);
    // The tone at half scale is -9 dB; once back it stays, without a gap.
    const long back = levelCrossing(rig.left, toTone, -10.0, false);
    ASSERT_GE(back, 0) << "the tone did not come back";
    EXPECT_EQ(levelCrossing(rig.left, static_cast<size_t>(back), -12.0, true), -1);
}

// A change of pitch retunes the sounding stretcher, then crossfades to a second one started at
// the new pitch where the sound will be: the tone goes an octave up and stays there, through
// both. How soon is a benchmark's figure.
TEST(VoicePitch, ChangeIsHeardAndHolds) {
    Rig rig(tone(440, 3.0));
    rig.voice().setRate(1);
    rig.send(Kind::kPlay);
    rig.render(0.5);
    const size_t changed = rig.left.size();
    rig.voice().setPitchCents(1200);
    rig.render(1.5);
    const long onset = rz::test::onsetOfFrequency(rig.left, kDeviceRate, changed, 880.0, 10.0,
                                                  kDeviceRate / 200, kDeviceRate / 1000);
    ASSERT_GE(onset, 0);
    // From 0.4 s on, when the second stretcher has long taken over (its crossfade may shift the
    // phase a little, which a frequency measured across it would count).
    const std::vector<float> after =
        slice(rig.left, static_cast<size_t>(onset) + 2 * kDeviceRate / 5, kDeviceRate / 2);
    // Over half a second a steady tone's frequency comes out within a fraction of a cent.
    EXPECT_NEAR(rz::test::centsBetween(880.0, rz::test::frequencyHz(after, kDeviceRate)), 0.0, 1.0);
    // The switch has neither a click nor a gap.
    const std::vector<float> around = slice(rig.left, changed, kDeviceRate / 2);
    EXPECT_LT(rz::test::largestStep(around).ratio(), 3.0);
    EXPECT_LT(rz::test::longestQuietRun(around, 0.05f), static_cast<size_t>(kDeviceRate / 220));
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
    const auto untilAtBound = [](Rig& rig) {
        // Blocks at real time until the end is reached; 5 s is ample for 0.5 s of sound.
        for (int i = 0; i < 100 && !rig.voice().snapshot().atBound; ++i) {
            rig.render(0.05);
        }
        return rig.voice().snapshot();
    };
    Rig forward(tone(440, 0.5));
    forward.voice().setRate(2);
    forward.send(Kind::kPlay);
    const Voice::Snapshot end = untilAtBound(forward);
    EXPECT_TRUE(end.atBound);
    EXPECT_DOUBLE_EQ(end.position, kRate / 2);
    EXPECT_EQ(end.velocity, 0.0);

    Rig backward(tone(440, 0.5));
    backward.send(Kind::kSeek, kRate / 4);
    backward.voice().setRate(-1);
    backward.send(Kind::kPlay);
    const Voice::Snapshot start = untilAtBound(backward);
    EXPECT_TRUE(start.atBound);
    EXPECT_DOUBLE_EQ(start.position, 0.0);
}

}  // namespace
