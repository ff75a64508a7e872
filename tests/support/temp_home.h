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
    TempHome() : savedHome_(qgetenv("HOME")) {
        qputenv("HOME", QByteArray::fromStdString(dir_.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir_.path()) + QStringLiteral("/.config"));
        // Every start of the player makes the automatic update check; in a test it must never
        // leave the machine, so it goes to a closed port here.
        QSettings(QStringLiteral("Rehearza"), QStringLiteral("Rehearza"))
            .setValue(QStringLiteral("SoftwareUpdateServer"), QStringLiteral("http://127.0.0.1:9"));
    }
    ~TempHome() { qputenv("HOME", savedHome_); }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return QString::fromStdString(dir_.path()); }
    QString supportFolder() const {
        return path() + QStringLiteral("/Library/Application Support/Rehearza");
    }

private:
    TempDir dir_;
    QByteArray savedHome_;
};

}  // namespace rz::test
