#include "update/software_updater.h"

#include "base/paths.h"
#include "base/settings_keys.h"
#include "base/system_log.h"
#include "ui_SoftwareUpdate.h"
#include "update/bounded_fetch.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QSettings>

namespace rz {
namespace {

// A disc image of the player is a few hundred megabytes; a body past this is not one.
constexpr qint64 kMaxDiscImageBytes = qint64{1} << 30;
// A disc image may take hours on a slow link; only a transfer that stops moving is cut off.
constexpr std::chrono::milliseconds kNoLimitOnTheWhole{0};
// The progress bar counts in tenths of a percent, so that any size fits its int range.
constexpr int kProgressSteps = 1000;

void log(const QString& line) {
    systemLog(line.toStdString());
}

// A reason of the updater's own, in English for the log and in the user's language for the
// panel; its text is marked for lupdate with QT_TR_NOOP where it is written.
Reason said(const char* text) {
    return Reason::translated(SoftwareUpdater::staticMetaObject.className(), text);
}

}  // namespace

SoftwareUpdater::SoftwareUpdater(QWidget* mainWindow, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow) {}

SoftwareUpdater::~SoftwareUpdater() = default;

void SoftwareUpdater::init() {
    const QSettings settings(QStringLiteral("Rehearza"), QStringLiteral("Rehearza"));
    const QLatin1String key = rz::settings::kSoftwareUpdateCheck;
    // Only a stored false stops it: on a first run the key is absent and the check runs.
    if (settings.contains(key) && !settings.value(key).toBool()) {
        return;
    }
    runningManual_ = false;
    start();
}

void SoftwareUpdater::initManual() {
    runningManual_ = true;
    start();
}

void SoftwareUpdater::start() {
    Q_ASSERT(!started_);
    if (started_) {
        return;  // one updater, one check
    }
    started_ = true;
    systemLog("Starting software update check for Rehearza.");
    // The panel is compiled in, so unlike a file looked up at run time it cannot go missing.
    softwareUpdatePanel_ = std::make_unique<QWidget>();
    ui_ = std::make_unique<Ui::SoftwareUpdate>();
    ui_->setupUi(softwareUpdatePanel_.get());
    softwareUpdatePanel_->installEventFilter(this);
    connect(ui_->softwareUpdateDownloadButton, &QPushButton::clicked, this,
            &SoftwareUpdater::doDownloadUpdate);
    connect(ui_->softwareUpdateVisitVantroButton, &QPushButton::clicked, this,
            &SoftwareUpdater::doVisitVantroSite);
    connect(ui_->closeButton, &QPushButton::clicked, this, &SoftwareUpdater::closePanel);
    initVersionInfo();
    checkForUpdate();
}

void SoftwareUpdater::initVersionInfo() {
    currentMajorVersion_ = kRunningVersion.major;
    currentMinorVersion_ = kRunningVersion.minor;
    currentBuildVersion_ = kRunningVersion.build;
}

void SoftwareUpdater::checkForUpdate() {
    server_ = updateServerFromSettings();
    if (!server_.error.isEmpty()) {
        versionListArrived(server_.error);
        return;
    }
    versionList_.open(QIODevice::WriteOnly);
    // The list is a few hundred bytes: all of it is due about as soon as the answer begins, so a
    // server that drips it out is cut off after twice the time one answer may take.
    const FetchLimits limits{qint64{kMaxVersionListBytes}, server_.timeout, 2 * server_.timeout};
    fetch_ = std::make_unique<BoundedFetch>(network_, server_.versionList, limits, versionList_);
    connect(fetch_.get(), &BoundedFetch::finished, this, &SoftwareUpdater::versionListArrived);
}

void SoftwareUpdater::versionListArrived(const Reason& fetchError) {
    versionList_.close();
    Reason error = fetchError;
    if (error.isEmpty()) {
        const QByteArray& bytes = versionList_.data();
        const VersionListReading reading =
            readVersionList(std::string_view(bytes.constData(), size_t(bytes.size())));
        latestVersionInfo_ = reading.version;
        error = Reason::translated("VersionList", reading.error.c_str());
    }
    versionList_.setData(QByteArray());

    const VersionNumbers current{currentMajorVersion_, currentMinorVersion_, currentBuildVersion_};
    if (!error.isEmpty()) {
        // A server that could not be asked says nothing about whether this is the latest
        // version, so a manual check says what went wrong instead.
        log(QStringLiteral("checkForUpdate: Unable to check for a new version: %1.")
                .arg(error.logged));
        if (runningManual_) {
            showMessage(tr("Unable to check for a new version of Rehearza: %1.").arg(error.shown));
            loadPanel();
        }
    } else if (isNewer(latestVersionInfo_, current)) {
        showMessage(tr("A new version of Rehearza is available."));
        ui_->softwareUpdateDownloadButton->setEnabled(true);
        ui_->softwareUpdateVisitVantroButton->setEnabled(true);
        loadPanel();
    } else if (runningManual_) {
        showMessage(tr("You have the latest version of Rehearza."));
        loadPanel();
    }
    systemLog("Finished software update check for Rehearza.");
}

void SoftwareUpdater::showMessage(const QString& text) {
    ui_->updateMsg->setText(text);
    ui_->updateMsg->setHidden(false);
}

void SoftwareUpdater::loadPanel() {
    softwareUpdatePanel_->show();
    softwareUpdatePanel_->raise();
    softwareUpdatePanel_->activateWindow();
}

void SoftwareUpdater::doDownloadUpdate() {
    if (downloading_ || server_.discImage.isEmpty()) {
        return;
    }
    ui_->softwareUpdateDownloadButton->setEnabled(false);
    ui_->updateProgress->setRange(0, 0);  // busy until the server says how much is coming
    ui_->updateProgress->setHidden(false);
    downloadNewDiscImage();
}

void SoftwareUpdater::downloadNewDiscImage() {
    downloadOnDesktop_ = false;
    downloading_ = true;
    const QString desktop = desktopFolder();
    // Written beside its final name and renamed into place when whole, so that an old image
    // stays untouched and no partial one ever stands under the name.
    discImageFile_ = std::make_unique<QSaveFile>(desktop + QStringLiteral("/Rehearza.dmg"));
    if (!QDir().mkpath(desktop) || !discImageFile_->open(QIODevice::WriteOnly)) {
        downloadFailed(said(QT_TR_NOOP("cannot write to %1: %2"))
                           .arg(QDir::toNativeSeparators(desktop), discImageFile_->errorString()));
        return;
    }
    fetch_ = std::make_unique<BoundedFetch>(
        network_, server_.discImage,
        FetchLimits{kMaxDiscImageBytes, server_.timeout, kNoLimitOnTheWhole}, *discImageFile_);
    connect(fetch_.get(), &BoundedFetch::progress, this, &SoftwareUpdater::showDownloadProgress);
    connect(fetch_.get(), &BoundedFetch::finished, this, &SoftwareUpdater::discImageArrived);
}

void SoftwareUpdater::showDownloadProgress(qint64 received, qint64 total) {
    if (total <= 0) {
        return;  // stays busy: nothing to measure against
    }
    ui_->updateProgress->setRange(0, kProgressSteps);
    ui_->updateProgress->setValue(static_cast<int>(received * kProgressSteps / total));
}

void SoftwareUpdater::discImageArrived(const Reason& error) {
    if (!error.isEmpty()) {
        downloadFailed(error);
        return;
    }
    if (discImageFile_->size() == 0) {
        downloadFailed(said(QT_TR_NOOP("the server sent an empty file")));
        return;
    }
    if (!discImageFile_->commit()) {
        downloadFailed(Reason::as(discImageFile_->errorString()));
        return;
    }
    discImageFile_.reset();
    downloading_ = false;
    ui_->updateProgress->setHidden(true);
    downloadOnDesktop_ = true;
    ui_->updateMsg->setText(
        tr("A disc image containing the new version of Rehearza has been downloaded to your "
           "desktop."));
}

void SoftwareUpdater::downloadFailed(const Reason& reason) {
    // Dropping the unfinished file removes what was written of it.
    discImageFile_.reset();
    downloading_ = false;
    log(QStringLiteral("downloadNewDiscImage: The disc image could not be downloaded: %1.")
            .arg(reason.logged));
    ui_->updateProgress->setHidden(true);
    ui_->updateMsg->setText(tr("The disc image could not be downloaded: %1.").arg(reason.shown));
    ui_->softwareUpdateDownloadButton->setEnabled(true);  // the user may try again
}

void SoftwareUpdater::doVisitVantroSite() {
    QDesktopServices::openUrl(server_.webPage);
}

void SoftwareUpdater::closePanel() {
    if (downloading_) {
        // Nothing would show how the download ends, so it ends now, leaving no file.
        fetch_->abort(said(QT_TR_NOOP("the panel was closed")));
    }
    ui_->updateMsg->setText(QStringLiteral(" "));
    softwareUpdatePanel_->close();
}

bool SoftwareUpdater::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        windowWillClose(watched);
    }
    return QObject::eventFilter(watched, event);
}

void SoftwareUpdater::windowWillClose(QObject* window) {
    if (window != softwareUpdatePanel_.get()) {
        return;
    }
    if (downloading_) {
        fetch_->abort(said(QT_TR_NOOP("the panel was closed")));
    }
    if (mainWindow_ != nullptr) {
        mainWindow_->show();
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
}

}  // namespace rz
