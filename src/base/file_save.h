#pragma once

// Replacing a small file whole: the bytes go to a temporary beside it, "NAME.saving-XXXXXX"
// (six letters or digits), that is synced and renamed over it only when complete, so the old
// file stays whole if anything fails. A save that dies before its rename leaves its temporary
// behind; the next save of the same file removes such leftovers. A symbolic link stays a link:
// the file it leads to is the one replaced, keeping its permissions. Any thread.

#include <QByteArray>
#include <QString>

namespace rz {

// False, with `error` set to the system's reason, when the file could not be replaced; the old
// file is then as it was and this save's temporary is gone.
bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace rz
