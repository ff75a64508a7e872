#pragma once

// Where the update check looks and how long it waits, from the settings (QSettings, organisation
// and application "Rehearza"). GUI thread.
//
// "SoftwareUpdateServer": the server's base address, http or https (for example
// "https://updates.example.org"); the fixed paths are joined to its path.
// "SoftwareUpdateTimeout": seconds a request may go without receiving anything.

#include <QUrl>

#include <chrono>

#include "base/reason.h"

namespace rz {

inline constexpr char kDefaultUpdateServer[] = "https://updates.rehearza.org";
// Long enough for a slow mobile link to deliver its first byte, short enough that a dead
// server does not leave a manual check hanging.
inline constexpr std::chrono::milliseconds kDefaultUpdateTimeout{30000};

struct UpdateServer {
    QUrl versionList;  // the version-information property list
    QUrl discImage;    // the new release's disc image
    QUrl webPage;      // the product's web page
    std::chrono::milliseconds timeout = kDefaultUpdateTimeout;
    Reason error;  // why the setting gives no usable address; empty when the URLs are set
};

UpdateServer updateServerFromSettings();

}  // namespace rz
