// The play-list table: its data source, the open panel, removing, clearing and loading entries.

#include <climits>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include "base/paths.h"
#include "base/system_log.h"
#include "controller/controller.h"
#include "controller/playlist/missing_files.h"
#include "controller/playlist/play_list_model.h"
#include "controller/playlist/play_list_time.h"
#include "controller/transport/transport.h"
#include "playlist/play_list_file.h"
#include "ui/images.h"
#include "ui/notice.h"

namespace {

// The types the open panel offers, each in lower and in upper case: those a player of the
// first platform opened, then the free formats that Linux desktops keep their sound and films in.
const char* const kOpenPanelTypes[] = {
    "avi", "mp4", "m4v",  "mov",  "mp3", "m4a",  "m4p",  "aiff", "aif",  "aifc", "wav",
    "dv",  "wmv", "caf",  "flac", "ogg", "oga",  "opus", "webm", "mkv",  "mka",  "AVI",
    "MP4", "M4V", "MOV",  "MP3",  "M4A", "M4P",  "AIFF", "AIF",  "AIFC", "WAV",  "DV",
    "WMV", "CAF", "FLAC", "OGG",  "OGA", "OPUS", "WEBM", "MKV",  "MKA"};

// Takes what follows the last dot of the file name alone, so a dot in a folder name does not
// count. "a.tar.gz" gives "gz"; a name with no dot, or with one at its end, gives an empty string.
QString pathExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Matches case exactly against the panel's list: "mp3" and "MP3" pass, "Mp3" does not. An empty
// extension matches nothing.
bool isOpenPanelType(const QString& extension) {
    for (const char* type : kOpenPanelTypes) {
        if (extension == QLatin1String(type)) {
            return true;
        }
    }
    return false;
}

// Unlike isOpenPanelType, this ignores case, so upper and lower case extensions get the same icon.
bool extensionIn(const QString& extension, std::initializer_list<const char*> list) {
    for (const char* candidate : list) {
        if (extension.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Gives -1 both when nothing is selected and when the table or its selection model is not there
// yet, so callers need only test for a negative row.
int RZController::selectedRow() const {
    if (playList == nullptr || playList->selectionModel() == nullptr) {
        return -1;
    }
    const QModelIndexList rows = playList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// An entry is spread over ten parallel lists, and one index must mean the same entry in all of
// them. A new field therefore has to be inserted here and removed in removePlayListEntry too. An
// index equal to the size appends. The table is not redrawn until reloadPlayList is called.
void RZController::insertPlayListEntry(int index, const PlayListEntry& entry) {
    trackArray.insert(index, entry.track);
    artistArray.insert(index, entry.artist);
    albumArray.insert(index, entry.album);
    displayNamesArray.insert(index, entry.displayName);
    durations.insert(index, entry.duration);
    timescaleArray.insert(index, entry.timescale);
    bassArray.insert(index, entry.bass);
    trebleArray.insert(index, entry.treble);
    markAarray.insert(index, entry.markA);
    markBarray.insert(index, entry.markB);
    // The loaded entry, and the chosen one, are the same entries after the rows moved.
    if (mostRecentlySelected >= index) {
        // With row 3 loaded, an insertion at 1 or at 3 makes it row 4, while one at 4 leaves it
        // alone.
        ++mostRecentlySelected;
    }
    if (playListModel != nullptr) {
        playListModel->moveSelectionWithEntries(index, 1);
    }
}

// The index must be an existing row; the callers check that. As with inserting, all ten lists
// change together and the caller reloads the table once it is done.
void RZController::removePlayListEntry(int index) {
    trackArray.removeAt(index);
    artistArray.removeAt(index);
    albumArray.removeAt(index);
    displayNamesArray.removeAt(index);
    durations.removeAt(index);
    timescaleArray.removeAt(index);
    bassArray.removeAt(index);
    trebleArray.removeAt(index);
    markAarray.removeAt(index);
    markBarray.removeAt(index);
    // With its entry gone, the next play loads whatever row is chosen then.
    if (mostRecentlySelected == index) {
        mostRecentlySelected = -1;
    } else if (mostRecentlySelected > index) {
        // With row 3 loaded, removing row 1 makes it row 2.
        --mostRecentlySelected;
    }
    if (playListModel != nullptr) {
        playListModel->moveSelectionWithEntries(index, -1);
    }
}

void RZController::reloadPlayList() {
    // Before the table is connected (while the stored list is read) there is nothing to tell.
    if (playListModel != nullptr) {
        playListModel->reloadData();
    }
}

// Besides counting, this writes the total into the label, so the label follows whenever the table
// asks for its rows. The label is set for any table that asks, but only the play list gets a count
// other than 0.
int RZController::numberOfRowsInTableView(const QTableView* tableView) {
    const auto n = static_cast<int>(trackArray.size());
    if (trackTotal != nullptr) {
        //: The count below the play list; in English "1 Track", "2 items".
        trackTotal->setText(tr("%n track(s)", nullptr, n));
    }
    return tableView == playList ? n : 0;
}

QVariant RZController::objectValueForTableColumn(const QTableView* tableView,
                                                 const QString& identifier, int row) const {
    // An empty value leaves the cell blank, so a row asked for after the lists have shrunk does no
    // harm.
    if (tableView != playList || row < 0 || row >= trackArray.size()) {
        return {};
    }
    if (identifier == QLatin1String("IBtrack")) {
        return displayNamesArray[row];
    }
    if (identifier == QLatin1String("IBicon")) {
        const QString extension = pathExtension(trackArray[row]);
        if (extensionIn(extension, {"m4a", "m4p"})) {
            return nonM4aIcon;
        }
        if (extensionIn(extension, {"mov", "mp4", "m4v", "avi", "wmv", "dv", "webm", "mkv"})) {
            return videoIcon;
        }
        return trackIcon;
    }
    if (identifier == QLatin1String("IBartist")) {
        return artistArray[row];
    }
    if (identifier == QLatin1String("IBalbum")) {
        return albumArray[row];
    }
    if (identifier == QLatin1String("IBduration")) {
        // The duration and both marks are each passed with the row's one timescale, so the three
        // must be kept in the same unit.
        return rz::playListTimeText(durations[row], timescaleArray[row]);
    }
    if (identifier == QLatin1String("IBmarkA")) {
        return rz::playListTimeText(markAarray[row], timescaleArray[row]);
    }
    if (identifier == QLatin1String("IBmarkB")) {
        return rz::playListTimeText(markBarray[row], timescaleArray[row]);
    }
    return {};
}

void RZController::openFile(QObject*) {
    QStringList patterns;
    for (const char* type : kOpenPanelTypes) {
        patterns.append(QStringLiteral("*.") + QLatin1String(type));
    }
    QFileDialog panel(mainWindow, tr("Open"));
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setNameFilter(tr("Audio and video files (%1)").arg(patterns.join(u' ')));
    // Falls back to the home folder when the music folder does not exist.
    panel.setDirectory(QFileInfo::exists(rz::musicFolder()) ? rz::musicFolder() : rz::homeFolder());
    // The types are told apart by case: "Mov" is none of them.
    panel.setFilter(panel.filter() | QDir::CaseSensitive);
    if (panel.exec() != QDialog::Accepted) {
        return;
    }
    openFiles(panel.selectedFiles());
}

// Marks the row as the chosen one, selects it and scrolls to it, but loads nothing. A row out of
// range, or a table not yet connected, is ignored.
void RZController::chooseRow(int row) {
    if (playList == nullptr || playListModel == nullptr || row < 0 || row >= trackArray.size()) {
        return;
    }
    mostRecentlySelected = row;
    playList->selectionModel()->select(
        playListModel->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    playList->scrollTo(playListModel->index(row, 0));
}

void RZController::openFiles(const QStringList& paths) {
    // A batch of its own, closed at once, so the notice for these files appears before this
    // returns.
    OpeningBatch batch;
    openFilesInBatch(batch, paths, true);
}

// Files may arrive over several calls that share one batch. It carries the next free row and the
// lines about refused files from call to call, and only the call with `last` set shows them, in
// one notice. A refused file does not stop those after it.
void RZController::openFilesInBatch(OpeningBatch& batch, const QStringList& paths, bool last) {
    batch.started = true;
    const auto refuse = [&batch](const QString& path, const QString& logged, const QString& told) {
        systemLog(
            QStringLiteral("openFiles: %1 %2.").arg(shortenedName(path), logged).toStdString());
        batch.unopened.append(unopenedLine(path, told));
    };
    for (const QString& given : paths) {
        // Refused before any look at the disk: the system would refuse it at every step.
        if (QFile::encodeName(given).size() >= PATH_MAX) {
            // The length is counted in encoded bytes, not characters, and PATH_MAX includes the
            // closing zero byte: with a limit of 4096, a path of 4095 bytes still passes.
            refuse(given, QStringLiteral("has a name longer than the system allows"),
                   tr("its name is longer than the system allows"));
            continue;
        }
        // A relative path is made absolute here, and it is the absolute one that is checked,
        // loaded and compared from now on.
        const QFileInfo file(given);
        const QString path = file.absoluteFilePath();
        if (batch.undecodable.contains(given)) {
            // A byte that is not UTF-8 was lost when the name became text, so the name no
            // longer leads to the file.
            refuse(path, QStringLiteral("has a name that is not valid UTF-8"),
                   tr("its name is not valid UTF-8 text, so Rehearza cannot find it; "
                      "renaming the file will help"));
            continue;
        }
        // A name typed into the panel, or given on the command line, can bypass the filter.
        if (!isOpenPanelType(pathExtension(path))) {
            refuse(path, QStringLiteral("is not a type that Rehearza opens"),
                   tr("not a kind of file Rehearza plays"));
            continue;
        }
        if (!rz::fitsInXml(path)) {
            refuse(path,
                   QStringLiteral("has a character in its name that the play list cannot keep"),
                   tr("its name holds a character the play list cannot keep"));
            continue;
        }
        // Checked before loading, which would first let go of the loaded track.
        if (!file.isFile() || !file.isReadable()) {
            // Something that exists but is no regular file, such as a folder, is also told as one
            // that cannot be read.
            if (file.exists()) {
                refuse(path, QStringLiteral("cannot be read"), tr("cannot be read"));
            } else {
                refuse(path, QStringLiteral("does not exist"), tr("not found"));
            }
            continue;
        }
        // The files go in at the top in the order given, each below the one before.
        loadFile(path, true, batch.nextRow);
        // A movie alone proves nothing, since it could belong to another file; the loaded path
        // must be this one too.
        if (!qtMovie || loadedPath != path) {
            batch.unopened.append(
                unopenedLine(path, tr("holds no sound or video Rehearza can play")));
            continue;
        }
        // Moves on only after a success, so failed files leave no gap: of three files starting at
        // row 0 with the second one bad, the first goes to row 0 and the third to row 1.
        ++batch.nextRow;
    }
    if (last) {
        noticeUnopened(batch.unopened);
        // Emptied only after its lines were shown, so that the next group of files starts afresh.
        batch = {};
    }
}

QString RZController::shortenedName(const QString& path) {
    // Long enough for any real name (255 bytes), short enough that a line of the notice or
    // the log stays a line.
    constexpr qsizetype kShown = 300;
    if (path.size() <= kShown) {
        return path;
    }
    // Keeps both ends, where the folder and the extension are: a path of 1000 characters becomes
    // 150, an ellipsis and 150.
    return path.left(kShown / 2) + QChar(0x2026) + path.right(kShown / 2);
}

QString RZController::unopenedLine(const QString& path, const QString& why) {
    // Both values are filled in by one call to arg, so a "%2" within a file name is left as it is
    // and not replaced by the reason.
    return tr("\u201c%1\u201d: %2").arg(shortenedName(QFileInfo(path).fileName()), why);
}

void RZController::noticeUnopened(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    const int count = static_cast<int>(lines.size());
    rz::showListNotice(
        mainWindow,
        count == 1 ? tr("This file could not be opened.") : tr("These files could not be opened."),
        lines, tr("%n files in all:", nullptr, count));
}

void RZController::removeListEntry(QObject*) {
    const int row = selectedRow();
    if (row < 0 || row >= trackArray.size()) {
        return;
    }
    // The selection stays at the same index, so removing again takes the entry that followed.
    // After the last row is removed, nothing is selected.
    removePlayListEntry(row);
    reloadPlayList();
}

void RZController::clearList(QObject*) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Rehearza"),
                      tr("Your Rehearza play list will be cleared."), QMessageBox::NoButton,
                      mainWindow);
    QPushButton* clear = alert.addButton(tr("Clear list"), QMessageBox::AcceptRole);
    alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(clear);
    alert.exec();
    // Cancel, and closing the box without choosing, both end here with the list untouched.
    if (alert.clickedButton() != clear) {
        return;
    }
    // Going from the end, no remaining entry changes its row. The loaded row becomes -1 when its
    // turn comes, and the table is reloaded once, after the loop.
    while (!trackArray.isEmpty()) {
        removePlayListEntry(static_cast<int>(trackArray.size()) - 1);
    }
    reloadPlayList();
}

// Loads the selected row's file without adding an entry. Callers learn the outcome from qtMovie,
// which is null when the load failed; the user has been told by then.
void RZController::selectTrack(QObject*) {
    const int row = selectedRow();
    if (trackArray.isEmpty() || row < 0 || row >= trackArray.size()) {
        return;
    }
    mostRecentlySelected = row;
    const QString path = trackArray[row];
    loadFile(path, false);
    if (!qtMovie) {
        mostRecentlySelected = -1;  // not loaded: the next play tries it again
        noticeRowUnloaded(path);
    } else if (missingFiles->contains(path)) {
        missingFiles->forget(path);  // it came back
        reloadPlayList();
    }
}

void RZController::noticeRowUnloaded(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) {
        systemLog(QStringLiteral("selectTrack: %1 does not exist.").arg(path).toStdString());
        // A file that is gone gets the notice that offers to locate it, and the reload makes its
        // rows show that it is missing. Files that exist but did not load get the plain notice
        // below.
        missingFiles->report(path, mainWindow);
        reloadPlayList();
        return;
    }
    // The order matters: a folder can be readable, so it is ruled out first. What passes both
    // tests is a readable file whose content could not be loaded.
    noticeUnopened({unopenedLine(path, !file.isFile()       ? tr("a folder, not a file")
                                       : !file.isReadable() ? tr("cannot be read")
                                                            : tr("holds no sound or video "
                                                                 "Rehearza can play"))});
}

// Points every row that holds `path` at `found`, then plays the first of them. If the new name
// cannot be stored, the rows keep the old path and stay marked as missing.
void RZController::relocateRows(const QString& path, const QString& found) {
    if (!rz::fitsInXml(found)) {
        noticeUnopened(
            {unopenedLine(found, tr("its name holds a character the play list cannot keep"))});
        return;
    }
    int first = -1;
    for (int row = 0; row < trackArray.size(); ++row) {
        if (trackArray[row] == path) {
            trackArray[row] = found;
            // Remembers only the first match: if rows 1 and 4 held the path, both are changed and
            // row 1 is played.
            first = first < 0 ? row : first;
        }
    }
    // The missing files are kept by path, so it is the old path that has to be forgotten.
    missingFiles->forget(path);
    reloadPlayList();
    if (first < 0) {
        return;  // its rows were removed meanwhile
    }
    // It was to be played: it plays now, from its new place.
    playList->selectionModel()->select(
        playListModel->index(first, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Takes its row from the selection, so the selection above has to come first.
    rowDoubleClicked(this);
}

// Plays the selected row from a double click or after a file was located. The loop is dropped
// before the load, and the buttons are set after it, once it is known whether there is a movie.
void RZController::rowDoubleClicked(QObject*) {
    if (selectedRow() < 0) {
        return;
    }
    // Set ahead of the load and taken back below if no movie comes of it.
    isPlaying = true;
    if (isLooping) {
        isLooping = false;
        rz::setButtonImage(loopButton, QStringLiteral("db_loop_off.png"));
        displayLoopFields();
        loopOut->setText(QStringLiteral("00:00:00.00"));
    }
    selectTrack(this);
    if (!qtMovie) {
        // Nothing plays: the transport must not say otherwise.
        isPlaying = false;
        rz::showTransportImages(*this, rz::TransportImages::Paused);
        return;
    }
    rz::setButtonImage(pauseButton, QStringLiteral("db_Pause_off.png"));
    // The sign of the rate decides which direction button is lit: -1.0 lights the backward one,
    // while 0 and above light the forward one.
    const bool backward = rate < 0.0F;
    rz::setButtonImage(playForwardButton, backward ? QStringLiteral("db_Play_F_off.png")
                                                   : QStringLiteral("db_Play_F_on.png"));
    rz::setButtonImage(playBackwardButton, backward ? QStringLiteral("db_Play_R_on.png")
                                                    : QStringLiteral("db_Play_R_off.png"));
    movieMetaData();
}
