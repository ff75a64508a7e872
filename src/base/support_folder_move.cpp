#include "base/support_folder_move.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include "base/paths.h"
#include "base/system_log.h"

namespace rz {
namespace {

// What the program keeps in its folder; a linked old folder gives up these and nothing else.
// The track database's journals belong to it and go wherever it goes.
const QStringList kOwnFiles{
    QStringLiteral("Rehearza.xml"),      QStringLiteral("windowposition"),
    QStringLiteral("Rehearza.mov"),      QStringLiteral("Tracks.sqlite"),
    QStringLiteral("Tracks.sqlite-wal"), QStringLiteral("Tracks.sqlite-journal"),
    QStringLiteral("Tracks.sqlite-shm"),
};
const QStringList kJournalSuffixes{QStringLiteral("-wal"), QStringLiteral("-journal"),
                                   QStringLiteral("-shm")};
constexpr qint64 kCopyChunk = 1 << 20;  // a megabyte at a time: a long take is hundreds of MB

void log(const QString& line) {
    systemLog(line.toStdString());
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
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

struct Content {
    qint64 size = -1;
    QByteArray hash;  // SHA-256; empty when the file cannot be read
    bool operator==(const Content& other) const {
        return !hash.isEmpty() && size == other.size && hash == other.hash;
    }
};

Content contentOf(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    return {file.size(), hash.result()};
}

// Copies `source` to `copy` (replacing what is there), syncs it and reads it back: true only
// when the copy on the disk has the source's size and hash.
bool copyVerified(const QString& source, const QString& copy, QString* error) {
    QFile::remove(copy);
    QFile from(source);
    QFile to(copy);
    if (!from.open(QIODevice::ReadOnly)) {
        *error = from.errorString();
        return false;
    }
    if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = to.errorString();
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 copied = 0;
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(kCopyChunk);
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError) {
            *error = from.errorString();
            return false;
        }
        hash.addData(chunk);
        if (to.write(chunk) != chunk.size()) {
            *error = to.errorString();
            return false;
        }
        copied += chunk.size();
    }
    if (!to.flush() || ::fsync(to.handle()) != 0) {
        *error = to.errorString().isEmpty() ? systemError() : to.errorString();
        return false;
    }
    to.close();
    if (!(contentOf(copy) == Content{copied, hash.result()})) {
        *error = QStringLiteral("the copy does not read back the same");
        return false;
    }
    return true;
}

// "Tracks.sqlite-wal" belongs to "Tracks.sqlite"; every other file is its own.
QString familyOf(const QString& name) {
    for (const QString& suffix : kJournalSuffixes) {
        if (name.endsWith(suffix)) {
            return name.chopped(suffix.size());
        }
    }
    return name;
}

// "Rehearza.xml" kept as "Rehearza (old 2027-01-03).xml"; `number` tells apart those of a day.
QString datedName(const QString& name, int number) {
    const qsizetype dot = name.indexOf(u'.', 1);
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot);
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    return number == 1 ? QStringLiteral("%1 (old %2)%3").arg(stem, date, rest)
                       : QStringLiteral("%1 (old %2, %3)%4").arg(stem, date).arg(number).arg(rest);
}

// The old folder's regular files (all of them, or only the program's own when the folder is a
// link), and how many others it holds; else the errno of why it cannot be read.
int listOldFiles(const QString& folder, bool ownOnly, QStringList* names, int* others) {
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (listing == nullptr) {
        return errno;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        struct stat status {};
        if (name == u'.' || name == QLatin1String("..") ||
            ::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(status.st_mode) && (!ownOnly || kOwnFiles.contains(name))) {
            names->append(name);
        } else {
            ++*others;
        }
    }
    const int read = errno;
    ::closedir(listing);
    return read;
}

// One old file, where its copy is made, and the name it takes in the new folder.
struct Placement {
    QString from;
    QString copy;
    QString to;
};

// The names a family may have in a folder: its head and the head's journals.
QStringList familyNames(const QString& head) {
    QStringList names{head};
    for (const QString& suffix : kJournalSuffixes) {
        names.append(head + suffix);
    }
    return names;
}

