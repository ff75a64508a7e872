// The movie's track information: what its file's tags and streams say, read by MediaInfo.

#include "media/media_info.h"
#include "media/qt_movie.h"

namespace {

// Read from the file at each call: the calls come when a track is added and when the
// information window is refreshed. A read costs milliseconds for a sound file and tens of them
// for a video, whose streams are probed by decoding a picture or two.
std::optional<rz::media::MediaInfo> infoOf(const QTMovie& movie) {
    return rz::media::readMediaInfo(movie.path()).info;
}

}  // namespace

std::optional<std::string> QTMovie::displayName() const {
    const auto info = infoOf(*this);
    if (!info) {
        return std::nullopt;
    }
    return info->displayName();
}

std::optional<std::string> QTMovie::copyright() const {
    const auto info = infoOf(*this);
    return info ? info->copyright : std::nullopt;
}

int64_t QTMovie::dataSize() const {
    const auto info = infoOf(*this);
    return info ? info->dataSize : 0;
}

std::vector<QTMetadataItem> QTMovie::metadataItems() const {
    auto info = infoOf(*this);
    return info ? std::move(info->items) : std::vector<QTMetadataItem>{};
}

std::vector<std::string> QTMovie::trackFormatSummaries() const {
    auto info = infoOf(*this);
    return info ? std::move(info->trackFormatSummaries) : std::vector<std::string>{};
}
