// Real-time code: everything in this file runs on the audio thread, inside the output's device
// callback (or its clock thread), or on the voice's preparing thread for a lane it was handed.
// No allocation, no lock, no I/O, no logging, no waiting. The stretcher is used only through the
// calls its header names safe in real-time mode after construction (process, available,
// retrieve, getSamplesRequired, getStartDelay, setTimeRatio, setPitchScale, and reset, which
// only clears buffers made when the stretcher was built).

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

#include "media/sound/voice.h"
#include "media/source/pcm_store.h"

namespace rz::media {
namespace {

constexpr int kFadeMilliseconds = 3;    // ramp at a start, a stop or a seek: no click
constexpr int kSwitchMilliseconds = 8;  // lane crossfade into a direct lane
constexpr int kBackwardStep = 64;       // backward reads go down in steps this long, so that a
                                        // chunk that is not resident stops them close to it
constexpr int kFeedStep = 512;          // input offered when the stretcher asks for none
constexpr int kMaxFeedRounds = 32;      // a bound on the work of one block, whatever happens
// A stretcher started in the middle of the sound swells in over its first few tens of
// milliseconds, and slowing down it wobbles meanwhile: at 0.5x a tone's steps come out up to
// three times the tone's own for some 15 ms, at 0.25x for some 45 ms (measured from 0.25x to
// 4x, an octave down to an octave up); as fast as the device or faster, it hardly does. The
// crossfade to one lasts the switch's length times the square of its time ratio above 1, so
// that it never clicks, and a change to normal speed or faster is still heard at once.
int onsetCrossfadeFrames(int switchFrames, double timeRatio) {
    const double slower = std::max(1.0, timeRatio);
    return static_cast<int>(switchFrames * slower * slower);
}
// Over how many old start delays of output a change in place moves the lag to the new one, when
// it makes the lag longer (a lower pitch) and shorter (a higher one); see retune().
constexpr double kLongerLagSpan = 1.5;
constexpr double kShorterLagSpan = 1.1;

int millisecondsToFrames(int milliseconds, int rate) {
    return std::max(1, rate * milliseconds / 1000);
}

// Where a loop seam starts (`start`) and where the incoming cursor begins (`incoming`), for a
// seam crossfade of `x` frames. Preferred is an exact loop period, from sound on either side of
// the range when the track has it; otherwise the period loses `x` frames.
struct SeamPlan {
    int64_t start;
    int64_t incoming;
};

SeamPlan planSeam(int direction, int64_t lo, int64_t hi, int64_t x, int64_t available) {
    if (direction > 0) {
        if (lo >= x) {
            return {hi - x, lo - x};
        }
        if (hi + x <= available) {
            return {hi, lo};
        }
        return {hi - x, lo};
    }
    if (hi + x <= available) {
        return {lo + x, hi + x};
    }
    if (lo >= x) {
        return {lo, hi};
    }
    return {lo + x, hi};
}

bool cursorAtBound(int64_t position, int direction, const auto& bounds) {
    if (bounds.looping) {
        return false;
    }
    return direction > 0 ? bounds.hiIsFinal && position >= bounds.hi : position <= bounds.lo;
}

void ramp(float* left, float* right, int frames, int length, bool up) {
    const int n = std::min(frames, length);
    for (int i = 0; i < n; ++i) {
        const float w = static_cast<float>(i + 1) / static_cast<float>(length + 1);
        const float g = up ? w : 1.0f - w;
        left[i] *= g;
        right[i] *= g;
    }
}

}  // namespace

void Voice::takeCommands() {
    Command command;
    while (commands_.pop(&command)) {
        switch (command.kind) {
            case Command::Kind::kPlay:
                playing_ = true;
                break;
            case Command::Kind::kStop:
                playing_ = false;
                break;
            case Command::Kind::kSeek:
                seekPending_ = true;
                seekPosition_ = std::clamp<int64_t>(command.position, 0, store_->lengthFrames());
                break;
            case Command::Kind::kLoop:
                loop_.start = std::min(command.loopStart, command.loopEnd);
                loop_.end = std::max(command.loopStart, command.loopEnd);
                loop_.loops = command.loops;
                loop_.selectionOnly = command.selectionOnly;
                break;
        }
        appliedSerial_ = command.serial;
    }
}

Voice::Bounds Voice::bounds() const {
    Bounds b;
    b.available = store_->framesAvailable();
    const int64_t length = store_->lengthFrames();
    b.selectionOnly = loop_.selectionOnly;
    if (loop_.selectionOnly) {
        b.lo = std::clamp<int64_t>(loop_.start, 0, length);
        b.hi = std::clamp<int64_t>(loop_.end, b.lo, length);
        b.hiIsFinal = true;
    } else {
        b.lo = 0;
        b.hi = length;
        b.hiIsFinal = store_->isFinished();
    }
    b.looping = loop_.loops && b.hi > b.lo;
    return b;
}

void Voice::addRecord(Lane& lane, double stream, int64_t position) {
    lane.records[lane.recordCount % kRecords] = Record{stream, position};
    ++lane.recordCount;
}

double Voice::delayShift(const Lane& lane) {
    const double reached =
        std::clamp(static_cast<double>(lane.outFrames - lane.shiftFrom) / lane.shiftSpan, 0.0, 1.0);
    return lane.shiftSettled + lane.shiftPending * reached;
}

bool Voice::settled(const Lane& lane) {
    if (lane.recordCount == 0) {
        return true;
    }
    const Record& last = lane.records[(lane.recordCount - 1) % kRecords];
    return last.stream <= lane.outStream + delayShift(lane);
}

double Voice::heardPosition(const Lane& lane) {
    const double stream = std::clamp(lane.outStream + delayShift(lane), 0.0, lane.fedReal);
    const int kept = std::min(lane.recordCount, kRecords);
    const Record* found = nullptr;
    for (int back = 1; back <= kept; ++back) {
        const Record& r = lane.records[(lane.recordCount - back) % kRecords];
        found = &r;
        if (r.stream <= stream) {
            break;
        }
    }
    if (found == nullptr) {
        return 0;
    }
    return static_cast<double>(found->position) +
           lane.cursor.direction * std::max(0.0, stream - found->stream);
}

void Voice::prime(Lane& lane, const Start& start) {
    lane.direct = start.direct;
    lane.skipOutput = 0;
    if (!start.direct) {
        RubberBand::RubberBandStretcher& s = *lane.stretcher;
        s.reset();
        s.setTimeRatio(start.timeRatio);
        s.setPitchScale(start.pitchScale);
        // The start pad and the start delay together put the first real frame at the first
        // output frame, so that what comes out is where the position says.
        auto pad = static_cast<int64_t>(s.getPreferredStartPad());
        const float* zeros[kChannels] = {zeros_.data(), zeros_.data()};
        while (pad > 0) {
            const auto n = static_cast<size_t>(std::min<int64_t>(pad, kMaxFeed));
            s.process(zeros, n, false);
            pad -= static_cast<int64_t>(n);
        }
        lane.skipOutput = static_cast<int64_t>(s.getStartDelay());
    }
    lane.cursor = Cursor{};
    lane.cursor.position = start.position;
    lane.cursor.direction = start.direction;
    lane.timeRatio = start.timeRatio;
    lane.pitchScale = start.pitchScale;
    lane.fedReal = 0;
    lane.outStream = 0;
    lane.outFrames = 0;
    lane.shiftSettled = 0;
    lane.shiftPending = 0;
    lane.shiftFrom = 0;
    lane.shiftSpan = 1;
    lane.flushing = false;
    lane.drained = false;
    lane.retuned = false;
    lane.retimed = false;
    lane.recordCount = 0;
    addRecord(lane, 0, start.position);
}

int Voice::fetch(Scratch& scratch, int64_t position, int direction, int frames, float* left,
                 float* right) {
    float* buffer = scratch.interleaved.data();
    if (direction > 0) {
        const auto got = static_cast<int>(store_->read(position, buffer, frames));
        for (int i = 0; i < got; ++i) {
            left[i] = buffer[2 * i];
            right[i] = buffer[2 * i + 1];
        }
        return got;
    }
    int got = 0;
    while (got < frames) {
        const int step = std::min(kBackwardStep, frames - got);
        const int64_t from = position - got - step;
        if (from < 0 || store_->read(from, buffer, step) < step) {
            break;
        }
        for (int i = 0; i < step; ++i) {
            left[got + i] = buffer[2 * (step - 1 - i)];
            right[got + i] = buffer[2 * (step - 1 - i) + 1];
        }
        got += step;
    }
    return got;
}

Voice::ReadResult Voice::read(Lane& lane, Scratch& scratch, float* left, float* right, int frames,
                              const Bounds& b) {
    ReadResult result;
    Cursor& c = lane.cursor;
    const int d = c.direction;
    while (result.frames < frames) {
        float* l = left + result.frames;
        float* r = right + result.frames;
        const int want = frames - result.frames;
        const double stream = lane.fedReal + result.frames;
        if (c.seamLeft > 0) {
            const int m = std::min(want, c.seamLeft);
            if (fetch(scratch, c.fadingPosition, d, m, scratch.fadingLeft.data(),
                      scratch.fadingRight.data()) < m) {
                c.seamLeft = 0;  // the fading side is not there: a plain jump is all we can do
                continue;
            }
            if (fetch(scratch, c.position, d, m, l, r) < m) {
                break;  // the decoder has not got here yet
            }
            const float length = static_cast<float>(c.seamLength + 1);
            for (int i = 0; i < m; ++i) {
                const float w = static_cast<float>(c.seamLength - c.seamLeft + i + 1) / length;
                l[i] = l[i] * w + scratch.fadingLeft[i] * (1.0f - w);
                r[i] = r[i] * w + scratch.fadingRight[i] * (1.0f - w);
            }
            c.fadingPosition += d * m;
            c.position += d * m;
            c.seamLeft -= m;
            result.frames += m;
            continue;
        }
        if (d < 0 && b.hiIsFinal && c.position > b.hi) {
            c.position = b.hi;  // asked for past the end before the end was known
            addRecord(lane, stream, c.position);
            continue;
        }
        if ((b.looping || b.selectionOnly) && (c.position < b.lo || c.position > b.hi)) {
            c.position = d > 0 ? b.lo : b.hi;
            addRecord(lane, stream, c.position);
            continue;
        }
        int64_t limit = 0;
        if (b.looping) {
            const int64_t x = std::min<int64_t>(seamFrames_, (b.hi - b.lo) / 4);
            const SeamPlan plan = planSeam(d, b.lo, b.hi, x, b.available);
            if (d > 0 ? c.position >= plan.start : c.position <= plan.start) {
                if (result.frames > 0 && rateWaitsForWrap(lane, scratch)) {
                    break;  // the pass so far goes into the stretcher at its own speed
                }
                wrap(lane, scratch, stream);
                c.fadingPosition = c.position;
                c.position = plan.incoming;
                c.seamLength = static_cast<int>(x);
                c.seamLeft = c.seamLength;
                addRecord(lane, stream, plan.incoming);
                continue;
            }
            limit = d > 0 ? plan.start - c.position : c.position - plan.start;
        } else {
            limit = d > 0 ? b.hi - c.position : c.position - b.lo;
            if (limit <= 0) {
                result.atBound = cursorAtBound(c.position, d, b);
                break;  // at the end, or past what is decoded of a track still decoding
            }
        }
        const int m = static_cast<int>(std::min<int64_t>(want, limit));
        const int got = fetch(scratch, c.position, d, m, l, r);
        c.position += d * got;
        result.frames += got;
        if (got < m) {
            break;  // not decoded yet, or a chunk not resident: silence until it is
        }
    }
    return result;
}

void Voice::dropStartDelay(Lane& lane, Scratch& scratch) {
    RubberBand::RubberBandStretcher& s = *lane.stretcher;
    float* discard[kChannels] = {scratch.discard.data(), scratch.discard.data() + kMaxBlock};
    while (lane.skipOutput > 0) {
        const int available = s.available();
        if (available <= 0) {
            return;
        }
        const auto n = std::min<int64_t>({available, lane.skipOutput, kMaxBlock});
        s.retrieve(discard, static_cast<size_t>(n));
        lane.skipOutput -= n;
    }
}

void Voice::feed(Lane& lane, Scratch& scratch, int frames, const Bounds& b) {
    if (lane.direct) {
        return;  // it reads as it plays
    }
    RubberBand::RubberBandStretcher& s = *lane.stretcher;
    for (int round = 0; round < kMaxFeedRounds; ++round) {
        dropStartDelay(lane, scratch);
        if (lane.skipOutput == 0 && s.available() >= frames) {
            return;
        }
        int want = static_cast<int>(s.getSamplesRequired());
        want = std::min(want > 0 ? want : kFeedStep, kMaxFeed);
        if (!lane.flushing) {
            const ReadResult r =
                read(lane, scratch, scratch.feedLeft.data(), scratch.feedRight.data(), want, b);
            if (r.frames > 0) {
                const float* in[kChannels] = {scratch.feedLeft.data(), scratch.feedRight.data()};
                s.process(in, static_cast<size_t>(r.frames), false);
                lane.fedReal += r.frames;
                continue;
            }
            if (!r.atBound) {
                return;  // waiting for the decoder
            }
            lane.flushing = true;
        }
        // At the bound: silence pushes the last real frames out of the stretcher.
        const float* zeros[kChannels] = {zeros_.data(), zeros_.data()};
        s.process(zeros, static_cast<size_t>(want), false);
    }
    dropStartDelay(lane, scratch);
}

int Voice::pullDirect(Lane& lane, float* left, float* right, int frames, const Bounds& b) {
    int got = 0;
    if (!lane.drained) {
        const ReadResult r = read(lane, audioScratch_, left, right, frames, b);
        got = r.frames;
        lane.fedReal += got;
        lane.outStream = lane.fedReal;
        lane.outFrames += got;
        lane.flushing = lane.drained = r.atBound;  // nothing is held back: the end is heard now
    }
    std::fill(left + got, left + frames, 0.0f);
    std::fill(right + got, right + frames, 0.0f);
    return got;
}

int Voice::pull(Lane& lane, float* left, float* right, int frames, const Bounds& b) {
    if (lane.direct) {
        return pullDirect(lane, left, right, frames, b);
    }
    RubberBand::RubberBandStretcher& s = *lane.stretcher;
    int got = 0;
    if (!lane.drained) {
        feed(lane, audioScratch_, frames, b);
        if (lane.skipOutput == 0) {
            const int n = std::clamp(s.available(), 0, frames);
            float* out[kChannels] = {left, right};
            got = n > 0 ? static_cast<int>(s.retrieve(out, static_cast<size_t>(n))) : 0;
        }
        lane.outStream += got / lane.timeRatio;
        lane.outFrames += got;
        if (lane.flushing && lane.outStream >= lane.fedReal) {
            lane.drained = true;
        }
    }
    std::fill(left + got, left + frames, 0.0f);
    std::fill(right + got, right + frames, 0.0f);
    return got;
}

void Voice::mixLanes(float* left, float* right, int frames, const Bounds& b) {
    pull(lanes_[active_], left, right, frames, b);
    if (crossfadeLeft_ == 0) {
        return;
    }
    const int n = std::min(frames, crossfadeLeft_);
    pull(lanes_[1 - active_], laneLeft_.data(), laneRight_.data(), n, b);
    const float length = static_cast<float>(crossfadeLength_ + 1);
    for (int i = 0; i < n; ++i) {
        // Eased in: a freshly started stretcher's first output, which wobbles, weighs little.
        const float x = static_cast<float>(crossfadeLength_ - crossfadeLeft_ + i + 1) / length;
        const float w = x * x;
        left[i] = left[i] * w + laneLeft_[i] * (1.0f - w);
        right[i] = right[i] * w + laneRight_[i] * (1.0f - w);
    }
    crossfadeLeft_ -= n;
}

void Voice::requestLane(const Start& start, int crossfadeFrames) {
    Lane& lane = lanes_[1 - active_];
    lane.start = start;
    pendingCrossfade_ = crossfadeFrames;
    preparing_ = true;
    prepareTimed_ = false;
    requestedAtBlock_ = blocks_;
    lane.owner.store(kPreparing, std::memory_order_release);
    sem_post(&wake_);  // never blocks
}

void Voice::adoptReadyLane(const Block& k) {
    Lane& lane = lanes_[1 - active_];
    if (!preparing_ || lane.owner.load(std::memory_order_acquire) != kReady) {
        return;
    }
    if (!prepareTimed_) {
        prepareBlocks_ = blocks_ - requestedAtBlock_;  // what the next start is judged by
        prepareTimed_ = true;
    }
    const auto release = [&] {
        lane.owner.store(kAudio, std::memory_order_relaxed);
        preparing_ = false;
    };
    if (abandonPrepared_) {
        abandonPrepared_ = false;  // the active lane was started here meanwhile
        release();
        return;
    }
    Lane& current = lanes_[active_];
    const bool continuing = audible_ && primed_ && k.moving && !seekPending_ && !current.flushing &&
                            !current.drained && current.cursor.direction == lane.cursor.direction;
    if (continuing) {
        // The new lane was started where the sound was expected to be by now, but the preparing
        // thread may have been late or early. Frames of the store the new lane is behind the
        // sounding one, along their direction:
        const double behind =
            lane.cursor.direction * (heardPosition(current) - heardPosition(lane));
        const double block = k.frames / current.timeRatio;  // of the store, a block of it
        if (behind < -0.5 && behind > -kMaxAlignBlocks * block) {
            return;  // ahead: the sounding lane gets there in a block or two
        }
        const auto skip = std::llround(std::max(0.0, behind) * lane.timeRatio);
        const bool tooFar = behind < -0.5 || skip > kMaxAlignBlocks * kMaxBlock;
        if (tooFar) {
            // Too far off to catch up in one block: started again from here, or in the block
            // itself once the thread has missed too often (startLanes).
            ++alignAttempts_;
            release();
            return;
        }
        // Behind: what it would have played meanwhile is dropped, so that both lanes are at the
        // same frame when the crossfade starts and the position goes on without a jump.
        for (int64_t left = skip; left > 0;) {
            const int n = static_cast<int>(std::min<int64_t>(left, kMaxBlock));
            if (pull(lane, laneLeft_.data(), laneRight_.data(), n, k.bounds) < n) {
                break;  // the decoder is not there yet: what is there is as close as it gets
            }
            left -= n;
        }
    }
    release();
    alignAttempts_ = 0;
    if (audible_ && primed_) {
        crossfadeLeft_ = pendingCrossfade_;
        crossfadeLength_ = pendingCrossfade_;
    }
    active_ = 1 - active_;
    primed_ = true;
}

void Voice::finishBlock(float* out, int frames, const float* left, const float* right,
                        bool moving) {
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    tone_.process(out, frames);
    const float volume =
        muted_.load(std::memory_order_relaxed) ? 0.0f : volume_.load(std::memory_order_relaxed);
    const float balance = balance_.load(std::memory_order_relaxed);
    const float targetLeft = volume * (balance > 0 ? 1.0f - balance : 1.0f);
    const float targetRight = volume * (balance < 0 ? 1.0f + balance : 1.0f);
    // The gains glide across the block so that a moved slider does not click.
    const float stepLeft = (targetLeft - gainLeft_) / static_cast<float>(frames);
    const float stepRight = (targetRight - gainRight_) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        const float gl = gainLeft_ + stepLeft * static_cast<float>(i + 1);
        const float gr = gainRight_ + stepRight * static_cast<float>(i + 1);
        out[2 * i] *= gl;
        out[2 * i + 1] *= gr;
    }
    gainLeft_ = targetLeft;
    gainRight_ = targetRight;
    // The meters measure what is heard; a movie standing still has nothing to measure.
    if (moving && metering_.load(std::memory_order_relaxed)) {
        activeMeter_.load(std::memory_order_acquire)->process(out, frames);
    }
}

