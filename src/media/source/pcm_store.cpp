#include "media/source/pcm_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace rz::media {

namespace {

// 32768 frames: 256 KiB of stereo float, about 0.74 s at 44.1 kHz. Large enough that the
// directory stays small, small enough that the lead is many chunks.
constexpr int64_t kChunkFrames = PcmStore::kChunkFrames;
constexpr int64_t kChunkSamples = kChunkFrames * PcmStore::kChannels;
constexpr int64_t kChunkBytes = kChunkSamples * int64_t{sizeof(float)};
// The directory is two-level so that readers never see it move: 4096 segments of 1024 chunks
// hold 2^37 frames, over five weeks at 44.1 kHz.
constexpr int64_t kSegmentChunks = 1024;
constexpr int64_t kMaxSegments = 4096;
// Whatever the budget: the chunk being decoded, the one being played and the one after it.
constexpr int64_t kMinResidentChunks = 3;
// The lead: this much playing time at the fastest rate (2.5x) ahead of the playhead in its
// direction, and a shorter stretch behind it so that a reversal is covered. The decoder looks
// at the playhead every few hundred milliseconds and decodes at a hundred times real time, so
// the lead never runs out.
constexpr double kFastestRate = 2.5;
constexpr double kLeadSeconds = 8.0;
constexpr double kBehindSeconds = 1.5;
constexpr int64_t kNotWanted = std::numeric_limits<int64_t>::max();

// One chunk's worth of sound in RAM. Buffers are owned by the store and live as long as it does,
// so a reader holding a pointer to one never touches freed memory; `pins` tells whoever reuses
// a buffer for another chunk that a reader is still copying from it.
struct Buffer {
    std::unique_ptr<float[]> samples;
    std::atomic<int> pins{0};
    int64_t chunk = -1;  // the chunk it holds; decoding thread only
};

struct ChunkSlot {
    std::atomic<Buffer*> resident{nullptr};
    std::atomic<int64_t> filled{0};  // frames from the chunk's start that are decoded
};

struct Segment {
    std::array<ChunkSlot, kSegmentChunks> chunks;
};

int64_t chunksFor(double seconds, int sampleRate) {
    return static_cast<int64_t>(std::ceil(seconds * kFastestRate * sampleRate / kChunkFrames));
}

}  // namespace

struct PcmStore::Impl {
    explicit Impl(const Options& o)
        : options(o),
          capacity(std::max(kMinResidentChunks, o.residentBudgetBytes / kChunkBytes)),
          aheadChunks(chunksFor(kLeadSeconds, o.sampleRate)),
          behindChunks(chunksFor(kBehindSeconds, o.sampleRate)) {}

