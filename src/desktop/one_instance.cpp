#include "desktop/one_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "base/system_log.h"

namespace rz {
namespace {

const QString kName = QStringLiteral("org.rehearza.Rehearza");
const QString kPath = QStringLiteral("/org/rehearza/Rehearza");
// A running player answers as soon as its event loop is free, which a loaded machine or a
// player still loading its first track may take seconds to be; one that does not answer in
// this long is hung, and this start runs alone.
constexpr int kHandOverTimeoutMs = 10000;

}  // namespace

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
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kName, QStringLiteral("Open"));
    call << files;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return Start::HandedOver;
    }
    systemLog(QStringLiteral("OneInstance: the running Rehearza did not take the files (%1); "
                             "this one runs on its own.")
                  .arg(reply.errorMessage())
                  .toStdString());
    return Start::Alone;
}

void OneInstance::Open(const QStringList& files) {
    if (opener_) {
        opener_(files);
    }
}

}  // namespace rz
