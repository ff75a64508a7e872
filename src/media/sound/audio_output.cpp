#include "media/sound/audio_output.h"

#include <SDL2/SDL.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "base/system_log.h"
#include "media/common/sdl_audio.h"
#include "media/sound/pulse_stream.h"
#include "media/sound/voice.h"

namespace rz::media {
namespace {

constexpr int kPreferredRate = 48000;  // when the system does not say what its device runs at
// Frames per callback asked of the device: about 11 ms at 48 kHz, so that a seek or a change of
// pitch reaches the speakers well within 30 ms.
constexpr int kDeviceBlock = 512;
// A sound server reached through SDL (its PipeWire driver, when asked for by name) is asked
// for a latency of one block in all: a longer one rides out the stretcher's bursts.
constexpr int kServerBlock = 1024;
// The clock's step with no device. Nobody hears it, so it takes blocks of some 900 frames
// rather than 220: each stretcher call has a cost of its own, and smaller steps only add to it.
constexpr auto kClockTick = std::chrono::milliseconds(20);
// How often the clock thread looks at a device that calls back: a lost one is noticed after
// kMinStallNs, so this need not be often.
constexpr auto kSuperviseTick = std::chrono::milliseconds(50);
constexpr int64_t kMinStallNs = 250'000'000;  // no callback for this long: the device is gone
// A sound server may rightly ask for nothing for longer: a sink that sat idle has rendered up to
// two seconds of silence ahead, and takes a new stream's sound only once that has played. The
// clock taking over meanwhile would throw away the start. A server that went away is told at
// once by its connection.
constexpr int64_t kServerStallNs = 3'000'000'000;
constexpr int kMaxCatchUpMs = 200;  // after a pause of the clock thread, do not race ahead
// A sound server that did not answer holds up a start for its whole time-out: it is asked
// again only this long after.
constexpr int64_t kServerRetryNs = 10'000'000'000;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AudioOutput& AudioOutput::instance() {
    static AudioOutput output;
    return output;
}

AudioOutput::AudioOutput() {
    voiceBuffer_.assign(2 * Voice::kMaxBlock, 0.0f);
}

AudioOutput::~AudioOutput() {
    if (server_) {
        server_->close();
    }
    {
        std::lock_guard lock(clockMutex_);
        stopping_ = true;
    }
    clockWake_.notify_all();
    if (clock_.joinable()) {
        clock_.join();
    }
    std::lock_guard lock(deviceMutex_);
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    if (sdlReady_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioOutput::start(int preferredRate) {
    std::lock_guard lock(deviceMutex_);
    startSerial_.fetch_add(1);
    idleLong_.store(false);
    if (way_ == Way::kUndecided) {
        way_ = PulseStream::wanted() ? Way::kServer : Way::kSdl;
        if (way_ == Way::kServer && !startServer(preferredRate)) {
            way_ = Way::kSdl;  // no server here: SDL finds what else there is
        }
    } else if (way_ == Way::kServer) {
        startServer(preferredRate);
    }
    if (way_ == Way::kSdl) {
        startSdl(preferredRate);
    }
    stoppedDevice_ = false;
    if (!clock_.joinable()) {
        clock_ = std::thread(&AudioOutput::clockLoop, this);
    }
    {
        std::lock_guard clock(clockMutex_);
        started_.store(true, std::memory_order_release);
    }
    clockWake_.notify_all();
}

bool AudioOutput::startServer(int preferredRate) {
    if (!server_) {
        server_ = std::make_unique<PulseStream>(&AudioOutput::serverRender, this);
    }
    if (server_->isOpen() && server_->failed()) {
        // Gone since the last start; the clock has kept the time, and a server may be back.
        takeOverFromDevice();
        server_->close();
    }
    if (server_->isOpen()) {
        unheard_.store(false, std::memory_order_release);
        return true;
    }
    const int64_t now = nowNs();
    if (now < serverRetryNs_) {
        return true;  // it did not answer a moment ago: the clock plays on, silently
    }
    clockOwns_.store(true);
    const int rate = preferredRate > 0 ? preferredRate : kPreferredRate;
    std::string error;
    const PulseStream::Opened opened = server_->open(rate, &error);
    if (opened == PulseStream::Opened::kOpened) {
        if (!serverLogged_) {
            systemLog("audio output: playing through the sound server at " + server_->describe());
            serverLogged_ = true;
        }
        failureLogged_ = false;
        lossLogged_ = false;
        serverRetryNs_ = 0;
        sampleRate_.store(rate, std::memory_order_release);
        lastCalls_ = deviceCalls_.load();
        lastCallNs_ = now;
        unheard_.store(false, std::memory_order_release);
        // The clock must be out of its block before the stream renders.
        clockOwns_.store(false);
        waitUntilLeft(clockEpoch_);
        server_->resume();
        return true;
    }
    if (opened == PulseStream::Opened::kNoServer && !serverLogged_ && !failureLogged_) {
        return false;  // never there: not a failure, just another way out
    }
    if (!failureLogged_) {
        systemLog(std::string(opened == PulseStream::Opened::kNoAnswer
                                  ? "audio output: the sound server did not answer ("
                                  : "audio output: no sound server (") +
                  error + "); movies play silently");
        failureLogged_ = true;
    }
    if (opened == PulseStream::Opened::kNoAnswer) {
        serverRetryNs_ = now + kServerRetryNs;
    }
    if (!clock_.joinable()) {
        sampleRate_.store(rate, std::memory_order_release);
    }
    unheard_.store(true, std::memory_order_release);
    return true;
}

void AudioOutput::startSdl(int preferredRate) {
    if (!sdlReady_) {
        if (startSdlAudio()) {
            sdlReady_ = true;
        } else if (!failureLogged_) {
            systemLog(std::string("audio output: no sound system (") + SDL_GetError() +
                      "); movies play silently");
            failureLogged_ = true;
        }
    }
    // SDL's dummy driver plays nothing and keeps time only as well as each callback is quick
    // (it sleeps a block's length after each one); the clock keeps real time exactly.
    const char* driver = sdlReady_ ? SDL_GetCurrentAudioDriver() : nullptr;
    const bool dummy = driver != nullptr && std::string(driver) == "dummy";
    if (sdlReady_ && !dummy) {
        if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
            // Lost since the last start: the clock keeps time while the device is replaced.
            clockOwns_.store(true);
            waitUntilLeft(deviceEpoch_);
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        if (device_ == 0) {
            openDevice(preferredRate);
        } else if (stoppedDevice_) {
            lastCalls_ = deviceCalls_.load();
            lastCallNs_ = nowNs();
            SDL_PauseAudioDevice(device_, 0);
        }
    }
    if (device_ == 0 && !clock_.joinable()) {
        sampleRate_.store(systemRate(preferredRate), std::memory_order_release);
    }
    unheard_.store(!sdlReady_ || (!dummy && device_ == 0), std::memory_order_release);
}

void AudioOutput::discardQueued(const std::function<void()>& whileHeld) {
    std::lock_guard lock(deviceMutex_);
    if (server_ && server_->isOpen() && !clockOwns_.load()) {
        server_->discardQueued(whileHeld);
    } else {
        whileHeld();
    }
}

int AudioOutput::expectedRate(int preferredRate) {
    std::lock_guard lock(deviceMutex_);
    const bool serving = server_ && server_->isOpen();
    if (device_ != 0 || serving || started_.load(std::memory_order_relaxed)) {
        return sampleRate_.load(std::memory_order_relaxed);
    }
    return systemRate(preferredRate);
}

int AudioOutput::systemRate(int preferredRate) {
    if (preferredRate > 0) {
        // Asked for as it is: sound at the device's rate plays without being resampled. A
        // device that cannot take it gets another rate from SDL, which the output then uses.
        return preferredRate;
    }
    int rate = kPreferredRate;
    if (!sdlReady_) {
        return rate;
    }
    SDL_AudioSpec preferred{};
    char* name = nullptr;
    if (SDL_GetDefaultAudioInfo(&name, &preferred, 0) == 0 && preferred.freq > 0) {
        rate = preferred.freq;
    }
    SDL_free(name);
    return rate;
}

void AudioOutput::openDevice(int preferredRate) {
    const int rate = systemRate(preferredRate);

    const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = driver == "pulseaudio" || driver == "pipewire" ? kServerBlock : kDeviceBlock;
    want.callback = &AudioOutput::deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        if (!failureLogged_) {
            systemLog(std::string("audio output: cannot open a sound device (") + SDL_GetError() +
                      "); movies play silently");
            failureLogged_ = true;
        }
        clockOwns_.store(true);
        return;
    }
    device_ = device;
    failureLogged_ = false;
    lossLogged_ = false;
    deviceBlock_ = have.samples;
    sampleRate_.store(have.freq, std::memory_order_release);
    // The disk driver takes the block as it is handed over; a real device plays it over the
    // next period.
    const bool immediate = driver == "disk";
    latencyNs_.store(immediate ? 0 : int64_t{have.samples} * 1'000'000'000 / have.freq);
    lastCalls_ = deviceCalls_.load();
    lastCallNs_ = nowNs();
    // The clock must be out of its block before the device starts calling back.
    clockOwns_.store(false);
    waitUntilLeft(clockEpoch_);
    SDL_PauseAudioDevice(device_, 0);
}

bool AudioOutput::add(Voice* voice) {
    for (std::atomic<Voice*>& slot : slots_) {
        Voice* expected = nullptr;
        if (slot.compare_exchange_strong(expected, voice)) {
            return true;
        }
    }
    return false;
}

void AudioOutput::remove(Voice* voice) {
    for (std::atomic<Voice*>& slot : slots_) {
        Voice* expected = voice;
        slot.compare_exchange_strong(expected, nullptr);
    }
    synchronize();
}

void AudioOutput::synchronize() {
    waitUntilLeft(deviceEpoch_);
    waitUntilLeft(clockEpoch_);
}

void AudioOutput::waitUntilLeft(std::atomic<uint64_t>& epoch) {
    const uint64_t seen = epoch.load();
    if ((seen & 1) == 0) {
        return;
    }
    // A block takes a few milliseconds at most and never waits itself.
    while (epoch.load() == seen) {
        std::this_thread::yield();
    }
}

void AudioOutput::takeOverFromDevice() {
    clockOwns_.store(true);
    waitUntilLeft(deviceEpoch_);
}

void AudioOutput::superviseDevice(int64_t now) {
    const bool serving = server_ && server_->isOpen();
    if (device_ == 0 && !serving) {
        return;
    }
    const uint64_t calls = deviceCalls_.load(std::memory_order_relaxed);
    if (calls != lastCalls_) {
        lastCalls_ = calls;
        lastCallNs_ = now;
        if (clockOwns_.load()) {
            clockOwns_.store(false);  // calling back again: it keeps the time from now on
        }
    }
    const bool lost =
        serving ? server_->failed() : SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    if (lost && !lossLogged_) {
        systemLog(serving ? "audio output: the sound server went away; movies play on silently"
                          : "audio output: the sound device went away; movies play on silently");
        lossLogged_ = true;
        unheard_.store(true, std::memory_order_release);
    }
    if (lost && serving) {
        takeOverFromDevice();  // it will not call back; nor may it be closed from here
        return;
    }
    const int rate = std::max(1, sampleRate_.load(std::memory_order_relaxed));
    const int64_t stall =
        serving ? kServerStallNs
                : std::max(kMinStallNs, int64_t{4} * deviceBlock_ * 1'000'000'000 / rate);
    if (!clockOwns_.load() && now - lastCallNs_ > stall) {
        takeOverFromDevice();
    }
}

void AudioOutput::stopWhenIdle() {
    if (!started_.load() || !idleLong_.load() || idleSince_.load() != startSerial_.load()) {
        return;
    }
    started_.store(false, std::memory_order_release);
    if (server_ && server_->isOpen()) {
        // A stream that stays open has the server wake for it; it opens again in milliseconds.
        takeOverFromDevice();
        server_->close();
        return;
    }
    if (device_ == 0) {
        return;  // the clock: it just stops pulling
    }
    const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    if (driver == "disk") {
        // The disk driver's file would start again empty if the device were opened again;
        // paused, it keeps its place.
        SDL_PauseAudioDevice(device_, 1);
        stoppedDevice_ = true;
        return;
    }
    // A paused SDL device still writes silence a block at a time; a closed one costs nothing.
    // Opening it again takes a few milliseconds.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    clockOwns_.store(true);
}

void AudioOutput::clockLoop() {
    pthread_setname_np(pthread_self(), "rz-output");
    std::vector<float> discard(2 * Voice::kMaxBlock, 0.0f);
    int64_t last = nowNs();
    double owed = 0;
    std::unique_lock lock(clockMutex_);
    while (!stopping_) {
        if (!started_.load()) {
            // Nothing plays: no wake-up at all until a start.
            clockWake_.wait(lock, [this] { return stopping_ || started_.load(); });
            last = nowNs();
            owed = 0;
        } else {
            clockWake_.wait_for(lock, clockOwns_.load() ? kClockTick : kSuperviseTick);
        }
        if (stopping_) {
            break;
        }
        lock.unlock();
        const int64_t now = nowNs();
        {
            std::lock_guard device(deviceMutex_);
            stopWhenIdle();
            if (started_.load()) {
                superviseDevice(now);
            }
        }
        const int rate = sampleRate_.load(std::memory_order_relaxed);
        if (clockOwns_.load() && started_.load()) {
            owed += static_cast<double>(now - last) * rate / 1e9;
            owed = std::min(owed, static_cast<double>(rate) * kMaxCatchUpMs / 1000);
            auto frames = static_cast<int>(owed);
            owed -= frames;
            int64_t at = now - static_cast<int64_t>(frames) * 1'000'000'000 / rate;
            while (frames > 0) {
                const int n = std::min(frames, Voice::kMaxBlock);
                if (enter(clockEpoch_, true)) {
                    mix(discard.data(), n, at);
                    clockEpoch_.fetch_add(1);
                }
                frames -= n;
                at += static_cast<int64_t>(n) * 1'000'000'000 / rate;
            }
        } else {
            owed = 0;
        }
        last = now;
        lock.lock();
    }
}

}  // namespace rz::media
