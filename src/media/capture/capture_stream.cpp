#include "media/capture/capture_stream.h"

#include "media/common/sdl_audio.h"

namespace rz::media {

namespace {

// Room for 8 s of sound: the writer empties the ring every few tens of milliseconds, but an
// fsync on a slow or busy disk can stall it for seconds.
constexpr size_t kRingFrames = 8 * CaptureStream::kSampleRate;
// 1024 frames (21 ms at 48 kHz) a callback: short enough for a prompt start and stop, long
// enough that the sound server does not overrun when the machine is busy.
constexpr Uint16 kCallbackFrames = 1024;

}  // namespace

CaptureStream::CaptureStream() : ring_(kRingFrames, kChannels) {}

CaptureStream::~CaptureStream() {
    close();
}

bool CaptureStream::open(std::string* error) {
    if (device_ != 0) {
        return true;
    }
    // SDL counts each InitSubSystem against its QuitSubSystem, so the playback output and this
    // device may start and stop the audio subsystem in either order.
    if (!startSdlAudio()) {
        if (error) {
            *error = std::string("No sound system to record from: ") + SDL_GetError();
        }
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = &CaptureStream::onCaptured;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No name opens the default source, which under PipeWire or PulseAudio is the one the
    // desktop's sound settings chose. SDL converts to the format asked for (allowed changes 0).
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (device == 0) {
        if (error) {
            *error = std::string("Unable to open the default sound input: ") + SDL_GetError();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    std::lock_guard lock(deviceMutex_);
    device_ = device;
    paused_ = true;
    return true;
}

void CaptureStream::close() {
    std::lock_guard lock(deviceMutex_);
    if (device_ == 0) {
        return;
    }
    // Waits for a callback in progress to return, so the ring is ours again afterwards.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    paused_ = true;
}

void CaptureStream::setPaused(bool paused) {
    if (device_ == 0) {
        return;
    }
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    paused_ = paused;
}

bool CaptureStream::isDelivering() const {
    return device_ != 0 && !paused_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
}

bool CaptureStream::isLost() const {
    std::lock_guard lock(deviceMutex_);
    // A lost device is marked stopped by SDL; a paused one is only waiting for the session.
    return device_ == 0 || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void CaptureStream::beginConsuming() {
    ring_.discard();
    consuming_.store(true, std::memory_order_release);
}

void CaptureStream::endConsuming() {
    consuming_.store(false, std::memory_order_release);
}

}  // namespace rz::media
