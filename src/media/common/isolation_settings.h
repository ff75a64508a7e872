#pragma once

// How the sound is narrowed to the part a musician wants to hear: what is panned at one place in
// the stereo field kept alone or taken away, which channels are heard, and a band of
// frequencies. Heard in playback and written into an export alike.

#include <cstdint>
#include <optional>
#include <string>

namespace rz::media {

struct IsolationSettings {
    enum class Pan : uint8_t { kOff, kKeep, kRemove };
    enum class Channels : uint8_t { kStereo, kLeft, kRight, kMono, kDifference };

    static constexpr float kDefaultWidth = 0.25F;
    // The band's edges and the frequency left untouched stay inside what a file can carry and a
    // filter can be made for at every device rate.
    static constexpr float kMaxHz = 20000.0F;

    Pan pan = Pan::kOff;
    float panPosition = 0.0F;        // -1 hard left .. 1 hard right, 0 the centre
    float panWidth = kDefaultWidth;  // 0 the narrowest .. 1 half of the field either side
    float keepBelowHz = 0.0F;        // below this the pan isolation leaves the sound as it is
    Channels channels = Channels::kStereo;
    float bandLowHz = 0.0F;   // a high-pass here; 0 none
    float bandHighHz = 0.0F;  // a low-pass here; 0 none

    bool operator==(const IsolationSettings&) const = default;
    bool panActive() const { return pan != Pan::kOff; }
    bool bandActive() const { return bandLowHz > 0.0F || bandHighHz > 0.0F; }
    bool neutral() const { return !panActive() && !bandActive() && channels == Channels::kStereo; }
};

// The bands a musician knows a part by: a bass, a guitar, a voice.
struct BandPreset {
    float lowHz;
    float highHz;
};
inline constexpr BandPreset kBandPresets[] = {
    {40.0F, 400.0F},
    {80.0F, 1200.0F},
    {200.0F, 4000.0F},
};

// The words of the channel choice as the tools spell them.
const char* channelsName(IsolationSettings::Channels channels);
std::optional<IsolationSettings::Channels> channelsFromName(const std::string& name);

inline const char* channelsName(IsolationSettings::Channels channels) {
    switch (channels) {
        case IsolationSettings::Channels::kLeft:
            return "left";
        case IsolationSettings::Channels::kRight:
            return "right";
        case IsolationSettings::Channels::kMono:
            return "mono";
        case IsolationSettings::Channels::kDifference:
            return "difference";
        case IsolationSettings::Channels::kStereo:
            break;
    }
    return "stereo";
}

inline std::optional<IsolationSettings::Channels> channelsFromName(const std::string& name) {
    using C = IsolationSettings::Channels;
    for (C c : {C::kStereo, C::kLeft, C::kRight, C::kMono, C::kDifference}) {
        if (name == channelsName(c)) {
            return c;
        }
    }
    return std::nullopt;
}

}  // namespace rz::media
