#pragma once

// A private home folder for one test: $HOME and the settings store both point into a fresh
// temporary folder, so that tests running side by side never share files or settings.

#include <QByteArray>
#include <QSettings>
#include <QString>

#include "support/media_fixtures.h"

namespace rz::test {

class TempHome {
public:
    TempHome() : savedHome_(qgetenv("HOME")), savedDataHome_(qgetenv("XDG_DATA_HOME")) {
        qputenv("HOME", QByteArray::fromStdString(dir_.path()));
        // The data and cache folders then follow the home, as on a desktop that sets none.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CACHE_HOME");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir_.path()) + QStringLiteral("/.config"));
        // Every start of the player makes the automatic update check; in a test it must never
        // leave the machine, so it goes to a closed port here.
        QSettings(QStringLiteral("Rehearza"), QStringLiteral("Rehearza"))
            .setValue(QStringLiteral("SoftwareUpdateServer"), QStringLiteral("http://127.0.0.1:9"));
    }
    ~TempHome() {
        qputenv("HOME", savedHome_);
        if (!savedDataHome_.isEmpty()) {
            qputenv("XDG_DATA_HOME", savedDataHome_);
        }
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return QString::fromStdString(dir_.path()); }
    QString supportFolder() const { return path() + QStringLiteral("/.local/share/Rehearza"); }

private:
    TempDir dir_;
    QByteArray savedHome_;
    QByteArray savedDataHome_;
};

}  // namespace rz::test
