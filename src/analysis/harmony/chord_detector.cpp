#include "analysis/harmony/chord_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace rz::harmony {
namespace {

// The notes of each quality above its root, in the order of ChordQuality.
constexpr std::array<std::array<int, 4>, kChordQualities> kIntervals = {{
    {0, 4, 7, -1},  // major
    {0, 3, 7, -1},  // minor
    {0, 4, 7, 10},  // 7
    {0, 4, 7, 11},  // maj7
    {0, 3, 7, 10},  // m7
    {0, 3, 6, -1},  // dim
    {0, 2, 7, -1},  // sus2
    {0, 5, 7, -1},  // sus4
}};

// What one played note puts into the chroma: its own class with its octave harmonics, and the
// fifth and major third of its 3rd and 5th harmonics, each weaker by this much again.
constexpr double kHarmonicDecay = 0.6;
// How hard the chroma is compressed (log(1 + k x)) before matching: enough that a chord's third
// counts beside the bass, not so much that the faint classes between the notes count too.
constexpr double kCompression = 3.0;
// How much louder the bass note is than each other note of the chord, in the chroma.
constexpr double kBassWeight = 2.0;
// How much better a seventh chord must fit than its triad: the harmonics of a triad's notes
// already put some of the major seventh (the 3rd harmonic of the third) into the chroma.
constexpr double kFourNoteMargin = 0.02;
// A frame quieter than this against the loudest frame (40 dB) is silence.
constexpr double kSilentPowerRatio = 1e-4;
// A chroma whose loudest class is no louder than this against the mean of all holds no chord:
// white noise stands at 1.1 to 1.16, a band with drums mostly at 1.3 to 1.9, chords alone at 3
// and more.
constexpr double kLeastPeakRatio = 1.25;
// A stretch where fewer than half of the frames sound is silence with a little of its neighbours.
constexpr double kLeastSoundingShare = 0.5;

using Template = std::array<double, 12>;

Template noteProfile(int root) {
    Template t{};
    const double h = kHarmonicDecay;
    t[size_t(root % 12)] += 1.0 + h + h * h * h;              // harmonics 1, 2, 4
    t[size_t((root + 7) % 12)] += h * h + h * h * h * h * h;  // 3, 6
    t[size_t((root + 4) % 12)] += h * h * h * h;              // 5
    return t;
}

Template normalised(Template t) {
    double norm = 0.0;
    for (double x : t) {
        norm += x * x;
    }
    norm = std::sqrt(norm);
    if (norm > 0.0) {
        for (double& x : t) {
            x /= norm;
        }
    }
    return t;
}

// What the chroma of a stretch is matched as: compressed, so that the loudest notes (the bass
// and its own harmonics) do not drown the rest of the chord, and of unit length.
Template compressed(Template t) {
    const double loudest = *std::max_element(t.begin(), t.end());
    if (loudest > 0.0) {
        for (double& x : t) {
            x = std::log1p(kCompression * x / loudest);
        }
    }
    return normalised(t);
}

struct Candidate {
    Chord chord;
    Template sound;
    bool fourNotes = false;
};

// Every chord with each of its notes in the bass: an inversion's bass brings its own harmonics
// (the fifth above a major third in the bass is the major seventh of the chord), which a
// template of the chord alone would take for a seventh chord.
std::vector<Candidate> makeCandidates() {
    std::vector<Candidate> candidates;
    for (int q = 0; q < kChordQualities; ++q) {
        for (int root = 0; root < 12; ++root) {
            Template chord{};
            for (int interval : kIntervals[size_t(q)]) {
                if (interval >= 0) {
                    const Template note = noteProfile(root + interval);
                    for (size_t pc = 0; pc < 12; ++pc) {
                        chord[pc] += note[pc];
                    }
                }
            }
            for (int bass : kIntervals[size_t(q)]) {
                if (bass < 0) {
                    continue;
                }
                Template t = chord;
                const Template note = noteProfile(root + bass);
                for (size_t pc = 0; pc < 12; ++pc) {
                    t[pc] += kBassWeight * note[pc];
                }
                candidates.push_back(
                    {{false, root, ChordQuality(q)}, compressed(t), kIntervals[size_t(q)][3] >= 0});
            }
        }
    }
    return candidates;
}

}  // namespace

Chord matchChord(const Chroma& chroma) {
    static const std::vector<Candidate> candidates = makeCandidates();
    const double loudest = *std::max_element(chroma.begin(), chroma.end());
    double mean = 0.0;
    for (double x : chroma) {
        mean += x / 12.0;
    }
    if (!(loudest > 0.0) || loudest < kLeastPeakRatio * mean) {
        return {};
    }
    const Template c = compressed(chroma);
    double best = -std::numeric_limits<double>::infinity();
    Chord chord;
    for (const Candidate& candidate : candidates) {
        double fit = candidate.fourNotes ? -kFourNoteMargin : 0.0;
        for (size_t pc = 0; pc < 12; ++pc) {
            fit += c[pc] * candidate.sound[pc];
        }
        if (fit > best) {
            best = fit;
            chord = candidate.chord;
        }
    }
    return chord;
}

std::vector<TimedChord> detectChords(const ChromaFrames& frames,
                                     const std::vector<double>& starts) {
    std::vector<double> rising;
    for (double t : starts) {
        if (rising.empty() || t > rising.back()) {
            rising.push_back(t);
        }
    }
    const double end =
        frames.size() > 0 ? frames.time(frames.size() - 1) + frames.hopSeconds() : 0.0;
    const double floor = frames.loudestPower() * kSilentPowerRatio;
    std::vector<TimedChord> chords;
    for (size_t i = 0; i < rising.size(); ++i) {
        const double to = i + 1 < rising.size() ? rising[i + 1] : std::max(end, rising[i]);
        TimedChord timed{rising[i], {}};
        if (floor > 0.0 && frames.soundingShare(rising[i], to, floor) >= kLeastSoundingShare) {
            timed.chord = matchChord(frames.sum(rising[i], to));
        }
        chords.push_back(timed);
    }
    return chords;
}

std::vector<TimedChord> chordChanges(const std::vector<TimedChord>& chords) {
    std::vector<TimedChord> changes;
    for (const TimedChord& c : chords) {
        if (changes.empty() || !(changes.back().chord == c.chord)) {
            changes.push_back(c);
        }
    }
    return changes;
}

}  // namespace rz::harmony
