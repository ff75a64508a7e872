/*
 * Finds a name for a new recording, asks where the finished one should go and moves it there,
 * without replacing a file on the way. The save panel only returns a path; audioStopRecord passes
 * that to moveRecording, which decides whether the place is free. Failures come back as a Reason
 * for the caller to log and show.
 */
#include "record/recording_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "base/paths.h"

namespace rz {

QString freeRecordingPath(const QString& folder, const QString& name) {
    const QString first = folder + QLatin1Char('/') + name;
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // tested too; its name is taken all the same.
    if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink()) {
        return first;
    }
    const QFileInfo info(name);
    // Only the last extension is split off: with "Rehearza.mov" taken the next tries are "Rehearza
    // 2.mov" and "Rehearza 3.mov". A name without an extension gets no dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate =
            QStringLiteral("%1/%2 %3%4").arg(folder, info.completeBaseName()).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
            return candidate;
        }
    }
}

bool makeRecordingFolder(const QString& folder, Reason* error) {
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
        return true;
    }
    *error = Reason::translated(
                 "Recording",
                 QT_TRANSLATE_NOOP("Recording", "The folder \u201c%1\u201d could not be made."))
                 .arg(folder);
    return false;
}

bool moveRecording(const QString& from, const QString& to, Reason* error) {
    // Must come before the test for an existing file: when the user accepts the proposed place,
    // the file found there is the recording itself. The paths are compared as text, with links
    // left unresolved.
    if (QDir::cleanPath(from) == QDir::cleanPath(to)) {
        return true;
    }
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        *error = Reason::translated(
                     "Recording",
                     QT_TRANSLATE_NOOP("Recording", "A file named \u201c%1\u201d exists already."))
                     .arg(QFileInfo(to).fileName());
        return false;
    }
    // QFile copies and then removes when the two places are on different file systems.
    QFile file(from);
    if (!file.rename(to)) {
        *error = Reason::as(file.errorString());
        return false;
    }
    return true;
}

QString savePanelFolder(const QString& folder) {
    return QFileInfo(folder).isDir() ? folder : homeFolder();
}

std::optional<QString> runRecordingSavePanel(QWidget* parent, const QString& folder,
                                             const QString& name) {
    QFileDialog panel(parent, QCoreApplication::translate("Recording", "Save Recording"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    // An existing file is never replaced (the move says so instead), and the proposed name may
    // be the recording itself, which is no reason to ask.
    panel.setOption(QFileDialog::DontConfirmOverwrite);
    panel.setDirectory(savePanelFolder(folder));
    panel.selectFile(name);
    // An accepted panel without a file counts as cancelled. The difference matters to
    // audioStopRecord, which deletes the recording when no path comes back.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return panel.selectedFiles().constFirst();
}

void showRecordingAlert(QWidget* parent, const QString& text, const QString& reason) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Rehearza"), text, QMessageBox::Ok,
                      parent);
    alert.setInformativeText(reason);
    alert.exec();
}

}  // namespace rz
