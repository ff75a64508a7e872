/*
 * Answers the MPRIS root properties with fixed strings and lists set in code or at build time, and
 * passes the two commands, raise and quit, on through the service's controller and action sender.
 */
#include "desktop/mpris_root.h"

#include <QMainWindow>

#include "controller/controller.h"
#include "desktop/mpris_service.h"
#include "desktop/raise_window.h"

namespace rz {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(*service) {}

QString MprisRootAdaptor::identity() const {
    return QStringLiteral("Rehearza");
}

QString MprisRootAdaptor::desktopEntry() const {
    return QStringLiteral(REHEARZA_DESKTOP_ENTRY);
}

QStringList MprisRootAdaptor::supportedUriSchemes() const {
    return {QStringLiteral("file")};
}

QStringList MprisRootAdaptor::supportedMimeTypes() const {
    // The build supplies the types as one comma-separated literal: "a/b,c/d" becomes two entries.
    return QStringLiteral(REHEARZA_MIME_TYPES).split(QLatin1Char(','));
}

void MprisRootAdaptor::Raise() {
    raiseWindow(service_.controller().mainWindow);
}

void MprisRootAdaptor::Quit() {
    service_.sendAction("terminate:");
}

}  // namespace rz
