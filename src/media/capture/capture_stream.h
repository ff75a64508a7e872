#pragma once

// The sound coming in from one SDL capture device: the device itself, opened on the desktop's
// default source, and the ring its callback fills for the recording writer. Private to the
// capture classes of this layer.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/capture/capture_ring.h"

namespace rz::media {

class CaptureStream {
public:
    static constexpr int kSampleRate = 48000;  // the rate desktop sound servers run at
    static constexpr int kChannels = 2;        // a mono source is spread to both by SDL

    CaptureStream();
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    // GUI thread. Opens the default capture device, paused. False with the reason in `error`
    // when SDL's audio cannot start or has no input to give.
    bool open(std::string* error);
    // GUI thread. Stops the callback and closes the device; the ring stays for a reader.
    void close();
    // GUI thread.
    bool isOpen() const { return device_ != 0; }

    // GUI thread. Lets the device deliver sound, or pauses it.
    void setPaused(bool paused);
    // GUI thread. Open and unpaused, and SDL has not reported the device gone.
    bool isDelivering() const;
    // Writer thread (takes a lock the GUI thread shares, never the audio thread's). Closed, or
    // SDL reports the device gone (unplugged, the sound server quit).
    bool isLost() const;

    // Writer thread; wait-free. From now on the callback keeps what it captures, starting from
    // an empty ring; `endConsuming` (any thread) makes it drop everything again.
    void beginConsuming();
    void endConsuming();
    // Writer thread; wait-free. Takes up to `frames` interleaved frames out of the ring.
    size_t read(float* out, size_t frames) { return ring_.read(out, frames); }
    // Any thread; wait-free. Frames the callback could not keep because the ring was full.
    uint64_t droppedFrames() const { return dropped_.load(std::memory_order_acquire); }

private:
    // Audio thread; wait-free: copies into the ring and counts what did not fit.
    static void SDLCALL onCaptured(void* userData, Uint8* stream, int length);

    // Guards device_ between the GUI thread (open, close) and the writer (isLost).
    mutable std::mutex deviceMutex_;
    CaptureRing ring_;
    std::atomic<bool> consuming_{false};
    std::atomic<uint64_t> dropped_{0};
    SDL_AudioDeviceID device_ = 0;
    bool paused_ = true;
    bool subsystemStarted_ = false;
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace rz::media
