#pragma once

// The cover art a media file carries (an ID3 APIC frame, an MP4 "covr" atom, a FLAC or Vorbis
// picture): FFmpeg's attached picture, as the bytes of the image file it is.

#include <optional>
#include <string>

namespace rz::media {

struct CoverArt {
    std::string bytes;
    std::string extension;  // "jpg" or "png", by the picture's codec
};

// Any thread. Nothing when the file has no JPEG or PNG cover of at most kMaxCoverBytes, or
// cannot be read within about two seconds.
std::optional<CoverArt> readCoverArt(const std::string& path);

inline constexpr size_t kMaxCoverBytes = 16 * 1024 * 1024;

}  // namespace rz::media
