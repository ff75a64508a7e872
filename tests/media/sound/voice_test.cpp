// The voice rendered block by block without a sound card: a store filled with a known signal,
// the render call driven as the output would drive it, and the sound it gives measured.

#include "media/sound/voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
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
// At the file's own rate, 1x and 0 cents play the store as it is, with no stretcher.
constexpr int kDirectRate = kRate;
constexpr int kBlock = 512;  // what the output hands a voice per callback
constexpr double kAmplitude = 0.5;

std::vector<float> tone(double hz, double seconds, int rate = kRate) {
    std::vector<float> mono(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < mono.size(); ++i) {
        mono[i] = static_cast<float>(kAmplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    }
    return mono;
}

// Holds the voice's preparing thread from when it is closed until it is opened again, as a
// machine too busy to run it would; or holds each of its passes in turn for a number of blocks
// of its own, as a machine whose load comes and goes would.
class HeldGate : public rz::media::PrepareGate {
public:
    void pass() override {
        std::unique_lock lock(mutex_);
        if (next_ < holds_.size()) {
            heldFor_ = holds_[next_++];
        }
        changed_.wait(lock, [this] { return open_ && heldFor_ <= 0; });
    }
    void setOpen(bool open) {
        {
            std::lock_guard lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }
    void holdEachPass(std::vector<int> blocks) {
        std::lock_guard lock(mutex_);
        holds_ = std::move(blocks);
        next_ = 0;
    }
    // A block was rendered: a pass held for a number of blocks comes one nearer its end.
    void blockRendered() {
        {
            std::lock_guard lock(mutex_);
            if (heldFor_ <= 0 || --heldFor_ > 0) {
                return;
            }
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    std::vector<int> holds_;
    size_t next_ = 0;
    int heldFor_ = 0;
};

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
        voice_ = std::make_unique<Voice>(store_, deviceRate, &gate_);
    }
    ~Rig() { gate_.setOpen(true); }  // the voice's preparing thread ends with it
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The preparing thread is held from now until `blocks` more blocks have been rendered.
    void holdPreparing(int blocks) {
        gate_.setOpen(false);
        heldBlocks_ = blocks;
    }
    // The preparing thread's next passes are held for these many blocks each, in turn.
    void holdEachPreparing(std::vector<int> blocks) { gate_.holdEachPass(std::move(blocks)); }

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
            if (heldBlocks_ > 0 && --heldBlocks_ == 0) {
                gate_.setOpen(true);
            }
            gate_.blockRendered();
            const Voice::Snapshot published = voice_->snapshot();
            positions.push_back(published.position);
            velocities.push_back(published.velocity);
            for (int i = 0; i < kBlock; ++i) {
                left.push_back(block[2 * i]);
                right.push_back(block[2 * i + 1]);
            }
        }
    }

    std::vector<float> left;
    std::vector<float> right;
    std::vector<double> positions;   // frames of the store, one per block
    std::vector<double> velocities;  // frames of the store a second, signed, one per block

private:
    int deviceRate_;
    HeldGate gate_;  // before the voice, which it outlives
    int heldBlocks_ = 0;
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

// The part heard taken out by a pan isolation that leaves the centre the rig plays, with a band
// around the tones: the sound then comes the transform's size late, which the position takes in.
rz::media::IsolationSettings isolatedSettings() {
    rz::media::IsolationSettings s;
    s.pan = rz::media::IsolationSettings::Pan::kRemove;
    s.panPosition = -1.0F;
    s.bandLowHz = 100.0F;
    s.bandHighHz = 6000.0F;
    return s;
}

// A loop whose length is not a whole number of periods puts a jump of phase at the seam; the
// crossfade must leave neither a step nor a gap there, forwards and backwards, at any rate.
struct SeamCase {
    float rate;
    float cents;
    int deviceRate = kDeviceRate;
    bool isolated = false;
};

class LoopSeam : public testing::TestWithParam<SeamCase> {};

TEST_P(LoopSeam, NeitherStepsNorGaps) {
    Rig rig(tone(440, 3.0), GetParam().deviceRate);
    if (GetParam().isolated) {
        rig.voice().isolation().setSettings(isolatedSettings());
    }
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
                                         SeamCase{-0.75f, 300}, SeamCase{1.0f, 0, kDirectRate},
                                         SeamCase{-1.0f, 0, kDirectRate},
                                         SeamCase{0.5f, 0, kDeviceRate, true},
                                         SeamCase{-1.0f, 0, kDirectRate, true}),
                         [](const testing::TestParamInfo<SeamCase>& c) {
                             return caseName(c.param.rate, c.param.cents) +
                                    (c.param.deviceRate == kDirectRate ? "_direct" : "") +
                                    (c.param.isolated ? "_isolated" : "");
                         });

