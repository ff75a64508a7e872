#include "analysis/harmony/key_detector.h"

#include <dsp/keydetection/GetKeyMode.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace rz::harmony {
namespace {

// How many of the detector's frames its chroma is averaged over, and its key choices
// median-filtered over: the defaults of the library's own key plugin.
constexpr double kAverageFrames = 10.0;
constexpr int kMinimumRate = 8000;
constexpr int kKeys = 24;  // the detector's keys: 1..12 major from C, 13..24 minor from C

}  // namespace

std::optional<Key> detectKey(const std::vector<float>& mono, int sampleRate, double tuningCents) {
    if (sampleRate < kMinimumRate) {
        return std::nullopt;
    }
    const float concertA = float(440.0 * std::pow(2.0, tuningCents / 1200.0));
    GetKeyMode detector(sampleRate, concertA, kAverageFrames, kAverageFrames);
    const size_t block = detector.getBlockSize();
    const size_t hop = detector.getHopSize();
    std::array<int, kKeys + 1> votes{};
    std::vector<double> frame(block);
    bool sounding = false;
    for (size_t start = 0; start + block <= mono.size(); start += hop) {
        bool silent = true;
        for (size_t i = 0; i < block; ++i) {
            frame[i] = mono[start + i];
            silent = silent && mono[start + i] == 0.0f;
        }
        const int key = detector.process(frame.data());
        sounding = sounding || !silent;
        if (!silent && key >= 1 && key <= kKeys) {
            ++votes[size_t(key)];
        }
    }
    const auto most = std::max_element(votes.begin() + 1, votes.end());
    if (!sounding || *most == 0) {
        return std::nullopt;
    }
    const int key = int(most - votes.begin());
    return Key{(key - 1) % 12, key > 12};
}

}  // namespace rz::harmony
