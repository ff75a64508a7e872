/*
 * Brings the files over in two passes, so the old folder stays complete until every copy has
 * succeeded. The first pass copies each file through copyWhole, and a failure returns before
 * anything old is removed. A later call can then pick up where this one stopped: targets that
 * exist are skipped, and a target gets its final name only once it is whole. The second pass
 * removes the listed originals and then the emptied folders.
 */
#include "base/support_folder_move.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/paths.h"
#include "base/system_log.h"

namespace rz {
namespace {

void log(const QString& line) {
    systemLog(line.toStdString());
}

// Works for files and for folders, since a read-only descriptor is enough for fsync on either.
bool syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A copy under a temporary name, synced, then renamed: `target` is either whole or absent.
bool copyWhole(const QString& source, const QString& target, QString* error) {
    const QString temporary = target + QStringLiteral(".moving");
    // QFile::copy refuses to overwrite, so a leftover from an interrupted run would block every
    // later attempt.
    QFile::remove(temporary);
    QFile from(source);
    if (!from.copy(temporary)) {
        *error = from.errorString();
        QFile::remove(temporary);
        return false;
    }
    // Synced before the rename, so the final name never points to contents still waiting to be
    // written.
    if (!syncPath(temporary) || !QFile::rename(temporary, target)) {
        *error = QStringLiteral("%1 could not be synced and renamed").arg(temporary);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace

void moveOldSupportFolder() {
    const QString oldFolder = oldApplicationSupportFolder();
    QDir old(oldFolder);
    if (!old.exists()) {
        return;
    }
    const QString newFolder = applicationSupportFolder();
    if (!QDir().mkpath(newFolder)) {
        log(QStringLiteral("moveOldSupportFolder: %1 cannot be made; the files stay in %2.")
                .arg(newFolder, oldFolder));
        return;
    }
    // Subfolders are not listed, so they stay where they are. The list is taken once, and the
    // removal below touches only files the copying loop has dealt with.
    const QFileInfoList files = old.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        const QString target = newFolder + u'/' + file.fileName();
        QString error;
        if (!QFileInfo::exists(target) && !copyWhole(file.filePath(), target, &error)) {
            log(QStringLiteral("moveOldSupportFolder: %1 could not be copied to %2 (%3); the "
                               "files stay in %4.")
                    .arg(file.filePath(), newFolder, error, oldFolder));
            return;
        }
    }
    // The renames are entries of the folder itself, so it is synced too before the originals go.
    syncPath(newFolder);
    for (const QFileInfo& file : files) {
        QFile::remove(file.filePath());
    }
    // The folders left empty; any that still hold something stay.
    old.rmdir(oldFolder);
    // Innermost first: a parent can be empty only once its child is gone.
    old.rmdir(homeFolder() + QStringLiteral("/Library/Application Support"));
    old.rmdir(homeFolder() + QStringLiteral("/Library"));
    log(QStringLiteral("Moved Rehearza's files from %1 to %2.").arg(oldFolder, newFolder));
}

}  // namespace rz