    const Options options;
    const int64_t capacity;  // buffers at most
    const int64_t aheadChunks;
    const int64_t behindChunks;
    std::atomic<int64_t> framesAvailable{0};
    std::atomic<int64_t> endFrames{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> complete{false};
    std::atomic<int64_t> playheadPosition{0};
    std::atomic<int> playheadDirection{0};
    std::atomic<int64_t> keptStart{0};
    std::atomic<int64_t> keptEnd{0};
    std::atomic<int64_t> residentBytes{0};

    // Published with release once made; never freed before the store.
    std::array<std::atomic<Segment*>, kMaxSegments> segments{};

    // The decoding thread only, from here on.
    std::vector<std::unique_ptr<Segment>> ownedSegments;
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::vector<Buffer*> freeBuffers;
    int64_t writeEnd = 0;  // one past the frame written last
    // The wanted chunks, most wanted first, and what they were worked out for.
    mutable std::vector<int64_t> wanted;
    mutable std::array<int64_t, 5> wantedFor{-1, 0, 0, 0, 0};

    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    bool woken = false;  // under wakeMutex

    ChunkSlot* slot(int64_t chunk) const;
    ChunkSlot* makeSlot(int64_t chunk);
    int64_t lastWantedChunk() const;
    const std::vector<int64_t>& wantedChunks() const;
    int64_t rankOf(int64_t chunk) const;
    bool isDecoded(int64_t chunk) const;
    Buffer* takeBuffer(int64_t chunk);
    void evict(Buffer* buffer);
    int64_t readChunk(int64_t position, float* out, int64_t frames, int64_t end) const;
};

// Any thread; wait-free. The slot of `chunk`, or null when its segment does not exist yet.
ChunkSlot* PcmStore::Impl::slot(int64_t chunk) const {
    const int64_t segment = chunk / kSegmentChunks;
    if (chunk < 0 || segment >= kMaxSegments) {
        return nullptr;
    }
    Segment* s = segments[static_cast<size_t>(segment)].load(std::memory_order_acquire);
    return s ? &s->chunks[static_cast<size_t>(chunk % kSegmentChunks)] : nullptr;
}

// Decoding thread. The slot of `chunk`, making its segment when needed; null past the end of
// the directory.
ChunkSlot* PcmStore::Impl::makeSlot(int64_t chunk) {
    const int64_t segment = chunk / kSegmentChunks;
    if (chunk < 0 || segment >= kMaxSegments) {
        return nullptr;
    }
    auto& entry = segments[static_cast<size_t>(segment)];
    if (!entry.load(std::memory_order_relaxed)) {
        ownedSegments.push_back(std::make_unique<Segment>());
        entry.store(ownedSegments.back().get(), std::memory_order_release);
    }
    return slot(chunk);
}

// The last chunk worth asking for: the track's last once its end is known, else the last of
// the container's estimate or of what is decoded, whichever lies further.
int64_t PcmStore::Impl::lastWantedChunk() const {
    const int64_t length =
        finished.load(std::memory_order_acquire)
            ? endFrames.load(std::memory_order_relaxed)
            : std::max(options.expectedFrames, framesAvailable.load(std::memory_order_relaxed));
    return length > 0 ? (length - 1) / kChunkFrames : -1;
}

// Decoding thread. The chunks to hold, the most needed first: the playhead's, then those ahead
// of it in its direction interleaved with fewer behind it (both ways alike when it stands
// still), then the kept passage from its start. No more than fit beside the chunk being
// decoded.
const std::vector<int64_t>& PcmStore::Impl::wantedChunks() const {
    const int64_t last = lastWantedChunk();
    const int64_t at = std::clamp<int64_t>(playheadPosition.load(std::memory_order_relaxed), 0,
                                           std::max<int64_t>(0, last * kChunkFrames)) /
                       kChunkFrames;
    const int direction = playheadDirection.load(std::memory_order_relaxed);
    const int64_t keptFrom = keptStart.load(std::memory_order_relaxed);
    const int64_t keptTo = keptEnd.load(std::memory_order_relaxed);
    const std::array<int64_t, 5> key{at, direction, keptFrom, keptTo, last};
    if (key == wantedFor) {
        return wanted;
    }
    wantedFor = key;
    const int forward = direction < 0 ? -1 : 1;
    std::vector<std::pair<double, int64_t>> byCost{{0.0, at}};
    for (int64_t k = 1; k <= aheadChunks; ++k) {
        byCost.emplace_back(static_cast<double>(k), at + forward * k);
        if (direction == 0) {
            byCost.emplace_back(static_cast<double>(k), at - k);
        }
    }
    if (direction != 0) {
        // A chunk behind costs as much as one as many seconds of playing ahead.
        const double scale = static_cast<double>(aheadChunks) / static_cast<double>(behindChunks);
        for (int64_t k = 1; k <= behindChunks; ++k) {
            byCost.emplace_back(static_cast<double>(k) * scale, at - forward * k);
        }
    }
    std::stable_sort(byCost.begin(), byCost.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (keptTo > keptFrom) {
        for (int64_t chunk = keptFrom / kChunkFrames; chunk <= (keptTo - 1) / kChunkFrames;
             ++chunk) {
            byCost.emplace_back(0.0, chunk);
        }
    }
    wanted.clear();
    for (const auto& [cost, chunk] : byCost) {
        if (static_cast<int64_t>(wanted.size()) >= capacity - 1) {
            break;
        }
        if (chunk >= 0 && chunk <= last &&
            std::find(wanted.begin(), wanted.end(), chunk) == wanted.end()) {
            wanted.push_back(chunk);
        }
    }
    return wanted;
}

// Decoding thread. The place of `chunk` among the wanted, or kNotWanted.
int64_t PcmStore::Impl::rankOf(int64_t chunk) const {
    const std::vector<int64_t>& list = wantedChunks();
    const auto found = std::find(list.begin(), list.end(), chunk);
    return found == list.end() ? kNotWanted : found - list.begin();
}

// Decoding thread. Whether `chunk` holds all the frames it will ever hold.
bool PcmStore::Impl::isDecoded(int64_t chunk) const {
    const ChunkSlot* s = slot(chunk);
    if (!s || !s->resident.load(std::memory_order_relaxed)) {
        return false;
    }
    const int64_t filled = s->filled.load(std::memory_order_relaxed);
    return filled == kChunkFrames || (finished.load(std::memory_order_relaxed) &&
                                      chunk * kChunkFrames + filled >= endFrames.load());
}

// Decoding thread. A buffer for `chunk`: a free one, a new one within the budget, or that of
// the held chunk wanted least, if it is wanted less than `chunk`. Null when there is none.
Buffer* PcmStore::Impl::takeBuffer(int64_t chunk) {
    Buffer* buffer = nullptr;
    if (!freeBuffers.empty()) {
        buffer = freeBuffers.back();
        freeBuffers.pop_back();
    } else if (static_cast<int64_t>(buffers.size()) < capacity) {
        auto made = std::make_unique<Buffer>();
        made->samples = std::make_unique<float[]>(kChunkSamples);
        buffers.push_back(std::move(made));
        residentBytes.fetch_add(kChunkBytes, std::memory_order_relaxed);
        buffer = buffers.back().get();
    } else {
        const int64_t at = playheadPosition.load(std::memory_order_relaxed) / kChunkFrames;
        const int64_t rank = rankOf(chunk);
        std::pair<int64_t, int64_t> worst{-1, -1};  // (rank, distance from the playhead)
        for (const auto& candidate : buffers) {
            if (candidate->chunk == chunk) {
                continue;
            }
            const std::pair<int64_t, int64_t> cost{rankOf(candidate->chunk),
                                                   std::abs(candidate->chunk - at)};
            if (cost > worst) {
                worst = cost;
                buffer = candidate.get();
            }
        }
        // Among chunks nobody wants, the newest decoding goes before the older ones.
        if (!buffer || worst.first < rank || (worst.first == rank && rank != kNotWanted)) {
            return nullptr;
        }
        evict(buffer);
    }
    buffer->chunk = chunk;
    return buffer;
}

// Decoding thread. Takes a buffer away from its chunk once no reader is copying from it.
void PcmStore::Impl::evict(Buffer* buffer) {
    ChunkSlot* s = slot(buffer->chunk);
    s->resident.store(nullptr, std::memory_order_seq_cst);
    // A reader pins for the length of one memcpy; it cannot be preempted for long.
    while (buffer->pins.load(std::memory_order_seq_cst) != 0) {
        std::this_thread::yield();
    }
    s->filled.store(0, std::memory_order_relaxed);
    buffer->chunk = -1;
}

// Any thread; wait-free. Copies up to `frames` frames of one chunk starting at `position`, not
// past `end`; 0 when the chunk is not held or not decoded that far.
int64_t PcmStore::Impl::readChunk(int64_t position, float* out, int64_t frames, int64_t end) const {
    ChunkSlot* s = slot(position / kChunkFrames);
    if (!s) {
        return 0;
    }
    Buffer* buffer = s->resident.load(std::memory_order_seq_cst);
    if (!buffer) {
        return 0;
    }
    // Pin, then check that the buffer still belongs to this chunk: whoever takes a buffer away
    // clears the slot first and then waits for the pins to drop, so one of the two sees the
    // other (both sequentially consistent).
    buffer->pins.fetch_add(1, std::memory_order_seq_cst);
    if (s->resident.load(std::memory_order_seq_cst) != buffer) {
        buffer->pins.fetch_sub(1, std::memory_order_release);
        return 0;
    }
    const int64_t offset = position % kChunkFrames;
    const int64_t filled = s->filled.load(std::memory_order_acquire);
    const int64_t count =
        std::clamp<int64_t>(std::min({frames, filled - offset, end - position}), 0, kChunkFrames);
    if (count > 0) {
        std::memcpy(out, buffer->samples.get() + offset * kChannels,
                    static_cast<size_t>(count * kChannels) * sizeof(float));
    }
    buffer->pins.fetch_sub(1, std::memory_order_release);
    return count;
}

PcmStore::PcmStore(const Options& options) : impl_(std::make_unique<Impl>(options)) {}

PcmStore::~PcmStore() = default;

bool PcmStore::write(int64_t position, const float* interleaved, int64_t frames) {
    Impl& d = *impl_;
    if (position < 0) {
        return false;
    }
    while (frames > 0) {
        const int64_t chunk = position / kChunkFrames;
        const int64_t offset = position % kChunkFrames;
        ChunkSlot* s = d.makeSlot(chunk);
        if (!s) {
            return false;
        }
        Buffer* buffer = s->resident.load(std::memory_order_relaxed);
        if (!buffer) {
            buffer = d.takeBuffer(chunk);
            if (!buffer) {
                return false;
            }
            s->filled.store(0, std::memory_order_relaxed);
            s->resident.store(buffer, std::memory_order_seq_cst);
        }
        const int64_t filled = s->filled.load(std::memory_order_relaxed);
        if (offset > filled) {
            std::fill(buffer->samples.get() + filled * kChannels,
                      buffer->samples.get() + offset * kChannels, 0.0f);
        }
        const int64_t count = std::min(frames, kChunkFrames - offset);
        std::memcpy(buffer->samples.get() + offset * kChannels, interleaved,
                    static_cast<size_t>(count * kChannels) * sizeof(float));
        s->filled.store(std::max(filled, offset + count), std::memory_order_release);
        interleaved += count * kChannels;
        frames -= count;
        position += count;
        d.writeEnd = position;
        if (position > d.framesAvailable.load(std::memory_order_relaxed)) {
            d.framesAvailable.store(position, std::memory_order_release);
        }
    }
    return true;
}

bool PcmStore::append(const float* interleaved, int64_t frames) {
    return write(impl_->writeEnd, interleaved, frames);
}

void PcmStore::finish(int64_t endFrames, bool complete) {
    Impl& d = *impl_;
    if (d.finished.load(std::memory_order_relaxed) && d.complete.load(std::memory_order_relaxed)) {
        return;  // the real end is known already; a later stop does not change it
    }
    d.endFrames.store(std::max<int64_t>(0, endFrames), std::memory_order_relaxed);
    d.complete.store(complete, std::memory_order_relaxed);
    d.finished.store(true, std::memory_order_release);
}

void PcmStore::finish(bool complete) {
    finish(complete ? impl_->writeEnd : framesAvailable(), complete);
}

int64_t PcmStore::nextWanted() const {
    const Impl& d = *impl_;
    for (const int64_t chunk : d.wantedChunks()) {
        if (!d.isDecoded(chunk)) {
            return chunk * kChunkFrames;
        }
    }
    return -1;
}

void PcmStore::waitForWork(std::chrono::milliseconds timeout) {
    Impl& d = *impl_;
    std::unique_lock lock(d.wakeMutex);
    d.wakeCondition.wait_for(lock, timeout, [&] { return d.woken; });
    d.woken = false;
}

void PcmStore::wake() {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.wakeMutex);
        d.woken = true;
    }
    d.wakeCondition.notify_one();
}

