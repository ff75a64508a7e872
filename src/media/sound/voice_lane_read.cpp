// Reading a lane: where its cursor is in the store, the loop seams it crosses, the stretcher it
// feeds and what comes out of it, and which frame of the store is heard.
//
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

constexpr int kBackwardStep = 64;   // backward reads go down in steps this long, so that a
                                    // chunk that is not resident stops them close to it
constexpr int kFeedStep = 512;      // input offered when the stretcher asks for none
constexpr int kMaxFeedRounds = 32;  // a bound on the work of one block, whatever happens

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

}  // namespace

bool Voice::cursorAtBound(int64_t position, int direction, const Bounds& bounds) {
    if (bounds.looping) {
        return false;
    }
    return direction > 0 ? bounds.hiIsFinal && position >= bounds.hi : position <= bounds.lo;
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

}  // namespace rz::media
