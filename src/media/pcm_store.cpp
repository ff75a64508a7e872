#include "media/pcm_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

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

// One chunk's worth of sound in RAM. Buffers are owned by the store and live as long as it does,
// so a reader holding a pointer to one never touches freed memory; `pins` tells whoever reuses
// a buffer for another chunk that a reader is still copying from it.
struct Buffer {
    std::unique_ptr<float[]> samples;
    std::atomic<int> pins{0};
};

struct ChunkSlot {
    std::atomic<Buffer*> resident{nullptr};
};

struct Segment {
    std::array<ChunkSlot, kSegmentChunks> chunks;
};

}  // namespace

struct PcmStore::Impl {
    explicit Impl(const Options& o) : options(o) {}

    const Options options;
    std::atomic<int64_t> framesAvailable{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> complete{false};
    std::atomic<int64_t> playheadPosition{0};
    std::atomic<int> playheadDirection{0};
    std::atomic<int64_t> residentBytes{0};

    // Published with release once allocated; never freed before the store.
    std::array<std::atomic<Segment*>, kMaxSegments> segments{};
    std::vector<std::unique_ptr<Segment>> ownedSegments;  // decoder thread

    // Guards the buffers' ownership (which chunk holds which buffer); never taken by readers.
    std::mutex poolMutex;
    std::vector<std::unique_ptr<Buffer>> buffers;

    // Any thread; wait-free. The slot of `chunk`, or null when its segment does not exist yet.
    ChunkSlot* slot(int64_t chunk) const {
        const int64_t segment = chunk / kSegmentChunks;
        if (segment < 0 || segment >= kMaxSegments) {
            return nullptr;
        }
        Segment* s = segments[static_cast<size_t>(segment)].load(std::memory_order_acquire);
        return s ? &s->chunks[static_cast<size_t>(chunk % kSegmentChunks)] : nullptr;
    }

    // Decoder thread. The slot of `chunk`, making its segment when needed; null past the end of
    // the directory.
    ChunkSlot* makeSlot(int64_t chunk) {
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

    // Decoder thread. A buffer for a new chunk.
    Buffer* takeBuffer() {
        std::lock_guard lock(poolMutex);
        auto buffer = std::make_unique<Buffer>();
        buffer->samples = std::make_unique<float[]>(kChunkSamples);
        buffers.push_back(std::move(buffer));
        residentBytes.fetch_add(kChunkBytes, std::memory_order_relaxed);
        return buffers.back().get();
    }

    // Any thread; wait-free. Copies up to `frames` frames of one chunk starting at `position`;
    // 0 when the chunk is not resident.
    int64_t readChunk(int64_t position, float* out, int64_t frames) const {
        ChunkSlot* s = slot(position / kChunkFrames);
        if (!s) {
            return 0;
        }
        Buffer* buffer = s->resident.load(std::memory_order_seq_cst);
        if (!buffer) {
            return 0;
        }
        // Pin, then check that the buffer still belongs to this chunk: whoever takes a buffer
        // away clears the slot first and then waits for the pins to drop, so one of the two
        // sees the other (both sequentially consistent).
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
};

PcmStore::PcmStore(const Options& options) : impl_(std::make_unique<Impl>(options)) {}

PcmStore::~PcmStore() = default;

bool PcmStore::append(const float* interleaved, int64_t frames) {
    Impl& d = *impl_;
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
            buffer = d.takeBuffer();
            s->resident.store(buffer, std::memory_order_release);
        }
        const int64_t count = std::min(frames, kChunkFrames - offset);
        std::memcpy(buffer->samples.get() + offset * kChannels, interleaved,
                    static_cast<size_t>(count * kChannels) * sizeof(float));
        interleaved += count * kChannels;
        frames -= count;
        written += count;
        d.framesAvailable.store(written, std::memory_order_release);
    }
    return true;
}

void PcmStore::finish(bool complete) {
    impl_->complete.store(complete, std::memory_order_relaxed);
    impl_->finished.store(true, std::memory_order_release);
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

void PcmStore::setPlayhead(int64_t position, int direction) {
    impl_->playheadPosition.store(position, std::memory_order_relaxed);
    impl_->playheadDirection.store(direction, std::memory_order_relaxed);
}

int64_t PcmStore::residentBytes() const {
    return impl_->residentBytes.load(std::memory_order_relaxed);
}

}  // namespace rz::media