int PcmStore::sampleRate() const {
    return impl_->options.sampleRate;
}

int64_t PcmStore::framesAvailable() const {
    return impl_->framesAvailable.load(std::memory_order_acquire);
}

bool PcmStore::isFinished() const {
    return impl_->finished.load(std::memory_order_acquire);
}

bool PcmStore::isComplete() const {
    return isFinished() && impl_->complete.load(std::memory_order_relaxed);
}

int64_t PcmStore::lengthFrames() const {
    if (isFinished()) {
        return impl_->endFrames.load(std::memory_order_relaxed);
    }
    return std::max(framesAvailable(), impl_->options.expectedFrames);
}

int64_t PcmStore::read(int64_t position, float* out, int64_t frames) const {
    if (position < 0 || frames <= 0) {
        return 0;
    }
    const int64_t end = std::min(position + frames, isFinished() ? lengthFrames() : INT64_MAX);
    int64_t copied = 0;
    while (position + copied < end) {
        const int64_t got = impl_->readChunk(position + copied, out + copied * kChannels,
                                             end - position - copied, end);
        if (got == 0) {
            break;
        }
        copied += got;
    }
    return copied;
}

void PcmStore::setPlayhead(int64_t position, int direction) {
    impl_->playheadPosition.store(position, std::memory_order_relaxed);
    impl_->playheadDirection.store(direction, std::memory_order_relaxed);
}

void PcmStore::setKept(int64_t start, int64_t end) {
    impl_->keptStart.store(start, std::memory_order_relaxed);
    impl_->keptEnd.store(end, std::memory_order_relaxed);
}

int64_t PcmStore::residentBytes() const {
    return impl_->residentBytes.load(std::memory_order_relaxed);
}

}  // namespace rz::media
