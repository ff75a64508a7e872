#include "media/source/pcm_store.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "media/common/spill_file.h"

namespace rz::media {

namespace {

// 32768 frames: 256 KiB of stereo float, about 0.74 s at 44.1 kHz. Large enough that the
// directory and the spill file's reads stay few, small enough that the prefetch window is many
// chunks.
constexpr int64_t kChunkFrames = int64_t{1} << 15;
constexpr int64_t kChunkSamples = kChunkFrames * PcmStore::kChannels;
constexpr int64_t kChunkBytes = kChunkSamples * int64_t{sizeof(float)};
// The directory is two-level so that readers never see it move: 4096 segments of 1024 chunks
// hold 2^37 frames, over five weeks at 44.1 kHz.
constexpr int64_t kSegmentChunks = 1024;
constexpr int64_t kMaxSegments = 4096;
// Whatever the budget: the chunk being decoded, the one being played and the one after it.
constexpr int64_t kMinResidentChunks = 3;
// The prefetch keeps this much playing time resident at the fastest rate (2.5x): ahead of the
// playhead in its direction, and a shorter stretch behind it so that a reversal is covered.
constexpr double kFastestRate = 2.5;
constexpr double kReadAheadSeconds = 4.0;
constexpr double kReadBehindSeconds = 1.5;
// How often the prefetch looks at the playhead: at 2.5x it moves 12.5 ms of source meanwhile,
// far less than the read-ahead.
constexpr auto kPrefetchPeriod = std::chrono::milliseconds(5);
constexpr int64_t kNotWanted = std::numeric_limits<int64_t>::max();

// One chunk's worth of sound in RAM. Buffers are owned by the store and live as long as it does,
// so a reader holding a pointer to one never touches freed memory; `pins` tells whoever reuses
// a buffer for another chunk that a reader is still copying from it.
struct Buffer {
    std::unique_ptr<float[]> samples;
    std::atomic<int> pins{0};
    int64_t chunk = -1;  // the chunk it holds or is being filled with; under the pool's mutex
};

struct ChunkSlot {
    std::atomic<Buffer*> resident{nullptr};
    std::atomic<bool> onDisk{false};  // in the spill file: its buffer may be taken away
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
          aheadChunks(chunksFor(kReadAheadSeconds, o.sampleRate)),
          behindChunks(chunksFor(kReadBehindSeconds, o.sampleRate)) {}

