// Real-time code: the device callback and the mix run on the audio thread (SDL's, the sound
// server's stream thread, or our clock thread when there is no device). No allocation, no lock, no
// I/O, no logging, no waiting.

#include <algorithm>
#include <chrono>
#include <cstring>

#include "media/sound/audio_output.h"
#include "media/sound/voice.h"

namespace rz::media {

namespace {
constexpr int kIdleQuarters = 4;  // the output stops after a quarter of a second of idleness
}  // namespace

bool AudioOutput::enter(std::atomic<uint64_t>& epoch, bool asClock) {
    // Sequentially consistent on purpose: against the owner switch (store the owner, then read
    // the other renderer's epoch), either the switch sees this block or this block sees it.
    epoch.fetch_add(1);
    if (clockOwns_.load() != asClock) {
        epoch.fetch_add(1);
        return false;
    }
    return true;
}

void AudioOutput::mix(float* out, int frames, int64_t audibleAtNs) {
    const int rate = sampleRate_.load(std::memory_order_relaxed);
    // Read before the voices take their commands: a command sent before a start is taken in
    // this block, so an idle stretch noted under this serial is really idle.
    const uint64_t serial = startSerial_.load();
    bool idle = true;
    std::fill(out, out + 2 * frames, 0.0f);
    float* voiceOut = voiceBuffer_.data();
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, Voice::kMaxBlock);
        RenderContext context;
        context.deviceRate = rate;
        context.audibleAtNs = audibleAtNs + static_cast<int64_t>(done) * 1'000'000'000 / rate;
        float* block = out + 2 * done;
        for (std::atomic<Voice*>& slot : slots_) {
            Voice* voice = slot.load(std::memory_order_acquire);
            if (voice == nullptr) {
                continue;
            }
            voice->render(voiceOut, n, context);
            idle = idle && voice->idle();
            for (int i = 0; i < 2 * n; ++i) {
                block[i] += voiceOut[i];
            }
        }
        done += n;
    }
    if (!idle) {
        idleFrames_ = 0;
        idleLong_.store(false);
        return;
    }
    if (idleFrames_ == 0) {
        idleSince_.store(serial);
    }
    idleFrames_ += frames;
    if (idleFrames_ >= rate / kIdleQuarters) {
        idleLong_.store(true);
    }
}

bool AudioOutput::renderForDevice(float* out, int frames, int64_t audibleAtNs) {
    deviceCalls_.fetch_add(1, std::memory_order_relaxed);
    if (!enter(deviceEpoch_, false)) {
        return false;
    }
    mix(out, frames, audibleAtNs);
    deviceEpoch_.fetch_add(1);
    return true;
}

void AudioOutput::deviceCallback(void* self, uint8_t* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int64_t audibleAt = now + output->latencyNs_.load(std::memory_order_relaxed);
    if (!output->renderForDevice(reinterpret_cast<float*>(stream),
                                 bytes / static_cast<int>(2 * sizeof(float)), audibleAt)) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
    }
}

bool AudioOutput::serverRender(void* self, float* out, int frames, int64_t audibleAtNs) {
    return static_cast<AudioOutput*>(self)->renderForDevice(out, frames, audibleAtNs);
}

}  // namespace rz::media