bool anyExists(const QString& folder, const QStringList& names) {
    for (const QString& name : names) {
        if (QFileInfo::exists(folder + u'/' + name)) {
            return true;
        }
    }
    return false;
}

// Whether the new folder holds the family under `as` (its own name or a dated one), exactly:
// every old member there the same, and nothing of the family that the old folder lacks.
bool heldAs(const QString& oldFolder, const QString& newFolder, const QString& head,
            const QStringList& members, const QString& as) {
    for (const QString& name : familyNames(head)) {
        const QString there = newFolder + u'/' + as + name.mid(head.size());
        const bool old = members.contains(name);
        if (old != QFileInfo::exists(there) ||
            (old && !(contentOf(oldFolder + u'/' + name) == contentOf(there)))) {
            return false;
        }
    }
    return true;
}

// What the move of the old folder found and did, file by file, for the log and the notice.
struct Plan {
    std::vector<Placement> placements;
    QStringList moved;         // names that move under their own name
    QStringList keptBeside;    // "“X” as “Y”", for old files kept beside newer ones
    QStringList alreadyThere;  // old files the new folder holds the same
};

// Each family goes whole: under its own names, or, when the new folder holds different files
// of the family, all of it under one dated name, so that a database keeps its own journal.
Plan planMove(const QString& oldFolder, const QString& newFolder, const QStringList& names) {
    QMap<QString, QStringList> families;
    for (const QString& name : names) {
        families[familyOf(name)].append(name);
    }
    Plan plan;
    for (auto family = families.cbegin(); family != families.cend(); ++family) {
        const QString& head = family.key();
        const QStringList& members = family.value();
        if (heldAs(oldFolder, newFolder, head, members, head)) {
            plan.alreadyThere += members;
            continue;
        }
        QString target = head;
        if (anyExists(newFolder, familyNames(head))) {
            int number = 1;
            while (anyExists(newFolder, familyNames(datedName(head, number))) &&
                   !heldAs(oldFolder, newFolder, head, members, datedName(head, number))) {
                ++number;
            }
            target = datedName(head, number);
            plan.keptBeside.append(
                QStringLiteral("\u201c%1\u201d as \u201c%2\u201d").arg(head, target));
            // Kept so by a move that stopped before the old files went: once is enough.
            if (heldAs(oldFolder, newFolder, head, members, target)) {
                plan.alreadyThere += members;
                continue;
            }
        }
        for (const QString& name : members) {
            const QString to = newFolder + u'/' + target + name.mid(head.size());
            plan.placements.push_back(
                {oldFolder + u'/' + name, to + QStringLiteral(".moving"), to});
            if (target == head) {
                plan.moved.append(name);
            }
        }
    }
    return plan;
}

void removeCopies(const std::vector<Placement>& placements) {
    for (const Placement& placement : placements) {
        QFile::remove(placement.copy);
    }
}

// Copies, verifies and places every file; the old ones stay until all of them are placed.
bool carryOut(const Plan& plan, const QString& oldFolder, const QString& newFolder) {
    QString error;
    for (const Placement& placement : plan.placements) {
        if (!copyVerified(placement.from, placement.copy, &error)) {
            removeCopies(plan.placements);
            log(QStringLiteral("moveOldSupportFolder: %1 could not be copied to %2 (%3); nothing "
                               "was moved, and the files stay in %4.")
                    .arg(placement.from, newFolder, error, oldFolder));
            return false;
        }
    }
    for (const Placement& placement : plan.placements) {
        // Never over a file: one made meanwhile stops the move, with the old files in place.
        if (!QFile::rename(placement.copy, placement.to)) {
            removeCopies(plan.placements);
            log(QStringLiteral("moveOldSupportFolder: %1 could not be given its name %2; the "
                               "files stay in %3.")
                    .arg(placement.copy, placement.to, oldFolder));
            return false;
        }
    }
    if (!syncPath(newFolder)) {
        log(QStringLiteral("moveOldSupportFolder: %1 could not be synced (%2); the files stay "
                           "in %3 as well.")
                .arg(newFolder, systemError(), oldFolder));
        return true;  // the copies are whole; the next start finds them the same and goes on
    }
    for (const Placement& placement : plan.placements) {
        QFile::remove(placement.from);
    }
    for (const QString& name : plan.alreadyThere) {
        QFile::remove(oldFolder + u'/' + name);
    }
    return true;
}

