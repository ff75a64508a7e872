#include "base/file_save.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace rz {
namespace {

constexpr QLatin1StringView kTemporaryMark(".saving-");
constexpr qsizetype kRandomLength = 6;
constexpr QLatin1StringView kRandomCharacters(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
// A running save writes its temporary from start to rename in far less than this, so one left
// unchanged this long belongs to a save that died (or to a machine that lost power).
constexpr time_t kStaleAfterSeconds = 60;
constexpr int kNameAttempts = 100;
constexpr int kMaxLinkHops = 40;  // the kernel's own limit on links followed in one lookup

bool isTemporaryOf(const QString& name, const QString& targetName) {
    const QString prefix = targetName + kTemporaryMark;
    if (name.size() != prefix.size() + kRandomLength || !name.startsWith(prefix)) {
        return false;
    }
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        if (!kRandomCharacters.contains(name[i])) {
            return false;
        }
    }
    return true;
}

// Only regular files: a folder, link or device of that name is not ours to remove.
void removeStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QString targetName = target.fileName();
    const time_t staleBefore = std::time(nullptr) - kStaleAfterSeconds;
    const QDir folder = target.dir();
    const QStringList names = folder.entryList({targetName + kTemporaryMark + QLatin1Char('*')},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isTemporaryOf(name, targetName)) {
            continue;
        }
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        struct stat status {};
        if (::lstat(file.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_mtime < staleBefore) {
            ::unlink(file.constData());
        }
    }
}

QString randomSuffix() {
    QString suffix(kRandomLength, Qt::Uninitialized);
    for (QChar& c : suffix) {
        c = kRandomCharacters[QRandomGenerator::global()->bounded(
            static_cast<int>(kRandomCharacters.size()))];
    }
    return suffix;
}

// The new file gets the old one's permissions, or the usual ones of a new file; until then no
// one else may read it.
int createTemporary(const QString& path, QByteArray* temporary) {
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        *temporary = QFile::encodeName(path + kTemporaryMark + randomSuffix());
        const int fd = ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              replacing ? 0600 : 0666);
        if (fd >= 0 && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
            const int reason = errno;
            ::close(fd);
            ::unlink(temporary->constData());
            errno = reason;
            return -1;
        }
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno != EINTR) {
            return false;
        }
        done += written > 0 ? written : 0;
    }
    return true;
}

// Synced before the rename, so that after a power loss the name never leads to a file whose
// bytes were not yet written; a file system that cannot sync is taken as it is.
bool syncAndClose(int fd) {
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int reason = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced) {
        errno = reason;
    }
    return synced && closed;
}

// A symbolic link stays a link: the file it leads to is the one replaced, with its temporary
// beside it so that the rename stays within its folder.
QString linkTarget(const QString& path) {
    QFileInfo file(path);
    for (int hop = 0; hop < kMaxLinkHops && file.isSymLink(); ++hop) {
        file.setFile(file.symLinkTarget());
    }
    return file.absoluteFilePath();
}

}  // namespace

bool saveFileWhole(const QString& linkOrPath, const QByteArray& bytes, QString* error) {
    const QString path = linkTarget(linkOrPath);
    removeStaleTemporaries(path);
    QByteArray temporary;
    const int fd = createTemporary(path, &temporary);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool saved = writeAll(fd, bytes);
    if (!saved) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
    } else {
        saved = syncAndClose(fd) &&
                ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    }
    if (!saved) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporary.constData());
    }
    return saved;
}

}  // namespace rz
