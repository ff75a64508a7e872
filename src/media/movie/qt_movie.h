#pragma once

// A movie opened from a file, played through the process-wide audio output. This is what the
// controller drives; nothing of FFmpeg, Rubber Band or SDL shows through.
//
// Threads: every member is GUI thread only unless it says otherwise. The audio thread never
// touches a QTMovie; it renders the movie's voice, which talks to the movie through atomics and
// a single-producer single-consumer command queue.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/common/movie_types.h"
#include "media/common/qt_time.h"

namespace rz::media {

class MovieEngine;  // private: the decoder, the voice and the video behind one movie
class MovieWriter;
class Peaks;
class VideoDecoder;

class QTMovie {
public:
    // Opens `path` (content decides the format, not the name) and returns at once; decoding goes
    // on in the background. No movie when the file is missing, not a regular file, empty,
    // truncated, not media, or protected; `error` (if given) then says why, and one line is
    // written to the system log.
    static std::unique_ptr<QTMovie> movieWithFile(const std::string& path, std::string* error);

    ~QTMovie();
    QTMovie(const QTMovie&) = delete;
    QTMovie& operator=(const QTMovie&) = delete;

    // Transport. `stop` keeps the position; a stopped movie's rate is 0. `setRate` is signed:
    // 0 stands still, negative plays backwards; a non-zero rate also starts the movie.
    void play();
    void stop();
    // True when what plays cannot be heard: no sound output was found when a movie last
    // started, or it went away since. Movies then play on silently with their clocks running.
    static bool soundIsUnheard();
    float rate() const;
    void setRate(float rate);
    // While the selection loops: the rate the next pass plays at, taken by the sound at the
    // wrap so that no pass changes speed in the middle; `rate()` keeps the old one until it is
    // set too. A `setRate` to another rate before the wrap replaces it; 0 cancels it. The wraps so
    // far are counted as the sound is made, a fraction of a second before they are heard.
    void setRateAtNextWrap(float rate);
    uint64_t loopWraps() const;
    // What the sound plays before a pass of the loop; only heard, never written.
    void setCountIn(const QTCountIn& countIn);
    // The metronome: a click where the sound heard crosses one of `beats` (seconds of the
    // track, in order), higher and louder on every `beatsPerBar`-th from `firstDownbeat`, at
    // any speed and in either direction, at a level of its own (0..1); off until switched on.
    // Only heard, never written.
    void setMetronomeBeats(const std::vector<double>& beats, int beatsPerBar, int firstDownbeat);
    void setMetronomeOn(bool on);
    void setMetronomeLevel(float level);

    // The position being heard (what the stretcher and the device still hold is accounted for).
    // Setting it is heard at once; a position outside the track lands on its nearer end.
    QTTime currentTime() const;
    void setCurrentTime(QTTime time);
    // The sound has taken every transport change made so far: a stopped movie's position
    // stands still from then on.
    bool hasSettled() const;
    QTTime duration() const;

    // The same in the movie's own time units (GetMovieTime, SetMovieTimeValue, GetMovieDuration).
    int64_t timeValue() const;
    void setTimeValue(int64_t value);
    int64_t durationValue() const;
    // At the end when the last non-zero rate was forward, at the start when it was backward.
    bool isDone() const;

    // Attributes.
    int32_t timeScale() const;  // the sample rate; 600 for a movie without sound
    std::optional<std::string> displayName() const;  // the title tag, else the file's name
    bool hasVideo() const;
    std::optional<std::string> copyright() const;
    int64_t dataSize() const;  // bytes of media data in the file
    std::string path() const;

    // Looping: with a selection, loops and plays-selection-only all set, the movie repeats the
    // selection without a gap, in either direction. A negative duration means the range between
    // its two ends.
    QTTimeRange selection() const;
    void setSelection(QTTimeRange range);
    bool loops() const;
    void setLoops(bool loops);
    bool playsSelectionOnly() const;
    void setPlaysSelectionOnly(bool selectionOnly);

    // Carried into a written movie as its speed.
    float preferredRate() const;
    void setPreferredRate(float rate);

    // Writing: a self-contained movie of the track as it plays now, at the preferred rate as its
    // speed (reversed when negative), with the pitch, bass and treble, balance and gain, so that
    // any player opens it at that speed and pitch; its own preferred rate is 1. The container and
    // codecs follow the extension of `path` (.mov when it has none). The file appears only once
    // complete; a failure leaves what was there before and sets `error` to the reason.
    // `startWriting` works on a worker thread and returns at once (see movie_writer.h);
    // `writeToFile` waits for it.
    // With a `passage` (a selection-like range; a negative duration counts from its end) only
    // that stretch of the sound is written, without the pictures.
    std::unique_ptr<MovieWriter> startWriting(
        const std::string& path, std::optional<QTTimeRange> passage = std::nullopt) const;
    bool writeToFile(const std::string& path, bool flatten, std::string* error) const;

    // Sound.
    bool muted() const;
    void setMuted(bool muted);
    float volume() const;
    void setVolume(float volume);  // 0..1
    float balance() const;
    void setBalance(float balance);  // -1 left only, 0 both, 1 right only
    float pitchCents() const;
    void setPitchCents(float cents);  // fractional; at least -1200..1200
    // Bass and treble of the first sound track on the 0..256 scale, 128 flat, the ends shelves
    // of +-12 dB (bass below ~250 Hz, treble above ~4 kHz). False for a movie without sound.
    bool setBassAndTreble(int16_t bass, int16_t treble);

    // Metering: once enabled, `meterReading` gives what is being heard. False (and nothing
    // read) when metering is off or the movie is not playing.
    void setVolumeMeteringEnabled(bool enabled);
    void setFrequencyMeteringNumBands(int bands);  // 1..kMaxBands
    bool meterReading(QTMeterReading* reading) const;

    // Track information.
    std::vector<QTMetadataItem> metadataItems() const;      // stable order, values <= 255 bytes
    std::vector<std::string> trackFormatSummaries() const;  // one per track

    // A decoder of the movie's picture, with a thread of its own, for the movie view that shows
    // it (which keeps it as long as it shows the movie); empty for a movie without video.
    std::shared_ptr<VideoDecoder> openVideoDecoder() const;

    // The outline of the sound for a waveform, filled in as the track decodes from the first
    // time it is asked for; empty for a movie without sound. Kept by whoever draws it for as
    // long as they draw it. GUI thread.
    std::shared_ptr<const Peaks> peaks() const;

private:
    explicit QTMovie(std::unique_ptr<MovieEngine> engine);
    std::unique_ptr<MovieEngine> engine_;
};

}  // namespace rz::media