// A change of speed or pitch hands the sound over from one lane to another with a crossfade:
// neither a click nor a gap, and the position goes on without a jump, whether the new
// stretcher comes on time (its onset is heard through the crossfade) or the preparing thread
// is late with it, once or pass after pass (so late that the lane is started again, then so
// early, then late again, until the audio thread starts it itself).
struct HandOverCase {
    float rate;
    float rateAfter;
    float centsAfter = 0;
    std::vector<int> heldBlocks = {};  // each pass of the preparing thread in turn
    int deviceRate = kDeviceRate;
};

class HandOver : public testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, NeitherClicksNorGaps) {
    const HandOverCase& c = GetParam();
    Rig rig(tone(440, 6.0), c.deviceRate);
    rig.voice().setRate(c.rate);
    rig.send(Kind::kPlay);
    rig.render(0.4);
    const size_t changed = rig.left.size();
    const double changedAt = rig.positions.back();
    rig.holdEachPreparing(c.heldBlocks);
    int heldInAll = 0;
    for (int blocks : c.heldBlocks) {
        heldInAll += blocks;
    }
    rig.voice().setRate(c.rateAfter);
    rig.voice().setPitchCents(c.centsAfter);
    rig.render(0.6 + double(heldInAll) * kBlock / c.deviceRate);
    // The preparing thread is a real one: on a busy machine it may come later than the gate
    // holds it. Until the voice moves at the new speed (bounded), then 0.3 s more to judge.
    const auto atNewSpeed = [&] {
        return std::fabs(rig.velocities.back() - c.rateAfter * double(kRate)) <
               0.01 * std::fabs(c.rateAfter) * kRate;
    };
    for (int tenths = 0; tenths < 100 && !atNewSpeed(); ++tenths) {
        rig.render(0.1);
    }
    ASSERT_TRUE(atNewSpeed()) << "the new speed is never taken";
    rig.render(0.3);

