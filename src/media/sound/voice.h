#pragma once

// The sound of one movie as the audio output pulls it, block by block: a reader of the decoded
// store (direction, the loop seam with a short crossfade, positions clamped to the track), Rubber
// Band in real-time mode with the R3 engine (speed, pitch, and the change from the file's rate to
// the device's folded into its ratios), then bass and treble, balance, volume and mute.
//
// Two stretchers take turns: a seek, a change of speed or direction has the idle one started at
// the new place (or where the sound will be by then) and crossfades to it, so the change is
// heard as soon as that stretcher is ready instead of after its own latency. Starting a
// stretcher costs several blocks' worth of work: for a change of speed or direction of a
// sounding voice the voice's preparing thread does it, off the audio thread, while the old one
// plays on; a seek (a jump, with no continuity to keep) and a silent voice start theirs in the
// block itself. A stopped voice keeps its stretcher ready, so that playing starts at once.
// The preparing thread may be late or early: its lane is taken once it is where the sounding one
// is, and started again when too far off; after a few misses in a row the audio thread starts
// it in the block, at the place heard, so that neither the position nor the sound jumps. A
// stretcher started in the middle of the sound swells in for its first few tens of
// milliseconds, and wobbles meanwhile when it slows the sound down, so the crossfade to one
// lasts longer the slower it plays.
//
// A change of pitch alone is heard in the next block: the sounding stretcher takes the new
// pitch scale at once (its resampler comes last). That moves its output against its input by
// up to the change of its start delay, so the idle stretcher is then started at the new pitch
// as for a change of speed, and the voice crossfades to it to be exact again.
//
// At 1x, 0 cents and a device at the file's rate there is nothing to stretch: a lane then reads
// the store straight to the output (a direct lane), its stretcher unused, and the position is
// the reader's own. Going into that state and out of it is a lane change like any other, with
// its crossfade. A direct lane costs nothing to start, so it is always started in the block; so
// is a stretcher for a change of speed or pitch out of a direct lane in its direction (there is
// no sounding stretcher to retune, and waiting for the preparing thread would be heard late; the
// block pays for the start, as a seek's does), at the exact place heard. A change of direction
// from it goes to the preparing thread as from any lane. While a rate waits for the loop's wrap
// a stretcher plays, which takes it in place at the seam, and so it does for a count-in before
// each pass; a stretcher gives way to a direct lane only once no seam it has read is still on
// its way out, and not after a rate taken in place.
//
// Threads: the constructor, the destructor and `send` belong to the GUI thread; the setters may
// be called from any one thread at a time (they store atomics read once per block); `render`
// runs on the audio thread only; `snapshot` is for any thread. Each voice has a preparing
// thread of its own, which the audio thread wakes without waiting (a semaphore post).

#include <semaphore.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "media/common/movie_types.h"
#include "media/common/spsc_queue.h"
#include "media/sound/level_meter.h"
#include "media/sound/metronome.h"
#include "media/sound/tone_filter.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace rz::media {

class PcmStore;

// What the output hands a voice with each block.
struct RenderContext {
    int deviceRate = 48000;   // frames a second of the output
    int64_t audibleAtNs = 0;  // steady-clock time at which the block's first frame is heard
};

// What the preparing thread passes before it starts each lane it was handed: it may hold the
// thread there, as a busy machine would, to show that a late start is still heard where the
// position says. The voice passes freely without one.
class PrepareGate {
public:
    virtual ~PrepareGate() = default;
    // Preparing thread. Returns when the lane may be started; must return once the voice is
    // being destroyed (its owner opens the gate before that).
    virtual void pass() = 0;
};

class Voice {
public:
    static constexpr int kChannels = 2;
    static constexpr int kMaxBlock = 1024;  // frames per render call; the output splits larger

