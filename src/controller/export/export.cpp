// Export: the loaded track written as a new movie that plays at the practice speed.

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include "base/paths.h"
#include "controller/controller.h"
#include "controller/transport/transport.h"
#include "export/proposed_name.h"
#include "media/writing/movie_writer.h"
#include "ui/float_slider.h"
#include "ui/images.h"
#include "ui/text_attributes.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTMakeTimeScaled;
using rz::media::QTMovie;
using rz::media::QTTimeRange;

namespace {

constexpr int kProgressSteps = 1000;  // fine enough that a long export visibly moves
constexpr int kProgressPollMs = 50;   // the bar follows the worker without busy-waiting

// A modal progress dialog shows how far the worker is and offers Cancel, while the windows
// behind it keep redrawing; true when the user cancelled. The dialog is gone when this returns:
// its minimum-duration timer runs from its making, and a dialog left alive would show up later
// over whatever comes next.
bool followProgress(rz::media::MovieWriter& writer, QWidget* parent, const QString& path) {
    QProgressDialog progress(
        RZController::tr("Exporting \u201c%1\u201d\u2026").arg(QFileInfo(path).fileName()),
        RZController::tr("Cancel"), 0, kProgressSteps, parent);
    progress.setWindowTitle(RZController::tr("Export"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    bool cancelled = false;
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        cancelled = true;
        writer.cancel();  // the worker ends soon after; the loop waits for it
    });
    // Our own loop rather than the dialog's: it ends when the worker does, however the dialog
    // was closed.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (writer.isFinished()) {
            loop.quit();
        } else if (!cancelled) {
            progress.setValue(static_cast<int>(writer.progress() * kProgressSteps));
        }
    });
    poll.start(kProgressPollMs);
    if (!writer.isFinished()) {
        progress.show();
        loop.exec();
    }
    return cancelled;
}

// The track as the player plays it now goes to `path`, or only `passage` of it.
void writeWithProgress(QTMovie& movie, QWidget* parent, const QString& path,
                       std::optional<QTTimeRange> passage = std::nullopt) {
    const std::unique_ptr<rz::media::MovieWriter> writer =
        movie.startWriting(QFile::encodeName(path).toStdString(), passage);
    const bool cancelled = followProgress(*writer, parent, path);

    std::string error;
    if (writer->wait(&error) || cancelled) {
        return;
    }
    // A lost export is a lost file: the user is told why it failed.
    QMessageBox alert(QMessageBox::Warning, RZController::tr("Export"),
                      RZController::tr("The movie \u201c%1\u201d could not be written.")
                          .arg(QFileInfo(path).fileName()),
                      QMessageBox::Ok, parent);
    alert.setInformativeText(QString::fromStdString(error));
    alert.exec();
}

// The save panel of an export with `name` proposed, in the desktop folder (made when missing,
// as the recorders make theirs; where it cannot be, home will do); empty when cancelled.
QString exportPath(QWidget* parent, const QString& title, const QString& name) {
    QFileDialog panel(parent, title);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    const QString desktop = rz::desktopFolder();
    panel.setDirectory(QDir().mkpath(desktop) ? desktop : rz::homeFolder());
    panel.selectFile(name);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return {};
    }
    return panel.selectedFiles().constFirst();
}

}  // namespace

void RZController::exportMovie(QObject*) {
    if (loadedPath.isNull()) {
        return;
    }
    if (QFileInfo(loadedPath).suffix().compare(QLatin1String("m4p"), Qt::CaseInsensitive) == 0) {
        displayAlert(
            tr("This file contains DRM protection, added by the producer of the audio/video."),
            tr("It cannot be edited."), tr("Cancel"));
        return;
    }
    if (!qtMovie) {
        return;
    }
    const QString path = exportPath(mainWindow, tr("Export"),
                                    rz::proposedExportName(loadedPath, qtMovie->hasVideo()));
    if (path.isEmpty()) {
        return;
    }
    qtMovie->setPreferredRate(rate);
    writeWithProgress(*qtMovie, mainWindow, path);
}

void RZController::exportLoop(QObject*) {
    if (!qtMovie || loadedPath.isNull()) {
        return;
    }
    // The named loop chosen in the list, or else the passage from A to B.
    QString name = QStringLiteral("A-B");
    int64_t a = 0;
    int64_t b = 0;
    int32_t scale = qtMovie->timeScale();
    const int chosen = chosenLoop();
    if (chosen >= 0) {
        const rz::SavedLoop& loop = namedLoops[chosen];
        name = loop.name;
        a = loop.a;
        b = loop.b;
        scale = loop.timeScale;
    } else if (!rowMarks(&a, &b)) {
        return;
    } else {
        // A and B at a named loop's passage (recalled by its key, or double-clicked): its name.
        for (const rz::SavedLoop& loop : namedLoops) {
            const auto inMovie = [&](int64_t v) {
                return loop.timeScale == scale || loop.timeScale <= 0
                           ? v
                           : QTMakeTimeScaled(QTMakeTime(v, loop.timeScale), scale).timeValue;
            };
            if (inMovie(loop.a) == std::min(a, b) && inMovie(loop.b) == std::max(a, b)) {
                name = loop.name;
                break;
            }
        }
    }
    exportPassage(name, a, b, scale);
}

void RZController::exportLoopAt(int index) {
    if (!qtMovie || loadedPath.isNull() || index < 0 || index >= namedLoops.size()) {
        return;
    }
    const rz::SavedLoop& loop = namedLoops[index];
    exportPassage(loop.name, loop.a, loop.b, loop.timeScale);
}

void RZController::exportPassage(const QString& name, int64_t a, int64_t b, int32_t scale) {
    const QString path =
        exportPath(mainWindow, tr("Export Loop"), rz::proposedLoopExportName(loadedPath, name));
    if (path.isEmpty()) {
        return;
    }
    qtMovie->setPreferredRate(rate);
    writeWithProgress(*qtMovie, mainWindow, path,
                      QTMakeTimeRange(QTMakeTime(a, scale), QTMakeTime(b - a, scale)));
}

void RZController::displayAlert(const QString& message, const QString& info,
                                const QString& buttonText) {
    if (movieTimer) {
        movieTimer->stop();
    }
    isPlaying = false;
    if (qtMovie) {
        qtMovie->stop();
    }
    rz::showTransportImages(*this, rz::TransportImages::Paused);

    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Rehearza"), message,
                      QMessageBox::NoButton, mainWindow);
    alert.setInformativeText(info);
    alert.addButton(buttonText, QMessageBox::RejectRole);
    if (rate > 1.0F) {
        rate = 1.0F;
        speedSlider->setDoubleValue(rate);
        showSpeedTitle();
    }
    alert.exec();
    goToStart(nullptr);
}
