#pragma once

// What stands behind one QTMovie: the opened source and its decoding, the voice that plays it
// through the process-wide output, and the movie's own state (rate, direction, selection,
// looping, sound settings). Positions are in the movie's time units: frames of the sound at its
// own sample rate, or 1/600 s for a movie without sound, whose clock runs on the GUI thread.
//
// Threads: GUI thread only, every member.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/movie/qt_movie.h"
#include "media/sound/voice.h"

namespace rz::media {

class MediaSource;
class PcmStore;
class Peaks;
class PeaksBuilder;
struct MediaInfo;

class MovieEngine {
public:
    static constexpr int32_t kSilentTimeScale = 600;  // the time scale of a movie without sound

    // No engine when the file does not open; `error` says why and one line is logged.
    static std::unique_ptr<MovieEngine> open(const std::string& path, std::string* error);
    ~MovieEngine();
    MovieEngine(const MovieEngine&) = delete;
    MovieEngine& operator=(const MovieEngine&) = delete;

    void play();
    void stop();
    float rate() const;
    void setRate(float rate);
    // A movie without sound has no wraps to count and takes no rate at them.
    void setRateAtNextWrap(float rate);
    uint64_t loopWraps() const;
    void setCountIn(const QTCountIn& countIn);
    // A movie without sound has no metronome either.
    void setMetronomeBeats(const std::vector<double>& seconds, int beatsPerBar, int firstDownbeat);
    void setMetronomeOn(bool on);
    void setMetronomeLevel(float level);

    int64_t position() const;
    void setPosition(int64_t position);
    // The sound has taken every transport command sent so far, and stands still when asked
    // to (true without a voice).
    bool commandsTaken() const;
    int64_t length() const;
    int32_t timeScale() const { return timeScale_; }
    bool isDone() const;

    bool hasAudio() const { return store_ != nullptr; }
    bool hasVideo() const;
    const std::string& path() const;
    // The outline of the sound as far as it is decoded; empty for a movie without sound.
    std::shared_ptr<const Peaks> peaks() const;
    // What the file says about itself, read once when it opened; empty when it could not be
    // read although the sound could.
    const std::shared_ptr<const MediaInfo>& info() const { return info_; }

    QTTimeRange selection() const { return selection_; }
    void setSelection(QTTimeRange range);
    bool loops() const { return loops_; }
    void setLoops(bool loops);
    bool playsSelectionOnly() const { return selectionOnly_; }
    void setPlaysSelectionOnly(bool selectionOnly);
    float preferredRate() const { return preferredRate_; }
    void setPreferredRate(float rate) { preferredRate_ = rate; }

    bool muted() const { return muted_; }
    void setMuted(bool muted);
    float volume() const { return volume_; }
    void setVolume(float volume);
    float balance() const { return balance_; }
    void setBalance(float balance);
    float pitchCents() const { return pitchCents_; }
    void setPitchCents(float cents);
    bool setBassAndTreble(int16_t bass, int16_t treble);
    int16_t bass() const { return bass_; }
    int16_t treble() const { return treble_; }

    void setMeteringEnabled(bool enabled);
    void setMeteringBands(int bands);
    bool meterReading(QTMeterReading* reading) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Range {
        int64_t lo = 0;
        int64_t hi = 0;
    };

    MovieEngine(std::unique_ptr<MediaSource> source, std::shared_ptr<const MediaInfo> info);
    void send(Voice::Command command);
    void sendLoop();
    void flushDeferred();
    void startOutput();
    Range playRange() const;
    int64_t clampToTrack(int64_t position) const;
    double silentPosition() const;  // the GUI clock of a movie without a voice
    void rebaseSilentClock();

    std::unique_ptr<MediaSource> source_;
    std::shared_ptr<const MediaInfo> info_;
    std::shared_ptr<PcmStore> store_;
    std::unique_ptr<Voice> voice_;  // empty for a movie without sound
    // Likewise; made when the outline is first asked for, since it decodes the whole track.
    mutable std::unique_ptr<PeaksBuilder> peaksBuilder_;
    int32_t timeScale_ = kSilentTimeScale;
    int64_t silentLength_ = 0;

    bool playing_ = false;
    float rate_ = 1;  // the last rate asked for; rate() is 0 while stopped
    int lastDirection_ = 1;
    QTTimeRange selection_{};
    bool loops_ = false;
    bool selectionOnly_ = false;
    float preferredRate_ = 1;
    bool muted_ = false;
    float volume_ = 1;
    float balance_ = 0;
    float pitchCents_ = 0;
    int16_t bass_ = 128;
    int16_t treble_ = 128;
    bool metering_ = false;
    int meterRate_ = 0;  // the device rate the voice's meter was made for

    uint64_t serial_ = 0;
    uint64_t seekSerial_ = 0;  // the serial of the last seek sent
    int64_t seekTarget_ = 0;
    std::vector<Voice::Command> deferred_;  // kept until the output runs, newest of each kind

    // The GUI clock of a movie without sound: at `silentBaseTime_` it stood at
    // `silentBase_`, moving at the rate (when playing).
    double silentBase_ = 0;
    Clock::time_point silentBaseTime_{};
};

}  // namespace rz::media
