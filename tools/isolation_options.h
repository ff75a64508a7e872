/*
 * Turns option and value pairs from a command line into one IsolationSettings. A tool's argument
 * loop offers each pair to take(), which checks numeric values through number() and stores what
 * passes in settings_; the tool reads settings() once the loop is done. Checks come before the
 * writes, so a refused value leaves the settings as they were. The caller passes an empty error
 * each time, because success does not clear it.
 */
#pragma once

// The options of the part heard, shared by the tools that play and that render: where in the
// stereo field to keep or remove, how wide, what stays untouched below, the channels, the band.

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "media/common/isolation_settings.h"

namespace rz::tools {

inline constexpr const char* kIsolationUsage =
    "the part heard: [--remove-pan P | --keep-pan P] [--pan-width W] [--keep-below HZ]\n"
    "                [--channels stereo|left|right|mono|difference] [--band LOW:HIGH]\n"
    "  pan -1 (left) .. 1 (right), 0 the centre; width 0..1; Hz 0..20000;\n"
    "  a band of 0:HIGH is a low-pass, LOW:0 a high-pass\n";

class IsolationOptions {
public:
    // True when `arg` is one of these options; `error` then says what is wrong with `text`, or
    // stays empty.
    bool take(std::string_view arg, std::string_view text, std::string* error) {
        using media::IsolationSettings;
        // Returns true because the option itself was recognised; false would send the caller on to
        // its own options.
        const auto bad = [&] {
            *error = "bad value for " + std::string(arg) + ": " + std::string(text);
            return true;
        };
        if (arg == "--remove-pan" || arg == "--keep-pan") {
            const std::optional<double> p = number(text, -1, 1);
            if (!p) {
                return bad();
            }
            const auto mode = arg == "--remove-pan" ? IsolationSettings::Pan::kRemove
                                                    : IsolationSettings::Pan::kKeep;
            // One panPosition serves both modes, so they exclude each other. Repeating the same
            // option is accepted and the later position wins.
            if (settings_.pan != IsolationSettings::Pan::kOff && settings_.pan != mode) {
                *error = "--remove-pan and --keep-pan cannot both be given";
                return true;
            }
            settings_.pan = mode;
            settings_.panPosition = static_cast<float>(*p);
        } else if (arg == "--pan-width") {
            const std::optional<double> w = number(text, 0, 1);
            if (!w) {
                return bad();
            }
            settings_.panWidth = static_cast<float>(*w);
        } else if (arg == "--keep-below") {
            const std::optional<double> hz = number(text, 0, IsolationSettings::kMaxHz);
            if (!hz) {
                return bad();
            }
            settings_.keepBelowHz = static_cast<float>(*hz);
        } else if (arg == "--channels") {
            const auto channels = media::channelsFromName(std::string(text));
            if (!channels) {
                return bad();
            }
            settings_.channels = *channels;
        } else if (arg == "--band") {
            // Splits at the first colon; a second one lands in the high part, where number()
            // refuses it.
            const size_t colon = text.find(':');
            if (colon == std::string_view::npos) {
                return bad();
            }
            const auto low = number(text.substr(0, colon), 0, IsolationSettings::kMaxHz);
            const auto high = number(text.substr(colon + 1), 0, IsolationSettings::kMaxHz);
            // Zero leaves an edge open, so the order counts only when both are positive: 0:200 and
            // 200:0 pass, 300:200 and 200:200 do not.
            if (!low || !high || (*low > 0 && *high > 0 && *low >= *high)) {
                return bad();
            }
            settings_.bandLowHz = static_cast<float>(*low);
            settings_.bandHighHz = static_cast<float>(*high);
        } else {
            return false;
        }
        return true;
    }

    const media::IsolationSettings& settings() const { return settings_; }

private:
    static std::optional<double> number(std::string_view text, double lo, double hi) {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // Parsing stops at the first character that does not fit, so the end check refuses "0.5x",
        // and empty text fails outright. "nan" parses and would slip past both range comparisons,
        // hence isfinite. The bounds themselves are accepted.
        if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < lo || value > hi) {
            return std::nullopt;
        }
        return value;
    }

    media::IsolationSettings settings_;
};

}  // namespace rz::tools