    const Options options;
    const int64_t capacity;  // buffers at most
    const int64_t aheadChunks;
    const int64_t behindChunks;
    std::atomic<int64_t> framesAvailable{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> complete{false};
    std::atomic<int64_t> playheadPosition{0};
    std::atomic<int> playheadDirection{0};
    std::atomic<int64_t> residentBytes{0};

    // Published with release once made; never freed before the store.
    std::array<std::atomic<Segment*>, kMaxSegments> segments{};
    std::vector<std::unique_ptr<Segment>> ownedSegments;  // decoder thread

    // Guards which chunk each buffer holds; taken by the decoder and the prefetch thread, never
    // by readers.
    std::mutex poolMutex;
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::vector<Buffer*> freeBuffers;

    // Decoder thread. The spill file exists once spilling starts and before the prefetch
    // thread does; it is not replaced after.
    bool spilling = false;
    bool writeFailed = false;
    std::unique_ptr<SpillFile> spill;

    std::thread prefetcher;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopPrefetch = false;  // under wakeMutex

    ChunkSlot* slot(int64_t chunk) const;
    ChunkSlot* makeSlot(int64_t chunk);
    std::vector<int64_t> wantedChunks() const;
    Buffer* takeBufferLocked(int64_t chunk, const std::vector<int64_t>& wanted, int64_t rank);
    void evictLocked(Buffer* buffer);
    Buffer* decoderBuffer(int64_t chunk);
    bool startSpilling(int64_t currentChunk);
    bool writeChunk(int64_t chunk);
    void prefetchLoop();
    bool prefetchPass();
    int64_t readChunk(int64_t position, float* out, int64_t frames) const;
    int64_t readSpilled(int64_t position, float* out, int64_t frames) const;
};

// Any thread; wait-free. The slot of `chunk`, or null when its segment does not exist yet.
ChunkSlot* PcmStore::Impl::slot(int64_t chunk) const {
    const int64_t segment = chunk / kSegmentChunks;
    if (segment < 0 || segment >= kMaxSegments) {
        return nullptr;
    }
    Segment* s = segments[static_cast<size_t>(segment)].load(std::memory_order_acquire);
    return s ? &s->chunks[static_cast<size_t>(chunk % kSegmentChunks)] : nullptr;
}

// Decoder thread. The slot of `chunk`, making its segment when needed; null past the end of the
// directory.
ChunkSlot* PcmStore::Impl::makeSlot(int64_t chunk) {
    const int64_t segment = chunk / kSegmentChunks;
    if (segment >= kMaxSegments) {
        return nullptr;
    }
    auto& entry = segments[static_cast<size_t>(segment)];
    if (!entry.load(std::memory_order_relaxed)) {
        ownedSegments.push_back(std::make_unique<Segment>());
        entry.store(ownedSegments.back().get(), std::memory_order_release);
    }
    return slot(chunk);
}

// Decoder or prefetch thread. The chunks to keep resident, the most needed first: the
// playhead's, then those ahead of it in its direction, interleaved with fewer behind it (both
// ways alike when it stands still). No more than fit beside the chunk being decoded.
std::vector<int64_t> PcmStore::Impl::wantedChunks() const {
    const int64_t available = framesAvailable.load(std::memory_order_acquire);
    if (available == 0) {
        return {};
    }
    const int64_t last = (available - 1) / kChunkFrames;
    const int64_t at =
        std::clamp(playheadPosition.load(std::memory_order_relaxed), int64_t{0}, available - 1) /
        kChunkFrames;
    const int direction = playheadDirection.load(std::memory_order_relaxed);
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
    std::vector<int64_t> wanted;
    for (const auto& [cost, chunk] : byCost) {
        if (chunk >= 0 && chunk <= last && static_cast<int64_t>(wanted.size()) < capacity - 1) {
            wanted.push_back(chunk);
        }
    }
    return wanted;
}

// Under poolMutex. A buffer for `chunk`: a free one, a new one within the budget, or the buffer
// of a resident chunk that is in the spill file and less wanted than `rank` (the place of
// `chunk` in `wanted`; kNotWanted for the decoder, which takes any). Null when there is none.
Buffer* PcmStore::Impl::takeBufferLocked(int64_t chunk, const std::vector<int64_t>& wanted,
                                         int64_t rank) {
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
        std::pair<int64_t, int64_t> worst{-1, -1};  // (rank, distance from the playhead)
        for (const auto& candidate : buffers) {
            ChunkSlot* s = candidate->chunk >= 0 ? slot(candidate->chunk) : nullptr;
            if (!s || s->resident.load(std::memory_order_relaxed) != candidate.get() ||
                !s->onDisk.load(std::memory_order_acquire)) {
                continue;  // being filled, or not yet safe in the spill file
            }
            const auto found = std::find(wanted.begin(), wanted.end(), candidate->chunk);
            const std::pair<int64_t, int64_t> cost{
                found == wanted.end() ? kNotWanted : found - wanted.begin(),
                std::abs(candidate->chunk - at)};
            if (cost > worst) {
                worst = cost;
                buffer = candidate.get();
            }
        }
        if (!buffer || (rank != kNotWanted && worst.first <= rank)) {
            return nullptr;
        }
        evictLocked(buffer);
    }
    buffer->chunk = chunk;
    return buffer;
}

// Under poolMutex. Takes a buffer away from its chunk once no reader is copying from it.
void PcmStore::Impl::evictLocked(Buffer* buffer) {
    slot(buffer->chunk)->resident.store(nullptr, std::memory_order_seq_cst);
    // A reader pins for the length of one memcpy; it cannot be preempted for long.
    while (buffer->pins.load(std::memory_order_seq_cst) != 0) {
        std::this_thread::yield();
    }
    buffer->chunk = -1;
}

// Decoder thread. A buffer for the chunk about to be appended to; past the budget this starts
// spilling. Null when no buffer can be had (the spill file cannot be written).
Buffer* PcmStore::Impl::decoderBuffer(int64_t chunk) {
    const std::vector<int64_t> wanted = wantedChunks();
    {
        std::lock_guard lock(poolMutex);
        if (Buffer* buffer = takeBufferLocked(chunk, wanted, kNotWanted)) {
            return buffer;
        }
    }
    if (spilling || !startSpilling(chunk)) {
        return nullptr;
    }
    std::lock_guard lock(poolMutex);
    return takeBufferLocked(chunk, wanted, kNotWanted);
}

// Decoder thread. From now on every chunk goes to the spill file once complete; those decoded
// so far go now, and the prefetch thread starts.
bool PcmStore::Impl::startSpilling(int64_t currentChunk) {
    spill = SpillFile::create();
    if (!spill) {
        return false;
    }
    spilling = true;
    prefetcher = std::thread([this] { prefetchLoop(); });
    for (int64_t chunk = 0; chunk < currentChunk; ++chunk) {
        if (!writeChunk(chunk)) {
            return false;
        }
    }
    return true;
}

// Decoder thread. Writes a chunk that is complete (or the last) to the spill file; only then
// may its buffer be taken away.
bool PcmStore::Impl::writeChunk(int64_t chunk) {
    ChunkSlot* s = slot(chunk);
    if (s->onDisk.load(std::memory_order_relaxed)) {
        return true;
    }
    // Not yet in the spill file, so nobody else can take this buffer away.
    const Buffer* buffer = s->resident.load(std::memory_order_relaxed);
    const int64_t frames = std::min(
        kChunkFrames, framesAvailable.load(std::memory_order_relaxed) - chunk * kChunkFrames);
    if (!spill->write(chunk * kChunkBytes, buffer->samples.get(),
                      static_cast<size_t>(frames * kChannels) * sizeof(float))) {
        return false;
    }
    s->onDisk.store(true, std::memory_order_release);
    return true;
}

// The prefetch thread: brings wanted chunks back from the spill file until the store goes.
void PcmStore::Impl::prefetchLoop() {
    pthread_setname_np(pthread_self(), "rz-prefetch");
    std::unique_lock lock(wakeMutex);
    while (!stopPrefetch) {
        lock.unlock();
        const bool moved = prefetchPass();
        lock.lock();
        if (!moved) {
            wake.wait_for(lock, kPrefetchPeriod, [this] { return stopPrefetch; });
        }
    }
}

// Prefetch thread. One pass over the wanted chunks, most needed first; true when it stopped
// because the playhead moved to another chunk (the next pass should start at once).
bool PcmStore::Impl::prefetchPass() {
    const std::vector<int64_t> wanted = wantedChunks();
    const int64_t startedAt = playheadPosition.load(std::memory_order_relaxed) / kChunkFrames;
    for (size_t rank = 0; rank < wanted.size(); ++rank) {
        const int64_t chunk = wanted[rank];
        ChunkSlot* s = slot(chunk);
        if (!s || s->resident.load(std::memory_order_acquire) ||
            !s->onDisk.load(std::memory_order_acquire)) {
            continue;
        }
        Buffer* buffer = nullptr;
        {
            std::lock_guard lock(poolMutex);
            buffer = takeBufferLocked(chunk, wanted, static_cast<int64_t>(rank));
        }
        if (!buffer) {
            return false;  // all resident chunks are wanted more than this one
        }
        const int64_t frames = std::min(
            kChunkFrames, framesAvailable.load(std::memory_order_acquire) - chunk * kChunkFrames);
        if (spill->read(chunk * kChunkBytes, buffer->samples.get(),
                        static_cast<size_t>(frames * kChannels) * sizeof(float))) {
            s->resident.store(buffer, std::memory_order_seq_cst);
        } else {
            std::lock_guard lock(poolMutex);
            buffer->chunk = -1;
            freeBuffers.push_back(buffer);
        }
        if (playheadPosition.load(std::memory_order_relaxed) / kChunkFrames != startedAt) {
            return true;
        }
    }
    return false;
}

// Any thread; wait-free. Copies up to `frames` frames of one chunk starting at `position`; 0
// when the chunk is not resident.
int64_t PcmStore::Impl::readChunk(int64_t position, float* out, int64_t frames) const {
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
    const int64_t count = std::min(frames, kChunkFrames - offset);
    std::memcpy(out, buffer->samples.get() + offset * kChannels,
                static_cast<size_t>(count * kChannels) * sizeof(float));
    buffer->pins.fetch_sub(1, std::memory_order_release);
    return count;
}

PcmStore::PcmStore(const Options& options) : impl_(std::make_unique<Impl>(options)) {}

PcmStore::~PcmStore() {
    if (impl_->prefetcher.joinable()) {
        {
            std::lock_guard lock(impl_->wakeMutex);
            impl_->stopPrefetch = true;
        }
        impl_->wake.notify_one();
        impl_->prefetcher.join();
    }
}

bool PcmStore::append(const float* interleaved, int64_t frames) {
    Impl& d = *impl_;
    if (d.writeFailed) {
        return false;
    }
    int64_t written = d.framesAvailable.load(std::memory_order_relaxed);
    while (frames > 0) {
        const int64_t chunk = written / kChunkFrames;
        const int64_t offset = written % kChunkFrames;
        ChunkSlot* s = d.makeSlot(chunk);
        if (!s) {
            return false;
        }
        Buffer* buffer = s->resident.load(std::memory_order_relaxed);
        if (!buffer) {
            buffer = d.decoderBuffer(chunk);
            if (!buffer) {
                d.writeFailed = true;
                return false;
            }
            s->resident.store(buffer, std::memory_order_seq_cst);
        }
        const int64_t count = std::min(frames, kChunkFrames - offset);
        std::memcpy(buffer->samples.get() + offset * kChannels, interleaved,
                    static_cast<size_t>(count * kChannels) * sizeof(float));
        interleaved += count * kChannels;
        frames -= count;
        written += count;
        d.framesAvailable.store(written, std::memory_order_release);
        if (offset + count == kChunkFrames && d.spilling && !d.writeChunk(chunk)) {
            d.writeFailed = true;
            return false;
        }
    }
    return true;
}

void PcmStore::finish(bool complete) {
    Impl& d = *impl_;
    const int64_t available = d.framesAvailable.load(std::memory_order_relaxed);
    if (d.spilling && !d.writeFailed && available % kChunkFrames != 0) {
        // The last, partial chunk: in the spill file it too may make room for others. If it
        // cannot be written it simply stays resident.
        d.writeChunk(available / kChunkFrames);
    }
    d.complete.store(complete, std::memory_order_relaxed);
    d.finished.store(true, std::memory_order_release);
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
    const bool done = isFinished();
    const int64_t available = framesAvailable();
    return done ? available : std::max(available, impl_->options.expectedFrames);
}

int64_t PcmStore::read(int64_t position, float* out, int64_t frames) const {
    if (position < 0 || frames <= 0) {
        return 0;
    }
    const int64_t end = std::min(position + frames, framesAvailable());
    int64_t copied = 0;
    while (position + copied < end) {
        const int64_t got =
            impl_->readChunk(position + copied, out + copied * kChannels, end - position - copied);
        if (got == 0) {
            break;
        }
        copied += got;
    }
    return copied;
}

// Any thread but the audio thread. Copies up to `frames` frames of one chunk starting at
// `position` from the spill file; 0 when the chunk is not in it. A chunk is marked as on disk
// (release) only after the spill file exists and holds it.
int64_t PcmStore::Impl::readSpilled(int64_t position, float* out, int64_t frames) const {
    const int64_t chunk = position / kChunkFrames;
    const ChunkSlot* s = slot(chunk);
    if (!s || !s->onDisk.load(std::memory_order_acquire)) {
        return 0;
    }
    const int64_t offset = position % kChunkFrames;
    const int64_t count = std::min(frames, kChunkFrames - offset);
    const int64_t bytesIn = (offset * kChannels) * static_cast<int64_t>(sizeof(float));
    return spill->read(chunk * kChunkBytes + bytesIn, out,
                       static_cast<size_t>(count * kChannels) * sizeof(float))
               ? count
               : 0;
}

int64_t PcmStore::readDecoded(int64_t position, float* out, int64_t frames) const {
    if (position < 0 || frames <= 0) {
        return 0;
    }
    const int64_t end = std::min(position + frames, framesAvailable());
    int64_t copied = 0;
    while (position + copied < end) {
        const int64_t at = position + copied;
        int64_t got = impl_->readChunk(at, out + copied * kChannels, end - at);
        if (got == 0) {
            got = impl_->readSpilled(at, out + copied * kChannels, end - at);
        }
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

int64_t PcmStore::residentBytes() const {
    return impl_->residentBytes.load(std::memory_order_relaxed);
}

}  // namespace rz::media
