/*
 * Finds one key for a whole sound by adding up its chroma frames and correlating the total with a
 * major and a minor profile on each tonic. The best of the 24 fits wins, provided it is positive.
 */
#include "analysis/harmony/key_detector.h"

#include <cmath>

namespace rz::harmony {
namespace {

// How strongly each class above the tonic belongs to a key, as listeners rated them
// (Krumhansl and Kessler, 1982).
constexpr double kMajorProfile[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                      2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr double kMinorProfile[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                      2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

// Pearson's correlation of the chroma, read from `tonic` up, with a profile.
double correlation(const Chroma& chroma, int tonic, const double* profile) {
    double meanChroma = 0.0, meanProfile = 0.0;
    for (int i = 0; i < 12; ++i) {
        // The mean is the same from whichever tonic the classes are read, so no turning is needed
        // here.
        meanChroma += chroma[size_t(i)] / 12.0;
        meanProfile += profile[i] / 12.0;
    }
    double product = 0.0, chromaSquares = 0.0, profileSquares = 0.0;
    for (int i = 0; i < 12; ++i) {
        // For tonic 9 (A), i = 3 reads class 0 (C), A's minor third.
        const double x = chroma[size_t((tonic + i) % 12)] - meanChroma;
        const double y = profile[i] - meanProfile;
        product += x * y;
        chromaSquares += x * x;
        profileSquares += y * y;
    }
    const double spread = std::sqrt(chromaSquares * profileSquares);
    // A perfectly flat chroma has no spread; it counts as no fit rather than dividing by zero.
    return spread > 0.0 ? product / spread : 0.0;
}

}  // namespace

std::optional<Key> detectKey(const ChromaFrames& frames) {
    if (frames.size() == 0 || frames.loudestPower() <= 0.0) {
        return std::nullopt;
    }
    // The sum leaves out its upper bound, so the range ends one hop past the last frame's centre.
    const Chroma whole = frames.sum(0.0, frames.time(frames.size() - 1) + frames.hopSeconds());
    std::optional<Key> best;
    double bestFit = 0.0;
    for (int tonic = 0; tonic < 12; ++tonic) {
        for (bool minor : {false, true}) {
            const double fit = correlation(whole, tonic, minor ? kMinorProfile : kMajorProfile);
            if (!best || fit > bestFit) {
                best = Key{tonic, minor};
                bestFit = fit;
            }
        }
    }
    return bestFit > 0.0 ? best : std::nullopt;
}

}  // namespace rz::harmony
