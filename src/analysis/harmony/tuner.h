#pragma once

// The tuner of the sound input: the note an instrument plays and how far off it is in cents,
// from aubio's YIN pitch detector. Fed blocks of mono samples of any size as they come; the
// reading is steadied over the last few detections that agree. One thread at a time (the one
// that feeds it); it allocates only when made.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz::harmony {

struct TunerReading {
    double hz = 0.0;
    int midiNote = 69;   // the nearest equal-tempered note, 69 = A4
    std::string name;    // "A4", "C#3", "Bb2"
    double cents = 0.0;  // -50..+50 off that note
};

class Tuner {
public:
    // Notes from E1 (41 Hz) up, at `sampleRate`, against A = `concertA` Hz.
    explicit Tuner(int sampleRate, double concertA = 440.0);
    ~Tuner();
    Tuner(const Tuner&) = delete;
    Tuner& operator=(const Tuner&) = delete;

    void feed(const float* samples, size_t count);
    // The note now; nullopt in silence or noise, or before the first ~0.1 s.
    std::optional<TunerReading> reading() const;
    void reset();

private:
    struct Aubio;
    std::unique_ptr<Aubio> aubio_;
    double concertA_;
    std::vector<float> pending_;
    std::vector<double> recentHz_;  // the last detections, newest last; 0 where none was found
};

}  // namespace rz::harmony
