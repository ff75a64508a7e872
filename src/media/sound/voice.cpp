#include "media/sound/voice.h"

#include <rubberband/RubberBandStretcher.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "media/source/pcm_store.h"

namespace rz::media {
namespace {

// The stretcher reports oddities from inside process(); by default it writes them to standard
// error, which must not happen on the audio thread. They are dropped instead.
struct SilentLogger : RubberBand::RubberBandStretcher::Logger {
    void log(const char*) override {}
    void log(const char*, double) override {}
    void log(const char*, double, double) override {}
};

constexpr int kSeamMilliseconds = 4;  // long enough not to click, short enough not to smear
// Enough silence through each stretcher, at its longest feed, to have every part of it run
// once: the first feed only fills its input, the second is analysed and synthesised. Each
// further round costs as much as playing it would (about 30 ms here), with the window waiting.
constexpr int kWarmUpRounds = 2;
// How long opening may wait for the decoder to get ahead of the first start: it decodes many
// times faster than real time, so this is only reached on a stalled or very slow source.
constexpr auto kFirstStartPatience = std::chrono::milliseconds(200);

}  // namespace

Voice::Voice(std::shared_ptr<PcmStore> store, int deviceRate, PrepareGate* gate)
    : store_(std::move(store)),
      sourceRate_(store_->sampleRate()),
      seamFrames_(std::min(kMaxFeed, sourceRate_ * kSeamMilliseconds / 1000)),
      tone_(deviceRate),
      isolation_(deviceRate),
      meter_(std::make_unique<LevelMeter>(deviceRate)),
      gate_(gate) {
    activeMeter_.store(meter_.get(), std::memory_order_release);
    using RB = RubberBand::RubberBandStretcher;
    const auto logger = std::make_shared<SilentLogger>();
    for (Lane& lane : lanes_) {
        // High consistency resamples after the stretch at every pitch: resampling before it
        // (the default above unity pitch) puts the sound out of step with the start delay the
        // stretcher reports, by up to 55 ms at an octave and more up, and the position being
        // heard is counted from that delay.
        lane.stretcher =
            std::make_unique<RB>(static_cast<size_t>(sourceRate_), kChannels, logger,
                                 RB::OptionProcessRealTime | RB::OptionEngineFiner |
                                     RB::OptionThreadingNever | RB::OptionPitchHighConsistency);
        // Sized here so that process() never grows its buffers on the audio thread.
        lane.stretcher->setMaxProcessSize(kMaxFeed);
    }
    audioScratch_.allocate();
    prepareScratch_.allocate();
    laneLeft_.assign(kMaxBlock, 0.0f);
    laneRight_.assign(kMaxBlock, 0.0f);
    mixLeft_.assign(kMaxBlock, 0.0f);
    mixRight_.assign(kMaxBlock, 0.0f);
    zeros_.assign(kMaxFeed, 0.0f);
    // A stretcher's first run is many times slower than later ones (its buffers are touched for
    // the first time, its tables filled): that happens here, in silence, and not on the audio
    // thread or while a change waits for the preparing thread.
    for (Lane& lane : lanes_) {
        RubberBand::RubberBandStretcher& s = *lane.stretcher;
        const float* zeros[kChannels] = {zeros_.data(), zeros_.data()};
        float* discard[kChannels] = {audioScratch_.discard.data(),
                                     audioScratch_.discard.data() + kMaxBlock};
        for (int round = 0; round < kWarmUpRounds; ++round) {
            s.process(zeros, kMaxFeed, false);
            while (s.available() > 0) {
                s.retrieve(discard,
                           std::min<size_t>(static_cast<size_t>(s.available()), kMaxBlock));
            }
        }
    }
    sem_init(&wake_, 0, 0);
    preparer_ = std::thread([this] { prepareLoop(); });
}

void Voice::Scratch::allocate() {
    feedLeft.assign(kMaxFeed, 0.0f);
    feedRight.assign(kMaxFeed, 0.0f);
    interleaved.assign(2 * kMaxFeed, 0.0f);
    fadingLeft.assign(kMaxFeed, 0.0f);
    fadingRight.assign(kMaxFeed, 0.0f);
    discard.assign(kMaxBlock * kChannels, 0.0f);
}

Voice::~Voice() {
    quit_.store(true);
    sem_post(&wake_);
    preparer_.join();
    sem_destroy(&wake_);
}

void Voice::prepareFirstStart(int deviceRate) {
    // No other thread touches the voice yet: the output does not have it, and the preparing
    // thread only works on lanes handed to it.
    const float rate = rate_.load();
    const double speed = rate != 0 ? std::fabs(static_cast<double>(rate)) : 1.0;
    Start start;
    start.direction = rate < 0 ? -1 : 1;
    start.position = start.direction > 0 ? 0 : store_->lengthFrames();
    start.timeRatio = deviceRate / (sourceRate_ * speed);
    start.pitchScale = std::pow(2.0, pitchCents_.load() / 1200.0) * sourceRate_ / deviceRate;
    start.direct = start.timeRatio == 1.0 && start.pitchScale == 1.0;
    Lane& lane = lanes_[active_];
    lane.start = start;
    prime(lane, start);
    const auto deadline = std::chrono::steady_clock::now() + kFirstStartPatience;
    for (;;) {
        start.bounds = bounds();
        feed(lane, prepareScratch_, kMaxBlock, start.bounds);
        Scratch& s = prepareScratch_;
        // A direct lane reads as it plays: only its first block must be decoded.
        const bool ready = lane.direct
                               ? fetch(s, start.position, start.direction, kMaxBlock,
                                       s.feedLeft.data(), s.feedRight.data()) == kMaxBlock
                               : lane.skipOutput == 0 && lane.stretcher->available() >= kMaxBlock;
        if (ready || lane.flushing || store_->isFinished() ||
            std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the decoder is ahead soon
    }
    lastDirection_ = start.direction;
    seekPosition_ = start.position;
    primed_ = true;
    seekPending_ = false;
}

void Voice::prepareLoop() {
    pthread_setname_np(pthread_self(), "rz-prepare");
    for (;;) {
        while (sem_wait(&wake_) != 0) {
            // Interrupted by a signal: wait again.
        }
        if (quit_.load()) {
            return;
        }
        for (Lane& lane : lanes_) {
            if (lane.owner.load(std::memory_order_acquire) != kPreparing) {
                continue;
            }
            if (gate_ != nullptr) {
                gate_->pass();
                if (quit_.load()) {
                    return;
                }
            }
            prime(lane, lane.start);
            // Through the start delay and one block on: the audio thread only retrieves.
            feed(lane, prepareScratch_, kMaxBlock, lane.start.bounds);
            lane.owner.store(kReady, std::memory_order_release);
        }
    }
}

bool Voice::send(const Command& command) {
    return commands_.push(command);
}

void Voice::setRate(float rate) {
    // Another rate replaces one waiting for the wrap; the same again (as a play sets it) not.
    if (rate != rate_.load(std::memory_order_relaxed)) {
        wrapRate_.store(0, std::memory_order_relaxed);
    }
    rate_.store(rate, std::memory_order_relaxed);
}

void Voice::setPitchCents(float cents) {
    pitchCents_.store(cents, std::memory_order_relaxed);
}

void Voice::setVolume(float volume) {
    volume_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

void Voice::setBalance(float balance) {
    balance_.store(std::clamp(balance, -1.0f, 1.0f), std::memory_order_relaxed);
}

void Voice::setMuted(bool muted) {
    muted_.store(muted, std::memory_order_relaxed);
}

void Voice::setMetering(bool enabled) {
    metering_.store(enabled, std::memory_order_relaxed);
}

std::unique_ptr<LevelMeter> Voice::replaceMeter(std::unique_ptr<LevelMeter> meter) {
    meter->setBands(meter_->bands());
    activeMeter_.store(meter.get(), std::memory_order_release);
    std::swap(meter, meter_);
    return meter;
}

Voice::Snapshot Voice::snapshot() const {
    Snapshot s;
    for (;;) {
        const uint64_t before = sequence_.load(std::memory_order_acquire);
        s.position = publishedPosition_.load(std::memory_order_relaxed);
        s.velocity = publishedVelocity_.load(std::memory_order_relaxed);
        s.audibleAtNs = publishedAudibleAt_.load(std::memory_order_relaxed);
        s.blockSeconds = publishedBlockSeconds_.load(std::memory_order_relaxed);
        s.appliedSerial = publishedSerial_.load(std::memory_order_relaxed);
        s.atBound = publishedAtBound_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && sequence_.load(std::memory_order_relaxed) == before) {
            return s;
        }
    }
}

}  // namespace rz::media