    struct Command {
        enum class Kind : uint8_t { kPlay, kStop, kSeek, kLoop };
        Kind kind = Kind::kStop;
        uint64_t serial = 0;
        int64_t position = 0;  // kSeek: a frame of the store
        // kLoop: the range in frames (start <= end), and the movie's two looping attributes.
        int64_t loopStart = 0;
        int64_t loopEnd = 0;
        bool loops = false;
        bool selectionOnly = false;
    };

    // What the audio thread last published.
    struct Snapshot {
        double position = 0;         // frames of the store, heard at `audibleAtNs`
        double velocity = 0;         // frames of the store a second, signed; 0 when standing still
        int64_t audibleAtNs = 0;     // 0 before the first block
        double blockSeconds = 0;     // how long that block lasts: nothing later is made yet
        uint64_t appliedSerial = 0;  // the last command taken
        bool atBound = false;        // at the end of what it plays, in its direction, and drained
    };

    // GUI thread. Allocates everything `render` will need, for a device at `deviceRate`. A
    // `gate`, when given, must outlive the voice.
    Voice(std::shared_ptr<PcmStore> store, int deviceRate, PrepareGate* gate = nullptr);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // GUI thread, once, before the voice is given to the output: starts the stretcher at the
    // beginning at the rate and pitch set so far, for a device at `deviceRate`, so that the
    // first play is heard with the first block. Waits a little for the decoder if it must.
    void prepareFirstStart(int deviceRate);

    // GUI thread; wait-free. False when the queue is full (the audio thread is not draining it).
    bool send(const Command& command);

    // Any one thread at a time; wait-free. Taken by the audio thread at its next block.
    void setRate(float rate);         // signed; 0 stands still
    void setPitchCents(float cents);  // fractional cents, any amount the stretcher accepts
    void setVolume(float volume);     // 0..1
    void setBalance(float balance);   // -1 left only .. 1 right only
    void setMuted(bool muted);
    void setMetering(bool enabled);  // the meters are fed only while this is on

    // The loop's wraps (voice_wrap.cpp). GUI thread; wait-free: the rate to take at the next
    // wrap of the A-B loop, in the direction it plays, so that the next pass is heard at it
    // from its first frame and no pass changes speed in the middle. A setRate before that wrap
    // to another rate replaces it; a rate of 0 cancels it.
    void setRateAtNextWrap(float rate);
    // Any thread: how often the loop has wrapped, counted as the reader passes the seam, which
    // is heard the stretcher's latency later.
    uint64_t loopWraps() const { return wraps_.load(std::memory_order_relaxed); }

    // The count-in (voice_count_in.cpp). Any one thread at a time; wait-free. While the loop
    // plays, the stretched sound is held for the count-in's length before a pass, and the
    // clicks are made at the device's rate, each a whole number of frames after the first.
    void setCountIn(const QTCountIn& countIn);
    // The clicks on the track's beats (see metronome.h for which thread calls what).
    Metronome& metronome() { return metronome_; }

    // GUI thread. Bass and treble; the device rate they are computed for.
    ToneFilter& tone() { return tone_; }
    // GUI thread. The meters fed now. A meter for another device rate replaces it: the old one
    // is handed back, to be destroyed once the output has finished the block under way.
    LevelMeter& meter() { return *meter_; }
    std::unique_ptr<LevelMeter> replaceMeter(std::unique_ptr<LevelMeter> meter);

    // Any thread; never holds up the audio thread (a sequence lock: the reader tries again
    // while a block is being published).
    Snapshot snapshot() const;

    // Audio thread; wait-free: no allocation, no lock, no I/O, no logging. Writes `frames`
    // (at most kMaxBlock) interleaved stereo frames to `out`.
    void render(float* out, int frames, const RenderContext& context);
    // Audio thread, after render(). Stopped, silent, and nothing being prepared: the output
    // may stop pulling it until the next command.
    bool idle() const { return !playing_ && !audible_ && !preparing_; }

private:
    static constexpr int kMaxFeed = 4096;  // frames per stretcher process() call
    static constexpr int kRecords = 64;    // loop seams remembered between reading and hearing
    // A prepared lane within this many blocks of the sounding one is aligned with it: dropping
    // that much of its output costs as much work as rendering it, once, in one block.
    static constexpr int kMaxAlignBlocks = 2;
    // Prepared lanes given up in a row before the audio thread starts the next one itself, in
    // the block, at the heard place, rather than keep the change waiting on a thread that is
    // never on time (a lane taken where it is would jump).
    static constexpr int kMaxAligns = 3;

