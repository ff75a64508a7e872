#pragma once

// Second-order sections from the well-known audio-EQ cookbook formulas, in direct form I on
// doubles: the form whose state is the last inputs and outputs, so that a section's history can
// be handed to another set of coefficients when the sound changes without a click.
//
// Threads: the coefficient makers are pure (any thread); a BiquadState belongs to the one thread
// that runs it (the audio thread), and `run` is wait-free and allocates nothing.

#include <cmath>
#include <numbers>

namespace rz::media {

struct BiquadCoefficients {
    // Normalised by a0. The default is the identity (y = x, exactly).
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    bool identity = true;  // run copies the input through, bit for bit

    // Any thread. Shelves of `gainDb` below (low) or above (high) `cornerHz`, where the gain is
    // half its dB; `slope` 1 is the steepest shelf without a bump.
    static BiquadCoefficients lowShelf(double sampleRate, double cornerHz, double gainDb,
                                       double slope = 1.0);
    static BiquadCoefficients highShelf(double sampleRate, double cornerHz, double gainDb,
                                        double slope = 1.0);
    // Any thread. A band-pass of 0 dB at `centreHz`, `octaves` wide between its -3 dB points.
    static BiquadCoefficients bandPass(double sampleRate, double centreHz, double octaves);
    // Any thread. Second-order low- and high-passes at `cornerHz` with quality `q`; two in a
    // row with the Butterworth pair of q (kButterworthQ) make a fourth-order Butterworth.
    static BiquadCoefficients lowPass(double sampleRate, double cornerHz, double q);
    static BiquadCoefficients highPass(double sampleRate, double cornerHz, double q);
    static constexpr double kButterworthQ[2] = {0.54119610, 1.30656296};
};

struct BiquadState {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    // Audio thread; wait-free.
    double run(const BiquadCoefficients& c, double x) {
        const double y = c.identity ? x : c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // Audio thread; wait-free. A history that is not finite would make every later output NaN:
    // it starts again from silence.
    void restartIfNotFinite() {
        if (!std::isfinite(x1 + x2 + y1 + y2)) {
            *this = {};
        }
    }

    // Audio thread; wait-free. A decaying history would sink into denormal numbers, which cost
    // a hundred times more to multiply; below this it is inaudible (-600 dB).
    void flushDenormals() {
        constexpr double kTiny = 1e-30;
        auto flush = [](double& v) {
            if (std::fabs(v) < kTiny) {
                v = 0.0;
            }
        };
        flush(x1);
        flush(x2);
        flush(y1);
        flush(y2);
    }
};

namespace detail {

struct ShelfTerms {
    double a, cosW, twoSqrtAAlpha;
};

inline ShelfTerms shelfTerms(double sampleRate, double cornerHz, double gainDb, double slope) {
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * std::numbers::pi * cornerHz / sampleRate;
    const double alpha = std::sin(w) / 2.0 * std::sqrt((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
    return {a, std::cos(w), 2.0 * std::sqrt(a) * alpha};
}

inline BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1,
                                     double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0, false};
}

inline double passAlpha(double sampleRate, double cornerHz, double q) {
    return std::sin(2.0 * std::numbers::pi * cornerHz / sampleRate) / (2.0 * q);
}

}  // namespace detail

inline BiquadCoefficients BiquadCoefficients::lowPass(double sampleRate, double cornerHz,
                                                      double q) {
    const double c = std::cos(2.0 * std::numbers::pi * cornerHz / sampleRate);
    const double alpha = detail::passAlpha(sampleRate, cornerHz, q);
    return detail::normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

inline BiquadCoefficients BiquadCoefficients::highPass(double sampleRate, double cornerHz,
                                                       double q) {
    const double c = std::cos(2.0 * std::numbers::pi * cornerHz / sampleRate);
    const double alpha = detail::passAlpha(sampleRate, cornerHz, q);
    return detail::normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

inline BiquadCoefficients BiquadCoefficients::lowShelf(double sampleRate, double cornerHz,
                                                       double gainDb, double slope) {
    if (gainDb == 0.0) {
        return {};
    }
    const auto [a, c, r] = detail::shelfTerms(sampleRate, cornerHz, gainDb, slope);
    return detail::normalised(a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c),
                              a * ((a + 1) - (a - 1) * c - r), (a + 1) + (a - 1) * c + r,
                              -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - r);
}

inline BiquadCoefficients BiquadCoefficients::highShelf(double sampleRate, double cornerHz,
                                                        double gainDb, double slope) {
    if (gainDb == 0.0) {
        return {};
    }
    const auto [a, c, r] = detail::shelfTerms(sampleRate, cornerHz, gainDb, slope);
    return detail::normalised(a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c),
                              a * ((a + 1) + (a - 1) * c - r), (a + 1) - (a - 1) * c + r,
                              2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - r);
}

inline BiquadCoefficients BiquadCoefficients::bandPass(double sampleRate, double centreHz,
                                                       double octaves) {
    const double w = 2.0 * std::numbers::pi * centreHz / sampleRate;
    const double alpha =
        std::sin(w) * std::sinh(std::numbers::ln2 / 2.0 * octaves * w / std::sin(w));
    return detail::normalised(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos(w), 1.0 - alpha);
}

}  // namespace rz::media
