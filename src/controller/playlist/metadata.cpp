// Artist and album of a file, from the metadata items of its movie.

#include <algorithm>
#include <string_view>

#include <QStringDecoder>

#include "controller/controller.h"

using rz::media::QTMetadataItem;
using rz::media::QTMovie;

namespace {

// Keys and values are read as at most 255 bytes, ending at their first NUL.
constexpr std::size_t kMaxItemBytes = 255;

std::string_view itemText(const std::string& bytes) {
    std::string_view text(bytes.data(), std::min(bytes.size(), kMaxItemBytes));
    return text.substr(0, text.find('\0'));
}

// The item's value when its key holds one of the two markers (case-sensitive, anywhere in the
// key); a value that is not UTF-8 yields nothing.
std::optional<QString> valueIfKeyHolds(const QTMetadataItem& item, std::string_view marker,
                                       std::string_view reversed) {
    const std::string_view key = itemText(item.key);
    if (key.find(marker) == std::string_view::npos &&
        key.find(reversed) == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view value = itemText(item.value);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text =
        decoder.decode(QByteArrayView(value.data(), static_cast<qsizetype>(value.size())));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<QString> RZController::parseMetaDataItemForArtist(const QTMetadataItem& item) const {
    return valueIfKeyHolds(item, "ART", "TRA");
}

std::optional<QString> RZController::parseMetaDataItemForAlbum(const QTMetadataItem& item) const {
    return valueIfKeyHolds(item, "alb", "bla");
}

std::optional<QString> RZController::parseArtistMetaData(const QTMovie& movie) const {
    for (const QTMetadataItem& item : movie.metadataItems()) {
        if (auto value = parseMetaDataItemForArtist(item)) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<QString> RZController::parseAlbumMetaData(const QTMovie& movie) const {
    for (const QTMetadataItem& item : movie.metadataItems()) {
        if (auto value = parseMetaDataItemForAlbum(item)) {
            return value;
        }
    }
    return std::nullopt;
}