    // Where a stretch of the fed stream came from: stream frame `stream` was source position
    // `position`, and the frames after it follow in the lane's direction.
    struct Record {
        double stream = 0;
        int64_t position = 0;
    };

    // A reading position in the store. Forward, the next frame is `position`; backward it is
    // `position - 1`. During a seam the frames come from both cursors, crossfaded.
    struct Cursor {
        int64_t position = 0;
        int direction = 1;
        int seamLeft = 0;
        int seamLength = 0;
        int64_t fadingPosition = 0;  // the cursor that fades out during a seam
    };

    // The range the reader plays, as taken at the start of a block.
    struct Bounds {
        int64_t lo = 0;
        int64_t hi = 0;
        int64_t available = 0;   // frames decoded so far
        bool hiIsFinal = false;  // the end of a selection, or of a track decoded to its end
        bool looping = false;
        bool selectionOnly = false;
    };

    struct ReadResult {
        int frames = 0;
        bool atBound = false;  // nothing more to read in this direction
    };

    // Where and how the preparing thread is to start a lane.
    struct Start {
        int64_t position = 0;
        int direction = 1;
        double timeRatio = 1;
        double pitchScale = 1;
        bool direct = false;  // a direct lane: the store as it is, no stretcher
        Bounds bounds;
    };

    // What one block is asked for, as taken at its start.
    struct Block {
        int frames = 0;
        int direction = 1;
        bool moving = false;  // playing at a rate other than 0
        double speed = 0;     // the rate's magnitude
        double deviceRate = 48000;
        double timeRatio = 1;
        double pitchScale = 1;
        int fade = 1;          // frames of a start, stop or seek ramp
        int switchFrames = 1;  // frames of the crossfade into a direct lane
        int onsetFrames = 1;   // and to a stretcher started in mid-sound, over its onset
        bool direct = false;   // nothing to stretch: played by a direct lane
        Bounds bounds;
    };

    // Who may touch a lane: the audio thread, or the preparing thread while it starts it.
    enum Owner : int { kAudio, kPreparing, kReady };

    // Buffers of one thread's reading and stretching.
    struct Scratch {
        std::vector<float> feedLeft, feedRight;      // stretcher input, kMaxFeed each
        std::vector<float> interleaved;              // store reads, 2 * kMaxFeed
        std::vector<float> fadingLeft, fadingRight;  // the fading cursor during a seam
        std::vector<float> discard;                  // start delay, dropped
        void allocate();
    };

    struct Lane {
        std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
        std::atomic<int> owner{kAudio};
        Start start;  // written by the audio thread before it hands the lane over
        Cursor cursor;
        double timeRatio = 1;
        double pitchScale = 1;
        int64_t skipOutput = 0;  // start delay still to drop
        double fedReal = 0;      // stream frames of real sound fed since the start
        double outStream = 0;    // stream frames that came out so far
        bool flushing = false;   // at the bound: zeros go in so that the tail comes out
        bool drained = false;    // everything real came out
        bool retuned = false;    // its pitch changed in place: its timing is only estimated
        bool direct = false;     // reads the store straight to the output; no stretcher runs
        // Its speed changed in place at a wrap: where its sound is counted to be is near, not
        // exact, so it does not hand over to a direct lane, which would jump by the difference.
        bool retimed = false;
        // A change of pitch in place changes how far the output lags the input by the change
        // of the start delay: `shiftPending` stream frames more, reached over the `shiftSpan`
        // output frames from `shiftFrom`, on top of `shiftSettled` from changes before.
        int64_t outFrames = 0;  // output frames that came out so far
        double shiftSettled = 0;
        double shiftPending = 0;
        int64_t shiftFrom = 0;
        int64_t shiftSpan = 1;
        std::array<Record, kRecords> records{};
        int recordCount = 0;
    };

