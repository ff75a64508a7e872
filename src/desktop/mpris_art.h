#pragma once

// What MPRIS shows of a track beyond its name: its number on its album and its cover art.
// Any thread.

#include <optional>
#include <vector>

#include <QString>

#include "media/common/movie_types.h"

namespace rz {

// xesam:trackNumber: the leading number of the file's track tag ("3" or "3/12"), when it has
// one above 0.
std::optional<int> mprisTrackNumber(const std::vector<media::QTMetadataItem>& items);

// mpris:artUrl: the file's cover art as a file: URL into the cache folder, or empty when it has
// none. The picture is written there once, named by the hash of its bytes, so that tracks of
// one album share one file and a poll writes nothing.
QString mprisArtUrl(const QString& path);

}  // namespace rz
