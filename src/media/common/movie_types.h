#pragma once

// The small value types that a movie hands out and the rooms behind it fill in.

#include <array>
#include <string>

namespace rz::media {

// One metadata item of a movie: a four-character item key in the style of movie files
// ("©nam", "©ART", "©alb", "aART", "cprt", ...; UTF-8) and its value as bytes.
struct QTMetadataItem {
    // Whatever the file's own tag format, every key is given as an iTunes short-form key.
    static constexpr const char* kKeySpace = "itsk";
    std::string key;
    std::string value;
};

// One reading of the meters: what was heard over the last ~100 ms.
struct QTMeterReading {
    static constexpr int kChannels = 2;
    static constexpr int kMaxBands = 8;
    int channels = kChannels;
    int bands = 4;
    std::array<float, kChannels> averagePowerDb{};  // per channel, dBFS (full-scale sine: -3)
    std::array<float, kChannels> peakHoldDb{};
    std::array<std::array<float, kMaxBands>, kChannels> bandLevels{};  // 0..1, low band first
};

// What plays before a pass of the A-B loop: nothing, clicks at a tempo, or silence, before each
// pass or only before the first one after the movie starts to play. Heard only, never written.
struct QTCountIn {
    enum class Kind { kOff, kClicks, kGap };
    Kind kind = Kind::kOff;
    bool everyPass = true;
    int clicks = 4;
    double beatSeconds = 0.5;  // from one click to the next
    double gapSeconds = 2.0;
};

}  // namespace rz::media
