/*
 * Tells the user that a play list file is gone and lets them point to its new place. report()
 * records the path and shows a notice; its Locate button leads to locate(), which emits located()
 * with the old and new paths. paths_ holds what was reported until forget(), while noticed_ holds
 * only the paths whose notice is open.
 */
#include "controller/playlist/missing_files.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "base/paths.h"
#include "ui/notice.h"

namespace rz {
namespace {

// The nearest folder of `path` that is still there, where the search for it starts.
QString nearestFolder(const QString& path) {
    QDir folder = QFileInfo(path).dir();
    while (!folder.exists() && !folder.isRoot()) {
        if (!folder.cdUp()) {
            break;
        }
    }
    // If the walk upwards ends on a folder that does not exist, the search starts in the home
    // folder.
    return folder.exists() ? folder.path() : homeFolder();
}

}  // namespace

MissingFiles::MissingFiles(QObject* parent) : QObject(parent) {}

void MissingFiles::report(const QString& path, QWidget* window) {
    paths_.insert(path);
    // The path is recorded above even when its notice is already open; only a second notice is
    // held back. Once that one is closed, a further report shows a new one.
    if (noticed_.contains(path)) {
        return;
    }
    noticed_.insert(path);
    QMessageBox* notice = showNotice(
        window, tr("\u201c%1\u201d was not found.").arg(QFileInfo(path).fileName()),
        tr("It is no longer at \u201c%1\u201d. If it was moved or renamed, locate it, and the "
           "play list will play it from there.")
            .arg(QDir::toNativeSeparators(path)));
    QPushButton* locateButton = notice->addButton(tr("Locate\u2026"), QMessageBox::AcceptRole);
    // The relabelled Ok button takes no branch of its own below: clicking it only clears noticed_,
    // and the path stays in paths_.
    notice->button(QMessageBox::Ok)->setText(tr("Cancel"));
    notice->setDefaultButton(locateButton);
    connect(notice, &QMessageBox::buttonClicked, this,
            [this, path, window, locateButton](QAbstractButton* clicked) {
                noticed_.remove(path);
                // Once the notice has gone, so that the panel is the only window asking.
                if (clicked == locateButton) {
                    QMetaObject::invokeMethod(
                        this, [this, path, window] { locate(path, window); }, Qt::QueuedConnection);
                }
            });
    // Closed by its title bar or Escape, it gave no answer.
    connect(notice, &QObject::destroyed, this, [this, path] { noticed_.remove(path); });
}

void MissingFiles::forget(const QString& path) {
    paths_.remove(path);
}

void MissingFiles::locate(const QString& path, QWidget* window) {
    const QString name = QFileInfo(path).fileName();
    QFileDialog panel(window, tr("Locate \u201c%1\u201d").arg(name));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setDirectory(nearestFolder(path));
    panel.selectFile(name);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return;
    }
    const QString found = QFileInfo(panel.selectedFiles().first()).absoluteFilePath();
    // Emits only for an existing regular file. paths_ is not touched here, so the old path counts
    // as missing until forget() is called for it.
    if (QFileInfo(found).isFile()) {
        emit located(path, found);
    }
}

}  // namespace rz
