#include "media/peaks/peaks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/peaks/close_up.h"
#include "media/peaks/decoded_frames.h"

namespace rz::media {

namespace {

constexpr float kSampleSteps = 127.0F;  // a sample's byte: -127..127 stands for -1..1
constexpr float kRmsSteps = 255.0F;
// The closest zoom reads at most this many frames of sound per drawing (1 MB), which a
// 1600-pixel strip needs only below 160 frames per pixel.
constexpr int64_t kRawSpanFrames = int64_t{1} << 17;
constexpr int64_t kRawSlice = 4096;  // frames copied at a time, on the stack

int8_t sampleByte(float value) {
    return static_cast<int8_t>(std::lround(std::clamp(value, -1.0F, 1.0F) * kSampleSteps));
}

int64_t bucketFramesAt(int level) {
    int64_t frames = Peaks::kFinestFrames;
    for (int i = 0; i < level; ++i) {
        frames *= Peaks::kLevelFactor;
    }
    return frames;
}

// Folds `b` into column `c`; the RMS is summed as squares and taken at the end.
void fold(Peaks::Column& c, const Peaks::Bucket& b, int& n) {
    for (int ch = 0; ch < Peaks::kChannels; ++ch) {
        const float lo = static_cast<float>(b.min[ch]) / kSampleSteps;
        const float hi = static_cast<float>(b.max[ch]) / kSampleSteps;
        const float r = static_cast<float>(b.rms[ch]) / kRmsSteps;
        c.min[ch] = c.known ? std::min(c.min[ch], lo) : lo;
        c.max[ch] = c.known ? std::max(c.max[ch], hi) : hi;
        c.rms[ch] += r * r;
    }
    c.known = true;
    ++n;
}

void finishRms(Peaks::Column& c, int n) {
    for (float& r : c.rms) {
        r = n > 0 ? std::sqrt(r / static_cast<float>(n)) : 0.0F;
    }
}

}  // namespace

Peaks::Peaks(std::shared_ptr<const DecodedFrames> frames)
    : frames_(std::move(frames)), sampleRate_(frames_->sampleRate()) {
    // Room for the expected length at once, so that additions rarely move the buckets.
    const int64_t expected = frames_->lengthFrames();
    for (int level = 0; level < kLevels; ++level) {
        levels_[level].reserve(static_cast<size_t>(expected / bucketFramesAt(level) + 1));
    }
}

int64_t Peaks::lengthFrames() const {
    const int64_t exact = exactLength_.load(std::memory_order_acquire);
    return exact >= 0 ? exact : frames_->lengthFrames();
}

void Peaks::finish(int64_t lengthFrames) {
    exactLength_.store(lengthFrames, std::memory_order_release);
    builtFrames_.store(lengthFrames, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

int64_t Peaks::bytes() const {
    const std::lock_guard lock(mutex_);
    int64_t total = 0;
    for (const auto& level : levels_) {
        total += static_cast<int64_t>(level.capacity() * sizeof(Bucket));
    }
    return total;
}

Peaks::Bucket Peaks::measure(const float* interleaved, int64_t frames) {
    Bucket b;
    if (frames <= 0) {
        return b;
    }
    // Eight samples a step in vectors of four (left and right alternate in each), with lows,
    // highs and sums of their own per lane: one running sum per channel, waiting on itself at
    // every sample, took most of a pass's own time. Each channel's lanes are folded at the end.
    using Quad = float __attribute__((vector_size(16)));
    constexpr int64_t kStep = 8;
    const auto load = [](const float* at) {
        Quad q;
        std::memcpy(&q, at, sizeof q);
        return q;
    };
    const Quad first = {interleaved[0], interleaved[1], interleaved[0], interleaved[1]};
    std::array<Quad, 2> lo{first, first};
    std::array<Quad, 2> hi{first, first};
    std::array<Quad, 2> squares{};
    const int64_t samples = frames * kChannels;
    const int64_t whole = samples / kStep * kStep;
    for (int64_t i = 0; i < whole; i += kStep) {
        for (size_t h = 0; h < 2; ++h) {
            const Quad v = load(interleaved + i + 4 * static_cast<int64_t>(h));
            lo[h] = v < lo[h] ? v : lo[h];
            hi[h] = v > hi[h] ? v : hi[h];
            squares[h] += v * v;
        }
    }
    std::array<float, kChannels> low{};
    std::array<float, kChannels> high{};
    std::array<double, kChannels> sum{};
    for (int ch = 0; ch < kChannels; ++ch) {
        low[ch] = lo[0][ch];
        high[ch] = hi[0][ch];
        for (int k = ch; k < 4; k += kChannels) {
            for (size_t h = 0; h < 2; ++h) {
                low[ch] = std::min(low[ch], lo[h][k]);
                high[ch] = std::max(high[ch], hi[h][k]);
                sum[ch] += squares[h][k];
            }
        }
    }
    for (int64_t i = whole; i < samples; ++i) {
        const float v = interleaved[i];
        const auto ch = static_cast<size_t>(i % kChannels);
        low[ch] = std::min(low[ch], v);
        high[ch] = std::max(high[ch], v);
        sum[ch] += static_cast<double>(v) * v;
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        b.min[ch] = sampleByte(low[ch]);
        b.max[ch] = sampleByte(high[ch]);
        const double rms = std::sqrt(sum[ch] / static_cast<double>(frames));
        b.rms[ch] = static_cast<uint8_t>(
            std::lround(std::clamp(rms, 0.0, 1.0) * static_cast<double>(kRmsSteps)));
    }
    return b;
}

void Peaks::add(int64_t first, const Bucket* buckets, int64_t count) {
    {
        const std::lock_guard lock(mutex_);
        auto& finest = levels_[0];
        if (static_cast<int64_t>(finest.size()) < first + count) {
            finest.resize(static_cast<size_t>(first + count));
        }
        std::copy(buckets, buckets + count, finest.begin() + first);
        // Stretches are built side by side: the gap-free extent moves on when the one that
        // follows it gets its buckets, over whatever lies built beyond.
        while (builtBuckets_ < static_cast<int64_t>(finest.size()) &&
               finest[static_cast<size_t>(builtBuckets_)].known()) {
            ++builtBuckets_;
        }
        // Under the mutex, so that a pass's older extent never follows another's newer one;
        // the last bucket may be short: no further than the track.
        builtFrames_.store(std::min(builtBuckets_ * kFinestFrames, lengthFrames()),
                           std::memory_order_release);
        // Each coarser bucket over the new ones is made again from its children.
        int64_t lo = first;
        int64_t hi = first + count;
        for (int level = 1; level < kLevels; ++level) {
            const auto& children = levels_[level - 1];
            auto& parents = levels_[level];
            lo /= kLevelFactor;
            hi = (hi + kLevelFactor - 1) / kLevelFactor;
            if (static_cast<int64_t>(parents.size()) < hi) {
                parents.resize(static_cast<size_t>(hi));
            }
            for (int64_t p = lo; p < hi; ++p) {
                Column c;
                int n = 0;
                const int64_t end = std::min<int64_t>((p + 1) * kLevelFactor,
                                                      static_cast<int64_t>(children.size()));
                for (int64_t i = p * kLevelFactor; i < end; ++i) {
                    if (children[i].known()) {
                        fold(c, children[i], n);
                    }
                }
                Bucket parent;
                if (n > 0) {
                    finishRms(c, n);
                    for (int ch = 0; ch < kChannels; ++ch) {
                        parent.min[ch] = sampleByte(c.min[ch]);
                        parent.max[ch] = sampleByte(c.max[ch]);
                        parent.rms[ch] = static_cast<uint8_t>(std::lround(c.rms[ch] * kRmsSteps));
                    }
                }
                parents[p] = parent;
            }
        }
    }
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void Peaks::columns(double from, double framesPerColumn, Column* out, int count) const {
    std::fill(out, out + count, Column{});
    if (count <= 0 || framesPerColumn <= 0) {
        return;
    }
    if (framesPerColumn < static_cast<double>(kFinestFrames) &&
        rawColumns(from, framesPerColumn, out, count)) {
        return;
    }
    int level = 0;
    while (level + 1 < kLevels && bucketFramesAt(level + 1) <= framesPerColumn) {
        ++level;
    }
    const auto bucketFrames = static_cast<double>(bucketFramesAt(level));
    const std::lock_guard lock(mutex_);
    const auto& buckets = levels_[level];
    const auto size = static_cast<int64_t>(buckets.size());
    for (int i = 0; i < count; ++i) {
        const double f0 = from + framesPerColumn * i;
        const double f1 = f0 + framesPerColumn;
        auto b0 = static_cast<int64_t>(std::floor(f0 / bucketFrames));
        const auto b1 = std::max(b0 + 1, static_cast<int64_t>(std::ceil(f1 / bucketFrames)));
        b0 = std::max<int64_t>(b0, 0);
        int n = 0;
        for (int64_t b = b0; b < std::min(b1, size); ++b) {
            if (buckets[b].known()) {
                fold(out[i], buckets[b], n);
            }
        }
        finishRms(out[i], n);
    }
}

// The sound itself, for a view finer than the finest bucket. False (nothing drawn) when the
// span is too long to read on the caller's thread.
bool Peaks::rawColumns(double from, double framesPerColumn, Column* out, int count) const {
    const auto first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(from)));
    const auto last = static_cast<int64_t>(std::ceil(from + framesPerColumn * count)) + 1;
    if (last - first > kRawSpanFrames) {
        return false;
    }
    static_assert(kRawSpanFrames <= CloseUp::kHeldFrames);
    const std::shared_ptr<CloseUp> closeUp = closeUp_.lock();
    std::array<float, kRawSlice * kChannels> slice{};
    std::vector<int> counts(static_cast<size_t>(count), 0);
    for (int64_t at = first; at < last; at += kRawSlice) {
        const int64_t wanted = std::min(kRawSlice, last - at);
        int64_t got = frames_->copyAtHand(at, slice.data(), wanted);
        if (got < wanted && closeUp) {
            got += closeUp->copy(at + got, slice.data() + got * kChannels, wanted - got);
        }
        for (int64_t k = 0; k < got; ++k) {
            // Frame at+k stands for the moment [at+k, at+k+1): it lands in every column that
            // moment overlaps, so that a zoom past one frame a column still draws a line.
            const double f = static_cast<double>(at + k);
            const int c0 = std::max(0, static_cast<int>(std::floor((f - from) / framesPerColumn)));
            const int c1 = std::min(
                count - 1, static_cast<int>(std::ceil((f + 1 - from) / framesPerColumn)) - 1);
            for (int c = c0; c <= c1; ++c) {
                Column& col = out[c];
                for (int ch = 0; ch < kChannels; ++ch) {
                    const float v = slice[static_cast<size_t>(k * kChannels + ch)];
                    col.min[ch] = col.known ? std::min(col.min[ch], v) : v;
                    col.max[ch] = col.known ? std::max(col.max[ch], v) : v;
                    col.rms[ch] += v * v;
                }
                col.known = true;
                ++counts[static_cast<size_t>(c)];
            }
        }
        if (got < wanted) {
            // Not at hand from here: those columns stay unknown until the close-up holds them.
            if (closeUp) {
                closeUp->want(first, last - first);
            }
            break;
        }
    }
    for (int c = 0; c < count; ++c) {
        finishRms(out[c], counts[static_cast<size_t>(c)]);
    }
    return true;
}

}  // namespace rz::media
