#pragma once

// The spectrum of the latest stretch of a sound on a scale of notes, from E1 to E6 (five
// octaves, the range of a bass up to a singer's top), with a peak hold: what the note view
// draws. Each spectral peak is placed where its interpolated frequency lies, so that a note
// 30 cents sharp shows 0.3 of a key to the right of its key's middle. GUI thread (or any one
// thread); it allocates only when made.

#include <cstddef>
#include <memory>
#include <vector>

namespace rz::noteview {

struct SpectrumPoint {
    double key = 0.0;    // a MIDI note number with its fraction: 69.3 is A4 30 cents sharp
    float level = 0.0f;  // dB against a full-scale sine, kFloorDb at the least
};

class NoteSpectrum {
public:
    static constexpr int kLowestKey = 28;   // E1
    static constexpr int kHighestKey = 88;  // E6
    static constexpr float kFloorDb = -100.0f;

    explicit NoteSpectrum(int sampleRate);
    ~NoteSpectrum();
    NoteSpectrum(const NoteSpectrum&) = delete;
    NoteSpectrum& operator=(const NoteSpectrum&) = delete;

    int sampleRate() const { return sampleRate_; }
    // Mono samples ending at the moment shown (the last ~0.37 s of them are used; fewer are
    // taken as silence before them), `elapsedSeconds` after the last call, for the peak hold.
    void analyse(const float* samples, size_t count, double elapsedSeconds);

    // The spectrum, rising in key, and the highest level of each of its points lately.
    const std::vector<SpectrumPoint>& curve() const { return curve_; }
    const std::vector<SpectrumPoint>& held() const { return held_; }
    // The loudest level within half a semitone of `midiNote`.
    float keyLevel(int midiNote) const;

private:
    struct Fft;
    std::unique_ptr<Fft> fft_;
    int sampleRate_;
    size_t window_ = 0;
    std::vector<float> hann_;
    std::vector<float> power_;
    size_t firstBin_ = 0;
    size_t lastBin_ = 0;
    std::vector<SpectrumPoint> curve_;
    std::vector<SpectrumPoint> held_;
    std::vector<double> heldFor_;  // seconds since each held level was reached
};

}  // namespace rz::noteview
