// Reading the stored play list at start-up and writing it back at the end of the run.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <optional>

#include "base/paths.h"
#include "base/system_log.h"
#include "controller/controller.h"
#include "playlist/play_list_file.h"
#include "ui/notice.h"

namespace {

QString playListPath() {
    return rz::applicationSupportFolder() + QStringLiteral("/Rehearza.xml");
}

void log(const QString& line) {
    systemLog(line.toStdString());
}

// Keeps what could not be read beside the list ("Rehearza.xml.damaged-20261218-153012"), so
// that writing this run's list over it loses nothing.
// The copy's path, or none when no copy could be made.
std::optional<QString> keepCopyOf(const QString& path) {
    const QString copy = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::copy(path, copy)) {
        log(QStringLiteral("loadPlayList: a copy of the stored list was kept as %1").arg(copy));
        return copy;
    }
    return std::nullopt;
}

}  // namespace

void RZController::loadPlayList() {
    const QString path = playListPath();
    const rz::PlayListFileContents contents = rz::readPlayListFile(path);
    if (!contents.problem.isEmpty() && !contents.missing) {
        log(QStringLiteral("loadPlayList: %1 %2").arg(path, contents.problem));
        const std::optional<QString> copy = keepCopyOf(path);
        if (!copy) {
            log(QStringLiteral("loadPlayList: no copy of %1 could be kept; it will not be "
                               "replaced when Rehearza ends")
                    .arg(path));
            keepPlayListFile = true;
        }
        const QString detail =
            copy ? tr("A copy of it was kept as \u201c%1\u201d. The list starts with what "
                      "could be read.")
                       .arg(QDir::toNativeSeparators(*copy))
                 : tr("It is left as it is and will not be replaced. The list starts with "
                      "what could be read.");
        // The window is not there yet while the controller starts.
        QTimer::singleShot(0, this, [this, detail] {
            rz::showNotice(mainWindow, tr("Your play list could not be read in full."), detail);
        });
    }
    for (const PlayListEntry& entry : contents.entries) {
        insertPlayListEntry(static_cast<int>(trackArray.size()), entry);
    }
    reloadPlayList();
}

void RZController::savePlayList() {
    const QString path = playListPath();
    if (keepPlayListFile) {
        log(QStringLiteral("savePlayList: %1 was not replaced, since it could not be read "
                           "and no copy of it could be kept")
                .arg(path));
        return;
    }
    QList<PlayListEntry> entries;
    entries.reserve(trackArray.size());
    for (int row = 0; row < trackArray.size(); ++row) {
        PlayListEntry entry;
        entry.track = trackArray[row];
        entry.artist = artistArray[row];
        entry.album = albumArray[row];
        entry.displayName = displayNamesArray[row];
        entry.duration = durations[row];
        entry.timescale = timescaleArray[row];
        entry.bass = bassArray[row];
        entry.treble = trebleArray[row];
        entries.append(entry);
    }
    // The whole chain of folders: on a fresh system not even ~/.local/share may exist yet.
    QDir().mkpath(rz::applicationSupportFolder());
    QString error;
    if (!rz::writePlayListFile(path, entries, &error)) {
        log(QStringLiteral("savePlayList: %1 could not be written (%2)").arg(path, error));
    }
}
