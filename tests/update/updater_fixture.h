/*
 * Gives an update test a self-contained world in which a real SoftwareUpdater can run. SetUp()
 * moves the home folder and the settings into a temporary folder, starts the server and stores its
 * address as the update server. A test then routes a version list, calls runCheck(), finds the
 * panel with shownPanel() and reaches its controls by object name. The log serves as the signal
 * that a check has ended, so the wait depends on the exact text of kFinished.
 */
#pragma once

// What the update tests share: a private home with its own settings, a canned server on
// 127.0.0.1, the system log captured, a main window, and ways to find the panel's controls.

#include "support/http_test_server.h"
#include "support/media_fixtures.h"
#include "support/standard_error_capture.h"
#include "update/software_updater.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace rz::test {

// These two paths must match what the updater appends to the configured server address, or the
// canned answers are not found.
inline constexpr char kVersionListPath[] = "/rehearza/RehearzaVersionLeopard.xml";
inline constexpr char kDiscImagePath[] = "/Download/Rehearza.dmg";
inline const QString kStarted = QStringLiteral("Starting software update check for Rehearza.");
inline const QString kFinished = QStringLiteral("Finished software update check for Rehearza.");
inline const QString kNewVersion = QStringLiteral("A new version of Rehearza is available.");
inline const QString kLatest = QStringLiteral("You have the latest version of Rehearza.");
inline const QString kDownloaded = QStringLiteral(
    "A disc image containing the new version of Rehearza has been downloaded to your desktop.");
// Generous for a loaded machine running the sanitizer build; a passing test takes far less.
inline constexpr int kWaitMs = 20000;

// Builds a property list with the three version numbers as integers; versionList(5, 91, 83) stands
// for version 5.91.83.
inline QByteArray versionList(int major, int minor, int build) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "<key>Major Version</key><integer>%1</integer>\n"
               "<key>Minor Version</key><integer>%2</integer>\n"
               "<key>Build Version</key><integer>%3</integer>\n</dict>\n</plist>\n")
        .arg(major)
        .arg(minor)
        .arg(build)
        .toUtf8();
}

inline void setSetting(const char* key, const QVariant& value) {
    QSettings(QStringLiteral("Rehearza"), QStringLiteral("Rehearza"))
        .setValue(QString::fromLatin1(key), value);
}

class UpdaterTest : public testing::Test {
protected:
    void SetUp() override {
        // Changes the environment of the whole process. desktopFile() and desktopEntries() look
        // below this same folder for what the updater saves.
        qputenv("HOME", QByteArray::fromStdString(home_.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(home_.file(".config")));
        ASSERT_TRUE(server_.listen());
        setSetting("SoftwareUpdateServer", server_.base().toString());
        mainWindow_.setObjectName(QStringLiteral("mainWindow"));
        mainWindow_.show();
    }

    void serveVersion(const QByteArray& body) {
        server_.route(kVersionListPath, CannedResponse::ok(body));
    }

    // Starts a check and waits until it has logged its end.
    std::unique_ptr<SoftwareUpdater> runCheck(bool manual) {
        auto updater = std::make_unique<SoftwareUpdater>(&mainWindow_);
        // Taken before the start, because the log may already hold the end of an earlier check and
        // a fast one could finish early. With one such line present, the wait is for a second.
        const int finished = log_.count(kFinished);
        manual ? updater->initManual() : updater->init();
        // A timeout is recorded but does not stop the test, as this function has to return the
        // updater. The caller must hold on to it while using the panel.
        EXPECT_TRUE(QTest::qWaitFor([&] { return log_.count(kFinished) > finished; }, kWaitMs))
            << log_.text();
        return updater;
    }

    // The update panel on screen, or null.
    static QWidget* shownPanel() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A panel that exists but is hidden does not count, so a closed one gives null.
            if (window->objectName() == QLatin1String("softwareUpdatePanel") &&
                window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    template <typename Control>
    static Control* control(QWidget* panel, const char* name) {
        // Searches all descendants and matches type as well as name, so a control of another class
        // is not found. The failure names the control, and the null is still returned.
        auto* found = panel->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QLabel* message(QWidget* panel) { return control<QLabel>(panel, "updateMsg"); }
    static QPushButton* downloadButton(QWidget* panel) {
        return control<QPushButton>(panel, "softwareUpdateDownloadButton");
    }
    static QPushButton* visitButton(QWidget* panel) {
        return control<QPushButton>(panel, "softwareUpdateVisitVantroButton");
    }
    static QProgressBar* progress(QWidget* panel) {
        return control<QProgressBar>(panel, "updateProgress");
    }

    QString desktopFile() const {
        return QString::fromStdString(home_.file("Desktop/Rehearza.dmg"));
    }
    QStringList desktopEntries() const {
        // Hidden files are included so that partial downloads show up. A folder that does not
        // exist gives an empty list, just like an empty one.
        return QDir(QString::fromStdString(home_.file("Desktop")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order: the window goes first and the temporary folder last,
    // after the server and the log capture.
    TempDir home_;
    HttpTestServer server_;
    StandardErrorCapture log_;
    QWidget mainWindow_;
};

}  // namespace rz::test