void Voice::publish(double position, double velocity, int64_t audibleAtNs, double blockSeconds,
                    bool atBound) {
    const uint64_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    publishedPosition_.store(position, std::memory_order_relaxed);
    publishedVelocity_.store(velocity, std::memory_order_relaxed);
    publishedAudibleAt_.store(audibleAtNs, std::memory_order_relaxed);
    publishedBlockSeconds_.store(blockSeconds, std::memory_order_relaxed);
    publishedSerial_.store(appliedSerial_, std::memory_order_relaxed);
    publishedAtBound_.store(atBound, std::memory_order_relaxed);
    sequence_.store(s + 2, std::memory_order_release);
}

void Voice::retune(Lane& lane, const Block& k) {
    const bool pitchOnly = audible_ && k.moving && primed_ && !seekPending_ && !lane.direct &&
                           lane.pitchScale != k.pitchScale && lane.timeRatio == k.timeRatio &&
                           lane.cursor.direction == k.direction && lane.skipOutput == 0 &&
                           !lane.flushing;
    if (!pitchOnly) {
        return;
    }
    // The sound already stretched comes out at the new pitch, played out a little faster or
    // slower until the output lags the input by the new start delay instead of the old: the
    // difference is counted into the position over about one and a half old delays of output
    // from the frames already made (measured at octave and fifth changes up and down, it has
    // then come out within a few milliseconds), until an exact lane replaces this one.
    RubberBand::RubberBandStretcher& s = *lane.stretcher;
    const auto oldDelay = static_cast<double>(s.getStartDelay());
    s.setPitchScale(k.pitchScale);
    const auto newDelay = static_cast<double>(s.getStartDelay());
    const double reached = delayShift(lane);
    const double unreached = lane.shiftSettled + lane.shiftPending - reached;
    lane.shiftSettled = reached;
    lane.shiftPending = unreached + (oldDelay - newDelay) / lane.timeRatio;
    lane.shiftFrom = lane.outFrames;
    const double span = newDelay > oldDelay ? kLongerLagSpan : kShorterLagSpan;
    lane.shiftSpan = std::max<int64_t>(1, std::llround(span * oldDelay));
    lane.pitchScale = k.pitchScale;
    lane.retuned = true;
}

