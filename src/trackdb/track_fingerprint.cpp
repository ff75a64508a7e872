#include "trackdb/track_fingerprint.h"

#include <algorithm>
#include <array>

#include <QCryptographicHash>
#include <QFile>

namespace rz {

namespace {

// Blocks large enough to pass over a container's header and its padding, small enough to read
// in well under a millisecond from the cache.
constexpr qint64 kBlockBytes = 64 * 1024;
constexpr int kHashHexDigits = 32;  // 128 bits of SHA-256: far beyond any library's collisions

}  // namespace

std::optional<QString> trackFingerprint(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::array<qint64, 3> offsets{0, std::max<qint64>(0, size / 2 - kBlockBytes / 2),
                                        std::max<qint64>(0, size - kBlockBytes)};
    for (const qint64 offset : offsets) {
        if (!file.seek(offset)) {
            if (error) {
                *error = file.errorString();
            }
            return std::nullopt;
        }
        const QByteArray block = file.read(kBlockBytes);
        if (block.isEmpty() && size > 0) {
            if (error) {
                *error = file.errorString();
            }
            return std::nullopt;
        }
        hash.addData(block);
    }
    return QString::number(size) + QLatin1Char('-') +
           QString::fromLatin1(hash.result().toHex().left(kHashHexDigits));
}

}  // namespace rz
