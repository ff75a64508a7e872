/*
 * Tries once, in the constructor, to take a lock file in the application-support folder and keeps
 * the answer in held_, which main passes on to the controller. The destructor lets the lock go.
 */
#include "app/files_lock.h"

#include <QDir>
#include <QLockFile>

#include "base/paths.h"
#include "base/system_log.h"

namespace rz {

FilesLock::FilesLock() {
    const QString folder = applicationSupportFolder();
    QDir().mkpath(folder);
    lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/Rehearza.lock"));
    // A timeout of 0 means a single attempt, so start-up does not wait for another player to end.
    held_ = lock_->tryLock(0);
    if (held_) {
        return;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    // Other errors, such as missing write permission, go to the second message.
    if (lock_->error() == QLockFile::LockFailedError &&
        lock_->getLockInfo(&pid, &host, &application)) {
        systemLog(QStringLiteral("Another Rehearza (pid %1) keeps the play list and the window "
                                 "frame; this one saves neither when it ends.")
                      .arg(pid)
                      .toStdString());
    } else {
        systemLog(QStringLiteral("%1 cannot be locked; this Rehearza saves neither the play "
                                 "list nor the window frame when it ends.")
                      .arg(lock_->fileName())
                      .toStdString());
    }
}

FilesLock::~FilesLock() = default;

}  // namespace rz
