#include "desktop/one_instance.h"

#include <climits>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "base/system_log.h"

namespace rz {
namespace {

const QString kName = QStringLiteral("org.rehearza.Rehearza");
const QString kPath = QStringLiteral("/org/rehearza/Rehearza");
// The player answers at once, but a loaded machine or a player busy loading one large track
// may take seconds to get to the call. Past this the call is still in the player's queue, and
// the player takes the files when it gets to it.
constexpr int kHandOverTimeoutMs = 10000;
// How long one slice of handed files may hold the event loop: half a frame at 60 Hz, so that
// a slice that ends with a track to load still holds it little more than the load does.
constexpr qint64 kSliceMs = 8;

// The working folder of the process behind a bus name, or empty when the system hides it.
QString callerFolder(const QDBusConnection& bus, const QString& service) {
    const QDBusReply<uint> pid = bus.interface()->servicePid(service);
    if (!pid.isValid()) {
        return {};
    }
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid.value())).symLinkTarget();
}

}  // namespace

OneInstance::OneInstance() {
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &OneInstance::openSlice);
}

OneInstance::Start OneInstance::start(const QStringList& files) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return Start::Alone;  // MPRIS says so in the log
    }
    // The object is there before the name, so that no call to the name can miss it.
    bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned =
        bus.interface()->registerService(kName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (owned.isValid() && owned.value() == QDBusConnectionInterface::ServiceRegistered) {
        return Start::First;
    }
    bus.unregisterObject(kPath);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kName, kPath, kName, QStringLiteral("OpenInFolder"));
    call << files << QDir::currentPath();
    QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        // A player of an earlier version: its Open takes the same absolute paths.
        QDBusMessage open =
            QDBusMessage::createMethodCall(kName, kPath, kName, QStringLiteral("Open"));
        open << files;
        reply = bus.call(open, QDBus::Block, kHandOverTimeoutMs);
    }
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return Start::HandedOver;
    }
    // A player still on the bus has the call in its queue and will take the files: opening
    // them here as well would load them twice.
    if (bus.interface()->isServiceRegistered(kName)) {
        systemLog(QStringLiteral("OneInstance: the running Rehearza has not answered yet (%1); "
                                 "it takes the files when it gets to them.")
                      .arg(reply.errorMessage())
                      .toStdString());
        return Start::HandedOver;
    }
    systemLog(QStringLiteral("OneInstance: the running Rehearza did not take the files (%1); "
                             "this one runs on its own.")
                  .arg(reply.errorMessage())
                  .toStdString());
    return Start::Alone;
}

void OneInstance::OpenInFolder(const QStringList& files, const QString& folder) {
    take(files, folder);
}

void OneInstance::Open(const QStringList& files) {
    take(files, calledFromDBus() ? callerFolder(connection(), message().service()) : QString());
}

void OneInstance::take(const QStringList& files, const QString& folder) {
    const QDir caller(folder);
    for (const QString& name : files) {
        // A name too long for the system is passed on as it is, for the player to refuse.
        const bool fits = QFile::encodeName(name).size() < PATH_MAX;
        if (!fits || !QDir::isRelativePath(name)) {
            queue_.append(name);
        } else if (QDir::isAbsolutePath(folder)) {
            queue_.append(QDir::cleanPath(caller.absoluteFilePath(name)));
        } else {
            // Found in this player's folder it would be some other file, or none.
            systemLog(QStringLiteral("OneInstance: %1 was handed over without the folder it is "
                                     "in; it is left out.")
                          .arg(name)
                          .toStdString());
        }
    }
    // The call is answered when this returns; the files are opened from the event loop.
    if (!queue_.isEmpty()) {
        slices_.start();
    }
}

void OneInstance::openSlice() {
    QElapsedTimer slice;
    slice.start();
    QStringList opening;
    while (!queue_.isEmpty() && (opening.isEmpty() || slice.elapsed() < kSliceMs)) {
        opening = {queue_.takeFirst()};
        const bool last = queue_.isEmpty();
        if (last) {
            slices_.stop();
        }
        if (opener_) {
            opener_(opening, last);
        }
    }
}

}  // namespace rz
