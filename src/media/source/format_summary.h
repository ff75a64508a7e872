#pragma once

// The short text that describes one track's format: "AAC, Stereo, 44.100 kHz, 256 kbit/s",
// "H.264, 1280 × 720, 29.97 fps". Private to the media layer.

#include <optional>
#include <string>

struct AVFormatContext;
struct AVStream;

namespace rz::media {

// Any thread. None for a stream that is not a track of its own (cover art, data, attachments).
std::optional<std::string> formatSummary(const AVFormatContext* input, const AVStream* stream);

}  // namespace rz::media
