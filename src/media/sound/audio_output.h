#pragma once

// The process-wide sound output, float stereo, opened when a movie first plays, at the rate of
// the sound it was opened for where the system takes that: a stream on the PulseAudio server (or
// PipeWire's PulseAudio layer) when one answers and SDL_AUDIODRIVER does not name another
// driver, else one SDL2 device. It mixes every registered voice, each block told when it is
// heard: from the server's own timing on a server, from the device's block through SDL. Without a
// device (none, or it failed to open, or it went away and stopped calling back) a clock thread of
// ours pulls the voices at real time and drops the sound, so movies play on silently with their
// clocks running; a device that is back is used at the next start. SDL's dummy driver, which plays
// nothing, is left to the clock as well: it keeps better time.
//
// Registering and removing voices takes no lock on the audio side: the voices sit in a fixed
// table of atomic slots, and removal waits (on the GUI thread) until no block can still be using
// the voice, by the renderers' epoch counters. The GUI thread may wait for the audio thread,
// never the reverse.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rz::media {

class Voice;
class PulseStream;

class AudioOutput {
public:
    static constexpr int kMaxVoices = 64;

    // Any thread. Made on first use; lives until the process exits (movies go before that).
    static AudioOutput& instance();

    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // GUI thread. Makes sure something pulls the voices: the device (opened on the first call,
    // opened again when it was lost), else the clock. A failure is logged once. The device is
    // opened at `preferredRate` (the sound about to play), or the rate SDL gives instead; with
    // none, at the system's own rate.
    void start(int preferredRate = 0);
    // GUI thread. The rate the device runs at, or will when `start` opens it for sound of
    // `preferredRate`.
    int expectedRate(int preferredRate);
    // GUI thread. False when every slot is taken.
    bool add(Voice* voice);
    // GUI thread. Returns once no block can be using the voice any more.
    void remove(Voice* voice);
    // GUI thread. Returns once the block under way, if any, has finished.
    void synchronize();
    // GUI thread. Throws away the sound a server holds and has not played yet, then runs
    // `whileHeld` (which sends a seek) before anything more is rendered, so that the jump is
    // heard at once. Through SDL it just runs `whileHeld`: its device holds a block.
    void discardQueued(const std::function<void()>& whileHeld);

    // Any thread; wait-free. Running: something pulls the voices. Once every voice has been
    // idle for a quarter of a second the output stops (the device is closed, or the clock
    // sleeps) so that nothing wakes while nothing plays; `start` runs it again.
    int sampleRate() const { return sampleRate_.load(std::memory_order_acquire); }
    bool running() const { return started_.load(std::memory_order_acquire); }
    bool hasDevice() const { return !clockOwns_.load(std::memory_order_acquire); }
    // Any thread; wait-free. True when the last start found nothing to play the sound on (no
    // sound system, no device that opened) or the device went away since. SDL's dummy driver,
    // chosen to play nothing, does not count.
    bool unheard() const { return unheard_.load(std::memory_order_acquire); }

private:
    AudioOutput();

    // Audio thread (the device's callback, in audio_output_render.cpp); wait-free.
    static void deviceCallback(void* self, uint8_t* stream, int bytes);
    static bool serverRender(void* self, float* out, int frames, int64_t audibleAtNs);
    bool renderForDevice(float* out, int frames, int64_t audibleAtNs);
    // Audio thread: the device's callback or the clock, never both at once; wait-free.
    void mix(float* out, int frames, int64_t audibleAtNs);
    bool enter(std::atomic<uint64_t>& epoch, bool asClock);

    void openDevice(int preferredRate);
    bool startServer(int preferredRate);  // GUI thread, under deviceMutex_; false: none there
    void startSdl(int preferredRate);     // GUI thread, under deviceMutex_
    int systemRate(int preferredRate);    // GUI thread, under deviceMutex_
    void takeOverFromDevice();            // clock thread
    void waitUntilLeft(std::atomic<uint64_t>& epoch);  // not the audio thread
    void clockLoop();                                  // clock thread
    void superviseDevice(int64_t nowNs);               // clock thread, under deviceMutex_
    void stopWhenIdle();                               // clock thread, under deviceMutex_

    std::array<std::atomic<Voice*>, kMaxVoices> slots_{};
    // Odd while that renderer is inside a block.
    std::atomic<uint64_t> deviceEpoch_{0};
    std::atomic<uint64_t> clockEpoch_{0};
    std::atomic<uint64_t> deviceCalls_{0};
    std::atomic<bool> clockOwns_{true};  // the clock pulls the voices, not the device
    std::atomic<int> sampleRate_{48000};
    // Through SDL, from handing a block to the device to hearing it (a server's stream measures
    // its own, block by block).
    std::atomic<int64_t> latencyNs_{0};
    std::atomic<bool> started_{false};
    // Bumped by each start; the audio thread notes it when its voices turn idle, so that an
    // idle stretch that began before a start never stops the output after it.
    std::atomic<uint64_t> startSerial_{0};
    std::atomic<uint64_t> idleSince_{0};  // the start serial the idle stretch began under
    std::atomic<bool> idleLong_{false};   // every voice idle for kIdleFrames and more
    int64_t idleFrames_ = 0;              // audio thread only
    bool stoppedDevice_ = false;          // under deviceMutex_: closed for idleness
    std::atomic<bool> unheard_{false};
    static_assert(std::atomic<Voice*>::is_always_lock_free);
    static_assert(std::atomic<uint64_t>::is_always_lock_free);

    // The device, shared by the GUI thread (start) and the clock thread (supervision).
    std::mutex deviceMutex_;
    // Chosen at the first start: a sound server that answered then stays the way out (a server
    // that goes away is asked for again at each start), else SDL.
    enum class Way { kUndecided, kServer, kSdl };
    Way way_ = Way::kUndecided;
    std::unique_ptr<PulseStream> server_;
    int64_t serverRetryNs_ = 0;  // a server that did not answer is not asked again before
    bool serverLogged_ = false;  // the server's stream was opened once and said so
    uint32_t device_ = 0;        // SDL_AudioDeviceID; 0 when none is open
    bool sdlReady_ = false;
    bool failureLogged_ = false;
    bool lossLogged_ = false;
    int deviceBlock_ = 0;  // frames per callback
    uint64_t lastCalls_ = 0;
    int64_t lastCallNs_ = 0;

    // The clock thread.
    std::thread clock_;
    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    bool stopping_ = false;

    // Audio thread only.
    std::vector<float> voiceBuffer_;
};

}  // namespace rz::media
