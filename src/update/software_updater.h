#pragma once

// One update check, automatic (at launch, unless the user switched it off) or asked for by the
// user, each with its own update panel and its own latest-version values. It asks the update
// server for the latest version and, when that is newer than this program, offers to download
// the new release's disc image to the Desktop or to open the product's web page.
//
// GUI thread only. The network work is asynchronous: Qt moves the bytes on its own thread and
// hands them over by queued signals, so neither the check nor the download ever blocks the
// window, and no widget is touched off the GUI thread.

#include "update/update_server.h"
#include "update/version_list.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

#include <memory>

namespace Ui {
class SoftwareUpdate;
}

namespace rz {

class BoundedFetch;

class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    // `mainWindow` comes back to the front when the panel closes; may be null. An updater is
    // meant to live to the end of the run: give it a parent such as the main window.
    explicit SoftwareUpdater(QWidget* mainWindow, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    // The automatic check: does nothing at all when "SoftwareUpdateCheck" holds false. Returns
    // at once; the outcome shows in the panel later, if there is anything to show.
    void init();
    // The check the user asked for: runs whatever the setting, and also tells the user when this
    // is the latest version or when the server could not be asked.
    void initManual();

    // The panel's actions.
    void doDownloadUpdate();
    void doVisitVantroSite();
    void closePanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void initVersionInfo();
    void checkForUpdate();
    void versionListArrived(const Reason& fetchError);
    void showMessage(const QString& text);
    void loadPanel();
    void downloadNewDiscImage();
    void showDownloadProgress(qint64 received, qint64 total);
    void discImageArrived(const Reason& error);
    void downloadFailed(const Reason& reason);
    void windowWillClose(QObject* window);

    QPointer<QWidget> mainWindow_;
    std::unique_ptr<QWidget> softwareUpdatePanel_;
    std::unique_ptr<Ui::SoftwareUpdate> ui_;  // the panel's controls, named as in its file

    VersionNumbers latestVersionInfo_;  // as the server last told it
    int32_t currentMajorVersion_ = 0;
    int32_t currentMinorVersion_ = 0;
    int32_t currentBuildVersion_ = 0;
    bool downloadOnDesktop_ = false;  // the disc image has been written
    bool runningManual_ = false;
    bool started_ = false;

    UpdateServer server_;
    // Declared in this order so that a fetch dies before its sink and its network manager.
    QNetworkAccessManager network_;
    QBuffer versionList_;
    std::unique_ptr<QSaveFile> discImageFile_;
    std::unique_ptr<BoundedFetch> fetch_;
    bool downloading_ = false;
};

}  // namespace rz