    struct Loop {
        int64_t start = 0;
        int64_t end = 0;
        bool loops = false;
        bool selectionOnly = false;
    };

    // The preparing thread (voice.cpp): starts lanes handed to it.
    void prepareLoop();

    // Whichever thread owns the lane (voice_lane_read.cpp); wait-free.
    void prime(Lane& lane, const Start& start);
    void feed(Lane& lane, Scratch& scratch, int frames, const Bounds& bounds);
    ReadResult read(Lane& lane, Scratch& scratch, float* left, float* right, int frames,
                    const Bounds& bounds);
    int fetch(Scratch& scratch, int64_t position, int direction, int frames, float* left,
              float* right);
    void dropStartDelay(Lane& lane, Scratch& scratch);

    // Audio thread, reading the lane heard (voice_lane_read.cpp).
    int pull(Lane& lane, float* left, float* right, int frames, const Bounds& bounds);
    int pullDirect(Lane& lane, float* left, float* right, int frames, const Bounds& bounds);
    static void addRecord(Lane& lane, double stream, int64_t position);
    static double heardPosition(const Lane& lane);
    // The position the heard lane has reached, after the block (voice_metronome.cpp).
    double heardAfter(const Bounds& bounds) const;
    static double delayShift(const Lane& lane);  // stream frames, from the changes in place
    // Nothing read into the lane is still on its way out: no seam or jump lies between its
    // reader and what is heard, so a lane started at the heard place reads what it would.
    static bool settled(const Lane& lane);
    // A cursor that has reached the end of what it may play, outside a loop.
    static bool cursorAtBound(int64_t position, int direction, const Bounds& bounds);

    // Audio thread, switching lanes (voice_lane_switch.cpp).
    void mixLanes(float* left, float* right, int frames, const Bounds& bounds);
    void startLanes(const Block& block);
    void retune(Lane& lane, const Block& block);  // a change of pitch alone, in place
    void adoptReadyLane(const Block& block);
    void requestLane(const Start& start, int crossfadeFrames);
    // The idle lane started in this block and made the one heard; the caller sets the crossfade.
    void switchInBlock(const Start& start, const Block& block);

    // Audio thread, a block (voice_render.cpp).
    void takeCommands();
    Bounds bounds() const;
    void finishBlock(float* out, int frames, const float* left, const float* right, bool moving);
    void publish(double position, double velocity, int64_t audibleAtNs, double blockSeconds,
                 bool atBound);
    // At a seam of the sounding lane (voice_wrap.cpp): whether a rate waits for this wrap, and
    // taking it, with the wrap counted.
    bool rateWaitsForWrap(const Lane& lane, const Scratch& scratch) const;
    void wrap(Lane& lane, const Scratch& scratch, double stream);
    // The count-in (voice_count_in.cpp), audio thread: the lanes mixed into a block, held where
    // a count-in plays; true when the block begins in one (it brings its own ramp in).
    bool mixCounted(float* left, float* right, int frames, const Block& block);
    // `afterPass`: between two passes, where the clicks wait for the gap first.
    void startHold(const Block& block, bool afterPass);
    void writeHold(float* left, float* right, int frames, double deviceRate);
    void cancelCountIn();

    std::shared_ptr<PcmStore> store_;
    const int sourceRate_;
    Metronome metronome_;
    const int seamFrames_;  // length of the loop-seam crossfade at the source rate

    // GUI thread to audio thread.
    SpscQueue<Command, 1024> commands_;
    std::atomic<float> rate_{0};
    std::atomic<float> pitchCents_{0};
    std::atomic<float> volume_{1};
    std::atomic<float> balance_{0};
    std::atomic<bool> muted_{false};
    std::atomic<bool> metering_{false};
    std::atomic<LevelMeter*> activeMeter_{nullptr};
    std::atomic<float> wrapRate_{0};  // 0: none
    static_assert(std::atomic<float>::is_always_lock_free);
    static_assert(std::atomic<bool>::is_always_lock_free);

