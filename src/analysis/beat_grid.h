#pragma once

// The beats of a track and the bars they make: what the beat tracker finds, and what the user
// makes of it. Times are seconds of the track (media time), in either speed and direction.

#include <cstddef>
#include <vector>

namespace rz::analysis {

struct BeatGrid {
    std::vector<double> beats;  // in order of time
    double tempo = 0.0;         // beats per minute
    int beatsPerBar = 4;
    // The beat that starts the first bar; every beatsPerBar-th beat from it starts one too.
    // The beats before it are an upbeat.
    int firstDownbeat = 0;

    bool empty() const { return beats.empty(); }
    bool isDownbeat(std::size_t beat) const {
        const long offset = static_cast<long>(beat) - firstDownbeat;
        return beatsPerBar > 0 && offset >= 0 && offset % beatsPerBar == 0;
    }
    std::vector<double> downbeats() const {
        std::vector<double> bars;
        for (std::size_t beat = 0; beat < beats.size(); ++beat) {
            if (isDownbeat(beat)) {
                bars.push_back(beats[beat]);
            }
        }
        return bars;
    }
    bool operator==(const BeatGrid&) const = default;
};

}  // namespace rz::analysis
