// Real-time code: the capture device's callback, on SDL's audio thread. No allocation, no lock,
// no I/O, no logging, no waiting: it copies into the ring and counts what did not fit.

#include "media/capture/capture_stream.h"

namespace rz::media {

void SDLCALL CaptureStream::onCaptured(void* userData, Uint8* stream, int length) {
    auto* self = static_cast<CaptureStream*>(userData);
    if (!self->consuming_.load(std::memory_order_acquire) || length <= 0) {
        return;
    }
    const size_t frames = static_cast<size_t>(length) / (sizeof(float) * kChannels);
    const size_t kept = self->ring_.write(reinterpret_cast<const float*>(stream), frames);
    if (kept < frames) {
        self->dropped_.fetch_add(frames - kept, std::memory_order_acq_rel);
    }
}

}  // namespace rz::media