    // Audio thread to any thread: a sequence lock over the snapshot's fields.
    std::atomic<uint64_t> sequence_{0};
    std::atomic<double> publishedPosition_{0};
    std::atomic<double> publishedVelocity_{0};
    std::atomic<int64_t> publishedAudibleAt_{0};
    std::atomic<double> publishedBlockSeconds_{0};
    std::atomic<uint64_t> publishedSerial_{0};
    std::atomic<bool> publishedAtBound_{false};
    static_assert(std::atomic<double>::is_always_lock_free);
    std::atomic<uint64_t> wraps_{0};
    std::atomic<int> countInKind_{0};  // a QTCountIn::Kind
    std::atomic<bool> countInEveryPass_{true};
    std::atomic<int> countInClicks_{4};
    std::atomic<double> countInBeatSeconds_{0.5};
    std::atomic<double> countInGapSeconds_{2.0};
    static_assert(std::atomic<int64_t>::is_always_lock_free);

    ToneFilter tone_;                    // its own hand-over inside
    std::unique_ptr<LevelMeter> meter_;  // GUI thread's; the audio thread uses activeMeter_

    // Audio thread only.
    std::array<Lane, 2> lanes_;
    int active_ = 0;
    int crossfadeLeft_ = 0;  // frames of the lane crossfade still to go; 0 when none runs
    int crossfadeLength_ = 0;
    bool primed_ = false;  // the active lane holds a started stream
    bool playing_ = false;
    bool audible_ = false;     // the last block carried sound (a stop or a start is faded)
    bool started_ = false;     // asked to play since the last block that moved
    bool seekPending_ = true;  // the first block that moves starts the stream here
    int64_t seekPosition_ = 0;
    bool preparing_ = false;        // the idle lane is with the preparing thread
    bool abandonPrepared_ = false;  // the lane coming back from it is no longer wanted
    int64_t blocks_ = 0;            // blocks rendered
    int64_t requestedAtBlock_ = 0;
    int64_t prepareBlocks_ = 3;  // how many blocks the last start took; a first guess
    bool prepareTimed_ = false;  // prepareBlocks_ measured for the lane being prepared
    int alignAttempts_ = 0;      // prepared lanes given up in a row as too far off
    int pendingCrossfade_ = 0;   // frames of crossfade to the lane being prepared
    int lastDirection_ = 1;
    uint64_t appliedSerial_ = 0;
    Loop loop_;
    float blockRate_ = 0;             // the rate this block was asked for
    double blockDeviceRate_ = 48000;  // and the device's rate
    // The count-in being heard: frames of it still to come, frames of it so far, its beat and
    // clicks; where the next one begins, in the stream of lane `holdLane_` (-1: none planned).
    int64_t holdLeft_ = 0;
    int64_t holdDone_ = 0;
    int64_t holdBeat_ = 1;
    int holdClicks_ = 0;
    int64_t holdGap_ = 0;  // the silent frames before the first click
    double holdAtStream_ = -1;
    int holdLane_ = 0;
    bool holdEnded_ = false;  // the sound comes back in the next frames, ramped
    float gainLeft_ = 0;
    float gainRight_ = 0;
    Scratch audioScratch_;
    std::vector<float> laneLeft_, laneRight_;  // the second lane during a crossfade
    std::vector<float> mixLeft_, mixRight_;    // a block, before the output stage
    std::vector<float> zeros_;  // fed at the bound and as start pad; read by both threads

    // The preparing thread, woken by the audio thread with a post, never waiting for it.
    std::atomic<bool> quit_{false};
    PrepareGate* const gate_;
    sem_t wake_{};
    Scratch prepareScratch_;
    std::thread preparer_;  // last: started when everything else exists
};

}  // namespace rz::media
