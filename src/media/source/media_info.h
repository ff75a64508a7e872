#pragma once

// What a media file says about itself: its tags as metadata items in the four-character style
// of movie files, whatever its own tag format, a short format summary per track, and the
// attributes derived from them. Read once, with an input of its own, and kept by the movie.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/common/movie_types.h"

namespace rz::media {

struct MediaInfo {
    std::string fileName;                  // the last component of the path
    std::optional<std::string> title;      // the title tag, when it has text
    std::optional<std::string> copyright;  // the copyright tag, when it has text
    int64_t dataSize = 0;                  // bytes of media data (the file less its tags/index)
    bool hasVideo = false;                 // a moving picture; cover art does not count
    // Ordered by kind (title, artist, album artist, album, ...), so that the track's own artist
    // always comes before the album artist. Keys and values at most kMaxItemBytes.
    std::vector<QTMetadataItem> items;
    std::vector<std::string> trackFormatSummaries;  // one per audio, video or text track

    static constexpr size_t kMaxItemBytes = 255;

    std::string displayName() const { return title.value_or(fileName); }
};

struct MediaInfoResult {
    std::optional<MediaInfo> info;  // none when the file cannot be read as media
    std::string error;              // why not, one sentence
};

// Any thread. Reads `path` within about two seconds whatever the file.
MediaInfoResult readMediaInfo(const std::string& path);

// Any thread. `value` as the text of an item: up to its first NUL byte, converted from Latin-1
// when it is not UTF-8 (older RIFF INFO and ID3v1 tags), and cut to at most kMaxItemBytes
// bytes without splitting a character.
std::string itemText(std::string_view value);

}  // namespace rz::media