// The folders left empty; any that still hold something stay.
void removeEmptyOldFolders(const QString& oldFolder) {
    QDir().rmdir(oldFolder);
    QDir().rmdir(homeFolder() + QStringLiteral("/Library/Application Support"));
    QDir().rmdir(homeFolder() + QStringLiteral("/Library"));
}

QString movedLine(const Plan& plan, const QString& oldFolder, const QString& newFolder, bool linked,
                  int others) {
    QString line =
        QStringLiteral("Moved Rehearza's files from %1 to %2:").arg(oldFolder, newFolder);
    line += plan.moved.isEmpty() ? QStringLiteral(" none under their own names.")
                                 : u' ' + plan.moved.join(QStringLiteral(", ")) + u'.';
    if (!plan.keptBeside.isEmpty()) {
        line += QStringLiteral(" Kept beside the newer ones there: %1.")
                    .arg(plan.keptBeside.join(QStringLiteral(", ")));
    }
    if (!plan.alreadyThere.isEmpty()) {
        line += QStringLiteral(" Already there, the same: %1.")
                    .arg(plan.alreadyThere.join(QStringLiteral(", ")));
    }
    if (others > 0) {
        line += linked ? QStringLiteral(
                             " Left in the linked folder: %1 files that are not "
                             "Rehearza's.")
                             .arg(others)
                       : QStringLiteral(" Left in %1: %2 entries that are not files.")
                             .arg(oldFolder)
                             .arg(others);
    }
    return line;
}

}  // namespace

SupportFolderMove moveOldSupportFolder() {
    const QString oldFolder = oldApplicationSupportFolder();
    struct stat status {};
    if (::lstat(QFile::encodeName(oldFolder).constData(), &status) != 0) {
        return {};
    }
    const bool linked = S_ISLNK(status.st_mode);
    QStringList names;
    int others = 0;
    const int unread = listOldFiles(oldFolder, linked, &names, &others);
    if (unread == ENOENT || unread == ENOTDIR) {
        return {};  // a link to nothing, or a file of that name: none of the program's files
    }
    if (unread != 0) {
        log(QStringLiteral("moveOldSupportFolder: %1 cannot be read (%2); its files stay there, "
                           "and the move is tried again at the next start.")
                .arg(oldFolder, QString::fromLocal8Bit(std::strerror(unread))));
        return {false, {}, {}};
    }
    if (names.isEmpty()) {
        if (!linked) {
            removeEmptyOldFolders(oldFolder);
        }
        return {};
    }
    const QString newFolder = applicationSupportFolder();
    if (!QDir().mkpath(newFolder)) {
        log(QStringLiteral("moveOldSupportFolder: %1 cannot be made; the files stay in %2.")
                .arg(newFolder, oldFolder));
        return {false, {}, {}};
    }
    const Plan plan = planMove(oldFolder, newFolder, names);
    if (!carryOut(plan, oldFolder, newFolder)) {
        return {false, {}, {}};
    }
    if (!linked) {
        removeEmptyOldFolders(oldFolder);
    }
    log(movedLine(plan, oldFolder, newFolder, linked, others));
    if (plan.keptBeside.isEmpty()) {
        return {};
    }
    return {true,
            QCoreApplication::translate("SupportFolderMove",
                                        "Rehearza found older copies of its files beside newer "
                                        "ones and kept both."),
            QCoreApplication::translate("SupportFolderMove", "In %1 the older ones are kept: %2.")
                .arg(newFolder, plan.keptBeside.join(QStringLiteral(", ")))};
}

}  // namespace rz
