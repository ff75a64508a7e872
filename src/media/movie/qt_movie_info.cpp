// The movie's track information: what its file's tags and streams say, read by MediaInfo once
// when the movie opened and kept by its engine.

#include "media/movie/movie_engine.h"
#include "media/movie/qt_movie.h"
#include "media/source/media_info.h"

namespace rz::media {

std::optional<std::string> QTMovie::displayName() const {
    const auto& info = engine_->info();
    if (!info) {
        return std::nullopt;
    }
    return info->displayName();
}

std::optional<std::string> QTMovie::copyright() const {
    const auto& info = engine_->info();
    return info ? info->copyright : std::nullopt;
}

int64_t QTMovie::dataSize() const {
    const auto& info = engine_->info();
    return info ? info->dataSize : 0;
}

std::vector<QTMetadataItem> QTMovie::metadataItems() const {
    const auto& info = engine_->info();
    return info ? info->items : std::vector<QTMetadataItem>{};
}

std::vector<std::string> QTMovie::trackFormatSummaries() const {
    const auto& info = engine_->info();
    return info ? info->trackFormatSummaries : std::vector<std::string>{};
}

}  // namespace rz::media