    const std::vector<float> sound =
        slice(rig.left, changed - size_t(c.deviceRate / 10), rig.left.size());
    const auto step = rz::test::largestStep(sound);
    EXPECT_LT(step.ratio(), 1.5) << "at frame " << step.at << " of " << sound.size();
    EXPECT_LT(rz::test::longestQuietRun(sound, 0.05f), static_cast<size_t>(c.deviceRate / 220));
    // The position goes on, never backwards, never by a jump (a change of pitch in place
    // plays what the stretcher holds out a little faster, for a moment).
    const double fastest = kBlock * double(kRate) / c.deviceRate * std::max(c.rate, c.rateAfter);
    for (size_t b = changed / kBlock; b + 1 < rig.positions.size(); ++b) {
        const double moved = rig.positions[b + 1] - rig.positions[b];
        EXPECT_GE(moved, 0.0) << "block " << b;
        EXPECT_LE(moved, 1.5 * fastest) << "block " << b;
    }
    EXPECT_GT(rig.positions.back(), changedAt);
    // And the change is made: the last 0.3 s at the new speed and pitch.
    const size_t tail = size_t(c.deviceRate) * 3 / 10 / kBlock;
    const double moved = rig.positions.back() - rig.positions[rig.positions.size() - 1 - tail];
    EXPECT_NEAR(moved / (tail * kBlock * double(kRate) / c.deviceRate), c.rateAfter, 0.01);
    const std::vector<float> last = slice(rig.left, rig.left.size() - tail * kBlock, tail * kBlock);
    EXPECT_NEAR(rz::test::centsBetween(440.0 * std::exp2(c.centsAfter / 1200.0),
                                       rz::test::frequencyHz(last, c.deviceRate)),
                0.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Lateness, HandOver,
    testing::Values(
        // Out of a direct lane: started in the block, whatever the preparing thread does.
        HandOverCase{1.0f, 0.5f, 0, {}, kDirectRate},
        HandOverCase{1.0f, 1.5f, 300, {20}, kDirectRate},
        HandOverCase{1.0f, 1.0f, 700, {}, kDirectRate},
        HandOverCase{1.0f, 1.0f, -1200, {}, kDirectRate},
        HandOverCase{1.0f, 2.0f, 0, {}, kDirectRate}, HandOverCase{1.0f, 0.25f, 0, {}, kDirectRate},
        // From a stretcher to one the preparing thread starts.
        HandOverCase{1.0f, 0.5f}, HandOverCase{1.0f, 2.0f, 0, {3}},
        HandOverCase{1.0f, 0.5f, 0, {12}}, HandOverCase{1.0f, 0.5f, 0, {43}},
        HandOverCase{1.0f, 0.5f, 0, {43, 0, 43, 0, 43}}, HandOverCase{0.75f, 1.5f, 0, {8, 30, 2}},
        HandOverCase{1.0f, 1.0f, 700, {43, 0, 43, 0, 43}}),
    [](const testing::TestParamInfo<HandOverCase>& param) {
        const HandOverCase& c = param.param;
        std::string name = caseName(c.rate, 0) + "_to_" + caseName(c.rateAfter, c.centsAfter);
        name += c.heldBlocks.empty() ? "_on_time" : "_held";
        for (int blocks : c.heldBlocks) {
            name += '_';
            name += std::to_string(blocks);
        }
        if (c.deviceRate == kDirectRate) {
            name += "_direct";
        }
        return name;
    });

// The published position must be the one being heard: a click in the source at a known place
// comes out in the block whose position says that place. In some cases the pitch or the speed
// changes just before the click: the pitch at once in the sounding stretcher, both in the one
// the preparing thread starts meanwhile. That thread may be late, or not done before the click
// at all; the position holds whichever stretcher plays the click, and across their crossfade.
constexpr double kLead = 0.015;  // seconds of the track: the pitch is heard changed at the click

struct PositionCase {
    float rate;
    float cents;
    float centsAtClick = cents;  // both taken `leadSeconds` of the track before the click
    float rateAtClick = rate;
    int heldBlocks = 0;          // the preparing thread is held that many blocks from the change
    double leadSeconds = kLead;  // of the track between the change and the click
    int deviceRate = kDeviceRate;
    bool isolated = false;
};

// The same case on a device at the file's rate, where 1x and 0 cents need no stretcher.
PositionCase direct(PositionCase c) {
    c.deviceRate = kDirectRate;
    return c;
}
// The same case with the part heard isolated.
PositionCase isolated(PositionCase c) {
    c.isolated = true;
    return c;
}

constexpr int kNeverBeforeTheClick = 1000;  // blocks: longer than any case renders

class HeardPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(HeardPosition, MatchesWhereTheSoundComesOut) {
    const PositionCase& c = GetParam();
    std::vector<float> source(2 * kRate, 0.0f);
    const int64_t click = 6 * kRate / 10;  // 0.6 s in, reached from 0 or from 1.2 s
    const int burst = kRate / 200;         // 5 ms of 2 kHz under a Hann window
    for (int i = 0; i < burst; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / burst);
        source[click - burst / 2 + i] =
            static_cast<float>(w * std::sin(2 * std::numbers::pi * 2000.0 * i / kRate));
    }
    Rig rig(source, c.deviceRate);
    if (c.isolated) {
        rig.voice().isolation().setSettings(isolatedSettings());
    }
    rig.send(Kind::kSeek, c.rate > 0 ? 0 : 2 * click);
    rig.voice().setRate(c.rate);
    rig.voice().setPitchCents(c.cents);
    rig.send(Kind::kPlay);
    const double untilChange = (0.6 - c.leadSeconds) / std::fabs(c.rate);
    rig.render(untilChange);
    if (c.heldBlocks > 0) {
        rig.holdPreparing(c.heldBlocks);
    }
    rig.voice().setPitchCents(c.centsAtClick);
    rig.voice().setRate(c.rateAtClick);
    const double slowest = std::min(std::fabs(c.rate), std::fabs(c.rateAtClick));
    rig.render(0.6 / slowest + 0.5 - untilChange);