void Voice::switchInBlock(const Start& start, const Block& k) {
    // The new lane is the one heard from now on: a seam its reader passes is counted as it is.
    active_ = 1 - active_;
    Lane& next = lanes_[active_];
    prime(next, start);
    feed(next, audioScratch_, k.frames, k.bounds);
}

void Voice::startLanes(const Block& k) {
    adoptReadyLane(k);
    Lane& current = lanes_[active_];
    retune(current, k);
    // A stretcher at unity that could give way to a direct lane waits until a lane started at
    // the heard place would not read a seam that it has read already.
    const bool directChanged =
        current.direct != k.direct && (current.direct || (settled(current) && !current.retimed));
    const bool changed =
        seekPending_ || !primed_ || current.timeRatio != k.timeRatio ||
        current.pitchScale != k.pitchScale || current.cursor.direction != k.direction ||
        current.retuned || directChanged ||
        (current.flushing && !cursorAtBound(current.cursor.position, k.direction, k.bounds));
    if (!changed) {
        alignAttempts_ = 0;  // nothing waits for a lane any more
    }
    if (crossfadeLeft_ != 0 || !changed) {
        return;
    }
    Start start;
    start.direction = k.direction;
    start.timeRatio = k.timeRatio;
    start.pitchScale = k.pitchScale;
    start.direct = k.direct;
    start.bounds = k.bounds;
    const double here = primed_ ? heardPosition(current) : 0.0;
    if (audible_ && k.moving) {
        if (preparing_) {
            return;  // the lane being prepared comes first
        }
        if (seekPending_) {
            // A seek gives the old place up: the new one is started here, at once, and
            // crossfaded in over a few milliseconds. A jump has no continuity to keep.
            start.position = seekPosition_;
            seekPending_ = false;
            switchInBlock(start, k);
            crossfadeLeft_ = k.fade;
            crossfadeLength_ = k.fade;
            return;
        }
        // Out of a direct lane in its direction, for a change of speed, of pitch or both: there
        // is no sounding stretcher to retune, and the change is heard at once, at the price of a
        // stretcher's start in this block, as a seek pays. Into a direct lane, which costs
        // nothing to start. Or the preparing thread has missed the sounding lane too often in a
        // row to keep the change waiting on it. Started here, where the sound is heard.
        const bool outOfDirect = current.direct && current.cursor.direction == k.direction;
        if (k.direct || outOfDirect || alignAttempts_ >= kMaxAligns) {
            alignAttempts_ = 0;
            start.position = std::llround(here);
            switchInBlock(start, k);
            const int fade = k.direct ? k.switchFrames : k.onsetFrames;
            crossfadeLeft_ = fade;
            crossfadeLength_ = fade;
            return;
        }
        // A change of speed, pitch or direction, or a retuned lane to replace by an exact one:
        // the lane plays on while the preparing thread starts the other one, so the sound never
        // breaks up. That one starts where the sounding lane, at its own speed, will be when it
        // is ready, judged by how many blocks the last start took; the hand-over makes up for
        // a thread that is later or sooner than that.
        const double ahead = current.cursor.direction *
                             static_cast<double>(prepareBlocks_ * k.frames) / current.timeRatio;
        start.position = std::clamp<int64_t>(std::llround(here + ahead), 0, store_->lengthFrames());
        requestLane(start, k.onsetFrames);
        return;
    }
    if (k.moving || (!audible_ && k.speed > 0)) {
        // Silent (starting, or stopped with a rate to start at): nothing of this voice can
        // break up, so the lane is started here, at once. A lane still being prepared is given
        // up when it comes back.
        abandonPrepared_ = preparing_;
        start.position = seekPending_ ? seekPosition_ : std::llround(here);
        Lane& lane = lanes_[active_];
        prime(lane, start);
        feed(lane, audioScratch_, k.frames, k.bounds);
        primed_ = true;
        seekPending_ = false;
    }
}

