#pragma once

// The sound of a track as the player plays it at one setting, rendered offline and handed on as
// it is made: decoded again from the file (backwards for a negative rate), stretched and
// pitch-shifted by Rubber Band in its offline mode (each piece studied before it is processed,
// which a real-time stretcher cannot do; see movie_render_pieces.h), then the part heard (the
// voice's isolation, its delay taken out), bass and treble, balance and gain. The result is the
// sound a written movie carries, at the file's own sample rate. Memory is bounded by the pieces in
// flight, whatever the track's length. At normal speed and pitch, forwards or reversed, nothing is
// stretched: the decoded sound goes straight to the tone and gain, as playback's direct lane plays
// it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/common/isolation_settings.h"
#include "media/sound/biquad.h"
#include "media/writing/movie_render_pieces.h"

namespace rz::media {

class RenderIsolation;
class RenderSource;

// What the player applies to a movie now: everything that a written movie bakes in.
struct RenderSettings {
    float rate = 1.0F;        // signed speed; negative writes the track reversed
    float pitchCents = 0.0F;  // pitch shift, independent of the speed
    int bass = 128;           // the 0..256 tone scale, 128 flat
    int treble = 128;
    float balance = 0.0F;         // -1 left only, 0 both, 1 right only
    float gain = 1.0F;            // 0..1, the movie's volume (0 when muted)
    IsolationSettings isolation;  // the part heard, before the tone
    // The passage to write, in frames of the sound from its start; an end of -1 is the track's
    // end. A passage is written as sound alone: the pictures are the whole track's.
    int64_t passageStart = 0;
    int64_t passageEnd = -1;
    bool isPassage() const { return passageStart > 0 || passageEnd >= 0; }
};

// Bass, treble, balance and gain on interleaved stereo, exactly as the voice applies them (the
// shelves of ToneFilter, the balance law of the voice), one block after another.
class ToneAndGain {
public:
    ToneAndGain(int sampleRate, const RenderSettings& settings);
    // The thread that renders; in place.
    void apply(float* interleaved, int64_t frames);

private:
    static constexpr int kChannels = 2;
    BiquadCoefficients low_;
    BiquadCoefficients high_;
    float gains_[kChannels] = {1.0F, 1.0F};
    BiquadState lowState_[kChannels];
    BiquadState highState_[kChannels];
};

class SoundRender {
public:
    struct OpenResult {
        std::unique_ptr<SoundRender> render;  // empty on failure
        std::string error;
        bool noSoundTrack = false;  // the error is that the file has no sound at all
    };
    // Any thread (the writer's worker, which alone reads it then). Gives up with an error when
    // `cancelled` becomes true, here or in any later read. The track is cut as `pieces` says,
    // by default as PieceGeometry::forStretch does for the settings.
    static OpenResult open(const std::string& path, const RenderSettings& settings,
                           const std::atomic<bool>& cancelled,
                           std::optional<PieceGeometry> pieces = std::nullopt);
    // Stops every stretching worker and waits for them.
    ~SoundRender();
    SoundRender(const SoundRender&) = delete;
    SoundRender& operator=(const SoundRender&) = delete;

    int sampleRate() const;
    // The next frames of the rendered sound, interleaved stereo, up to `frames` of them into
    // `out`: how many, 0 at the end, -1 on failure or cancel with `error()` saying why.
    int64_t read(float* out, int64_t frames);
    const std::string& error() const { return error_; }
    // Any thread. How much of the stretching is done, 0..1, over all the pieces.
    double done() const;

private:
    struct Key {
        explicit Key() = default;
    };
    struct Job {
        Piece piece;
        std::vector<float> input;
        std::vector<float> output;
        bool finished = false;
        bool stopped = false;
    };

public:
    SoundRender(Key, std::unique_ptr<RenderSource> source, const RenderSettings& settings,
                const std::atomic<bool>& cancelled, std::optional<PieceGeometry> pieces);

private:
    // Cuts and queues pieces while fewer than the workers can take are in flight.
    bool queuePieces();
    // Reads the source on until it holds `frames` frames from its start, or ends.
    bool readInputTo(int64_t frames);
    // Hands the first piece in flight to the join once it is stretched.
    bool joinNextPiece();
    bool stopping() const;
    // The source's next frames as they are, at normal speed and pitch.
    int64_t readDirect(float* out, int64_t frames);
    // The next frames stretched or direct, before the isolation and the tone.
    int64_t readUntoned(float* out, int64_t frames);
    void work();

    std::unique_ptr<RenderSource> source_;
    const std::atomic<bool>& cancelled_;
    const double timeRatio_;
    const double pitchScale_;
    const bool direct_;  // at ratio and pitch 1: the source as it is, no stretcher
    const PieceGeometry geometry_;
    const size_t maxWorkers_;
    int64_t expectedWork_ = 1;  // frames the stretchers will study and process, estimated
    std::atomic<int64_t> work_{0};
    std::unique_ptr<RenderIsolation> isolation_;
    ToneAndGain tone_;
    PieceJoin join_;

    // The source's frames from `inputStart_` on that pieces still need.
    std::vector<float> input_;
    int64_t inputStart_ = 0;
    bool inputEnded_ = false;
    int64_t nextCore_ = 0;  // where the next piece's own stretch starts
    bool allCut_ = false;
    std::string error_;

    std::mutex mutex_;
    std::condition_variable jobQueued_;
    std::condition_variable jobFinished_;
    std::deque<std::shared_ptr<Job>> waiting_;   // not yet taken by a worker
    std::deque<std::shared_ptr<Job>> inFlight_;  // in order, until joined
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};

}  // namespace rz::media
