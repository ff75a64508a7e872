/*
 * Finds what the player's Metadata shows beyond names: a track number from metadata items, and a
 * URL for the picture in the track's file. The functions share no state, and both return an empty
 * result when there is nothing to show.
 */
#include "desktop/mpris_art.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "base/file_save.h"
#include "base/paths.h"
#include "base/system_log.h"
#include "media/source/cover_art.h"

namespace rz {

std::optional<int> mprisTrackNumber(const std::vector<media::QTMetadataItem>& items) {
    for (const media::QTMetadataItem& item : items) {
        if (item.key != "trkn") {
            continue;
        }
        const QString text = QString::fromStdString(item.value).trimmed();
        bool ok = false;
        // "3/12" is cut to "3", and a plain "3" comes back whole. "0/12" or "A1" is passed over,
        // and the search goes on to the next "trkn" item.
        const int number = text.section(u'/', 0, 0).trimmed().toInt(&ok);
        if (ok && number > 0) {
            return number;
        }
    }
    return std::nullopt;
}

QString mprisArtUrl(const QString& path) {
    const std::optional<media::CoverArt> cover = media::readCoverArt(path.toStdString());
    if (!cover) {
        return {};
    }
    const QByteArray bytes = QByteArray::fromStdString(cover->bytes);
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const QString file =
        cacheFolder() + u'/' + name + u'.' + QString::fromStdString(cover->extension);
    if (!QFileInfo::exists(file)) {
        QString error;
        // Either failure ends in an empty URL, so metadataOf leaves mpris:artUrl out.
        if (!QDir().mkpath(cacheFolder()) || !saveFileWhole(file, bytes, &error)) {
            systemLog(QStringLiteral("mpris: the cover art of %1 could not be kept in %2 (%3).")
                          .arg(path, cacheFolder(), error)
                          .toStdString());
            return {};
        }
    }
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

}  // namespace rz