void Voice::render(float* out, int frames, const RenderContext& context) {
    frames = std::clamp(frames, 0, kMaxBlock);
    if (frames == 0) {
        return;
    }
    ++blocks_;
    takeCommands();
    const float rate = rate_.load(std::memory_order_relaxed);
    blockRate_ = rate;
    blockDeviceRate_ = context.deviceRate;
    const float cents = pitchCents_.load(std::memory_order_relaxed);
    if (rate != 0) {
        lastDirection_ = rate > 0 ? 1 : -1;
    }
    Block k;
    k.frames = frames;
    k.direction = lastDirection_;
    k.moving = playing_ && rate != 0;
    k.speed = std::fabs(static_cast<double>(rate));
    k.deviceRate = context.deviceRate;
    k.fade = millisecondsToFrames(kFadeMilliseconds, context.deviceRate);
    k.switchFrames = millisecondsToFrames(kSwitchMilliseconds, context.deviceRate);
    // Speed and the change of rate from the file to the device are one time ratio; the pitch
    // scale undoes what that change of rate would do to the pitch. Standing still, the ratios
    // are those the voice will move at when it starts again.
    k.timeRatio = k.deviceRate / (sourceRate_ * (k.speed > 0 ? k.speed : 1.0));
    k.onsetFrames = onsetCrossfadeFrames(k.switchFrames, k.timeRatio);
    k.pitchScale = std::pow(2.0, cents / 1200.0) * sourceRate_ / k.deviceRate;
    k.bounds = bounds();
    // Exactly 1 for 1x, 0 cents and a device at the file's rate. A rate waiting for the loop's
    // wrap is taken in place by a stretcher, and the count-in before each pass is planned where
    // the reader passes the seam, well before it is heard: a stretcher plays for both.
    const bool countsEveryPass = countInKind_.load(std::memory_order_relaxed) != 0 &&
                                 countInEveryPass_.load(std::memory_order_relaxed);
    const bool waitsForWrap =
        k.bounds.looping && (wrapRate_.load(std::memory_order_relaxed) != 0 || countsEveryPass);
    k.direct = k.timeRatio == 1.0 && k.pitchScale == 1.0 && !waitsForWrap;
    startLanes(k);

    const Bounds& b = k.bounds;
    const Lane& lane = lanes_[active_];
    const auto heard = [&] {
        const double p = seekPending_ ? static_cast<double>(seekPosition_)
                         : primed_    ? heardPosition(lane)
                                      : 0.0;
        // A seam's crossfade may start from just outside the range; what is heard belongs to it.
        return !seekPending_ && (b.looping || b.selectionOnly)
                   ? std::clamp(p, static_cast<double>(b.lo), static_cast<double>(b.hi))
                   : p;
    };
    double position = heard();
    // At the bound when the block starts: its first frame, which the position is of, is the end.
    const bool atBound = primed_ && !seekPending_ && crossfadeLeft_ == 0 && lane.drained;
    double velocity = 0;
    float* left = mixLeft_.data();
    float* right = mixRight_.data();
    if (k.moving && primed_) {
        if (!mixCounted(left, right, frames, k) && !audible_) {
            ramp(left, right, frames, k.fade, true);
        }
        audible_ = true;
        velocity = atBound || holdLeft_ > 0 ? 0.0 : k.direction * k.speed * sourceRate_;
        store_->setPlayhead(lane.cursor.position, k.direction);
    } else {
        int sounding = 0;
        if (audible_ && primed_) {
            sounding = std::min(frames, k.fade);
            mixLanes(left, right, sounding, b);
            ramp(left, right, sounding, k.fade, false);
            // Standing still from here on: where the fade ends is where the sound stopped.
            position = heard();
        }
        std::fill(left + sounding, left + frames, 0.0f);
        std::fill(right + sounding, right + frames, 0.0f);
        audible_ = false;
        cancelCountIn();
        // Silent now: a lane crossfaded out is not heard again, and the next change or seek
        // need not wait for the rest of its fade.
        crossfadeLeft_ = 0;
    }
    finishBlock(out, frames, left, right, k.moving);
    publish(position, velocity, context.audibleAtNs, frames / k.deviceRate, atBound);
}

}  // namespace rz::media