    size_t loudest = 0;
    for (size_t i = 0; i < rig.left.size(); ++i) {
        if (std::fabs(rig.left[i]) > std::fabs(rig.left[loudest])) {
            loudest = i;
        }
    }
    ASSERT_GT(std::fabs(rig.left[loudest]), 0.1f) << "the click never came out";
    const size_t block = loudest / kBlock;
    // The published velocity is not kept per block: within a block the position moves at the
    // speed of whichever rate it plays at, and the block is short enough that the difference
    // stays well under the tolerance.
    const double heard =
        rig.positions[block] + rig.velocities[block] * (loudest % kBlock) / double(c.deviceRate);
    // Within 10 ms of listening, whichever way and however fast it plays: of the track that is
    // 10 ms up to normal speed and 10 ms times the speed above it (the stretcher's own timing
    // is that good at 2.5x with an octave down, not better).
    const double fastest = std::max(std::fabs(c.rate), std::fabs(c.rateAtClick));
    const double tolerance = 0.010 * kRate * std::max(1.0, double(fastest));
    EXPECT_NEAR(heard, double(click), tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, HeardPosition,
    testing::Values(
        PositionCase{1.0f, 0}, PositionCase{0.5f, 0}, PositionCase{2.5f, 0}, PositionCase{-1.0f, 0},
        PositionCase{1.0f, 700}, PositionCase{1.0f, 1200}, PositionCase{2.5f, -1200},
        PositionCase{-0.35f, -1200}, PositionCase{1.0f, 0, -1200}, PositionCase{1.0f, 0, 700},
        PositionCase{0.5f, 0, 1200}, PositionCase{-1.0f, 300, -900},
        // The preparing thread late by a few blocks, or not done before the click.
        PositionCase{1.0f, 0, 700, 1.0f, 2}, PositionCase{1.0f, 0, 700, 1.0f, kNeverBeforeTheClick},
        PositionCase{0.5f, 0, 1200, 0.5f, 4},
        PositionCase{0.5f, 0, 1200, 0.5f, kNeverBeforeTheClick},
        PositionCase{1.0f, 0, -1200, 1.0f, 3},
        PositionCase{1.0f, 0, -1200, 1.0f, kNeverBeforeTheClick},
        PositionCase{-1.0f, 300, -900, -1.0f, kNeverBeforeTheClick},
        // A change of speed, made by the prepared stretcher alone, on time, late or not at all.
        PositionCase{1.0f, 0, 0, 0.5f}, PositionCase{0.75f, -200, -200, 1.5f, 3},
        PositionCase{1.0f, 300, 300, 0.5f, kNeverBeforeTheClick},
        PositionCase{-1.0f, 0, 0, -2.0f, 2},
        // Earlier changes: the crossfade to the prepared stretcher comes near the click, or the
        // retuned one plays it long after its change.
        PositionCase{1.0f, 0, 0, 0.5f, 0, 0.03}, PositionCase{1.0f, 0, 0, 0.5f, 0, 0.045},
        PositionCase{1.0f, 0, 700, 1.0f, 0, 0.03}, PositionCase{1.0f, 0, 700, 1.0f, 0, 0.045},
        PositionCase{1.0f, 0, -1200, 1.0f, 0, 0.045},
        PositionCase{1.0f, 0, 700, 1.0f, kNeverBeforeTheClick, 0.06},
        PositionCase{-1.0f, 300, -900, -1.0f, kNeverBeforeTheClick, 0.09},
        // With nothing to stretch, either way; into that from a change of speed or of pitch,
        // and out of it by a change of pitch, of speed or of both (started at once, the
        // preparing thread held or not), or with the crossfade of either hand-over near the
        // click.
        direct({1.0f, 0}), direct({-1.0f, 0}), direct({0.5f, 0, 0, 1.0f}), direct({1.0f, 700, 0}),
        direct({-2.0f, -300, 0, -1.0f}), direct({1.0f, 0, 700}), direct({1.0f, 0, -1200}),
        direct({-1.0f, 0, 300}), direct({1.0f, 0, 0, 0.5f}), direct({1.0f, 0, 0, 2.5f, 3}),
        direct({-1.0f, 0, 0, -0.5f, kNeverBeforeTheClick}), direct({1.0f, 0, 0, 0.5f, 0, 0.03}),
        direct({1.0f, 0, 700, 1.0f, 0, 0.03}), direct({0.5f, 0, 0, 1.0f, 0, 0.02}),
        direct({1.0f, 1200, 0, 1.0f, 0, 0.03}), direct({1.0f, 0, 700, 0.5f}),
        direct({1.0f, 0, 0, 1.5f, 0, 0.03}), isolated({1.0f, 0}), isolated({-1.0f, 0}),
        isolated({0.5f, 0}), isolated({2.5f, 0}), isolated({1.0f, 0, 700}),
        isolated(direct({1.0f, 0})), isolated(direct({-1.0f, 0})),
        isolated(direct({1.0f, 0, 0, 0.5f}))),
    [](const testing::TestParamInfo<PositionCase>& param) {
        const PositionCase& c = param.param;
        std::string name = caseName(c.rate, c.cents);
        if (c.centsAtClick != c.cents || c.rateAtClick != c.rate) {
            name += "_to_" + caseName(c.rateAtClick, c.centsAtClick);
        }
        if (c.leadSeconds != kLead) {
            name += '_';  // appended piece by piece: GCC 12 warns falsely on "_" + text
            name += std::to_string(std::lround(c.leadSeconds * 1000));
            name += "_ms_before";
        }
        if (c.heldBlocks == kNeverBeforeTheClick) {
            name += "_preparing_never_done";
        } else if (c.heldBlocks > 0) {
            name += "_preparing_" + std::to_string(c.heldBlocks) + "_blocks_late";
        }
        if (c.deviceRate == kDirectRate) {
            name += "_direct";
        }
        if (c.isolated) {
            name += "_isolated";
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

// A start taken in the voice's very first block (a device that asks for its first block only
// once the play has come) plays the file as it is from the end of its start fade on: nothing
// else ramps over that block.
TEST(VoiceTransport, AStartInTheFirstBlockIsTheFileAsItIsAfterItsFade) {
    const std::vector<float> source = tone(440, 1.0);
    Rig rig(source, kDirectRate);
    rig.voice().setRate(1);
    rig.send(Kind::kPlay);
    rig.render(0.05);
    const size_t fade = kDirectRate * 3 / 1000;
    ASSERT_GT(rig.left.size(), fade + kBlock);
    for (size_t i = fade; i < fade + kBlock; ++i) {
        ASSERT_EQ(rig.left[i], source[i]) << "frame " << i;
    }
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
