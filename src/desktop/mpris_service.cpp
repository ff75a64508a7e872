/*
 * Puts the player on the session bus and keeps clients informed by comparing snapshots. The
 * constructor registers the object, then a name, then takes the first snapshot and starts the
 * timer; if any registration step fails, it leaves onBus_ false and no timer runs. Each poll first
 * checks the position for a jump, then sends the properties that differ from the last snapshot.
 * Commands can trigger the same poll early, and both routes share the stored position, track and
 * elapsed time, so whichever runs resets the baseline for the next.
 */
#include "desktop/mpris_service.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QTimer>

#include "base/system_log.h"
#include "controller/controller.h"
#include "desktop/mpris_player.h"
#include "desktop/mpris_root.h"
#include "desktop/mpris_track.h"

using rz::media::QTMovie;

namespace rz {
namespace {

const char* const kBusName = "org.mpris.MediaPlayer2.rehearza";
// MPRIS fixes this path for every player; clients tell players apart by the bus name, which they
// find by its org.mpris.MediaPlayer2 prefix.
const char* const kObjectPath = "/org/mpris/MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";

constexpr int kPollMs = 200;  // a desktop widget follows a click elsewhere within a glance
// Beyond what playing on explains, a position has jumped. Playing, the clocks of the poll and
// of the sound drift apart on a loaded machine; still, the position should not move at all.
constexpr int64_t kPlayingDriftUs = 500'000;
constexpr int64_t kStillDriftUs = 50'000;

// Who holds a bus name: its unique name, process id and program, as far as the bus tells.
QString describeOwner(QDBusConnection& bus, const QString& name) {
    // bus.interface() is null on an unconnected bus, so call this only after isConnected() has
    // been checked.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    const QDBusReply<uint> pid = bus.interface()->servicePid(name);
    if (!owner.isValid()) {
        return QStringLiteral("a process the bus does not name");
    }
    if (!pid.isValid()) {
        return owner.value();
    }
    // The kernel ends comm with a newline, which trimmed() removes, so the log line stays in one
    // piece.
    QFile command(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    const QString program = command.open(QIODevice::ReadOnly)
                                ? QString::fromLocal8Bit(command.readAll()).trimmed()
                                : QStringLiteral("unknown program");
    return QStringLiteral("%1 (pid %2, %3)").arg(owner.value()).arg(pid.value()).arg(program);
}

}  // namespace

MprisService::MprisService(RZController& controller, ActionSender sendAction)
    : controller_(controller), sendAction_(std::move(sendAction)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        systemLog("No D-Bus session bus (" + bus.lastError().message().toStdString() +
                  "): desktop media controls cannot reach Rehearza.");
        return;
    }
    new MprisRootAdaptor(this);  // a child, like the player's adaptor
    player_ = new MprisPlayerAdaptor(this);
    // The object goes up before the name, so a client that sees the name appear can already call
    // it.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportAdaptors)) {
        systemLog("D-Bus: " + std::string(kObjectPath) + " is taken: desktop media controls " +
                  "cannot reach Rehearza.");
        return;
    }
    // A second player running on its own (its files could not be handed over) takes a name
    // of its own, as other players do.
    busName_ = QString::fromLatin1(kBusName);
    if (!bus.registerService(busName_)) {
        // With process id 4242 the name becomes "org.mpris.MediaPlayer2.rehearza.instance4242".
        const QString instanceName =
            busName_ + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        systemLog("D-Bus: " + std::string(kBusName) + " is taken by " +
                  describeOwner(bus, busName_).toStdString() + "; Rehearza is " +
                  instanceName.toStdString() + " there.");
        busName_ = instanceName;
        if (!bus.registerService(busName_)) {
            systemLog("D-Bus: " + busName_.toStdString() + " is taken (" +
                      bus.lastError().message().toStdString() +
                      "): desktop media controls cannot reach Rehearza.");
            // Undone here because the destructor only cleans up when onBus_ is set.
            bus.unregisterObject(QString::fromLatin1(kObjectPath));
            return;
        }
    }
    // From here on the other methods may use player_ and the clock. The baselines are filled
    // before the timer starts, so the first poll reports only what changed since now, not every
    // property.
    onBus_ = true;
    playerBefore_ = player_->watchedProperties();
    lastTrack_ = controller_.loadedPath;
    lastPositionUs_ = player_->position();
    sinceLastPoll_.start();
    pollTimer_ = new QTimer(this);
    connect(pollTimer_, &QTimer::timeout, this, &MprisService::poll);
    pollTimer_->start(kPollMs);
}

MprisService::~MprisService() {
    if (onBus_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(busName_);
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

void MprisService::sendAction(const char* selector, QObject* sender) const {
    sendAction_(QString::fromLatin1(selector), sender);
}

void MprisService::publishChanges() {
    if (onBus_) {
        poll();
    }
}

// The baseline moves to the new position before poll() runs; otherwise noticeJump() would see the
// same move as a jump and emit Seeked a second time.
void MprisService::positionMoved() {
    if (!onBus_) {
        return;
    }
    lastTrack_ = controller_.loadedPath;
    lastPositionUs_ = player_->position();
    sinceLastPoll_.restart();
    emit player_->Seeked(lastPositionUs_);
    poll();
}

void MprisService::poll() {
    noticeJump();
    const QVariantMap now = player_->watchedProperties();
    QVariantMap changed;
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        // A key missing from the old snapshot yields an invalid QVariant, so it counts as changed.
        if (playerBefore_.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    playerBefore_ = now;
    if (changed.isEmpty()) {
        return;
    }
    // QtDBus does not send PropertiesChanged for adaptor properties by itself, so the signal is
    // built by hand.
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without their value; it is empty because the new
    // values are sent along.
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::noticeJump() {
    const int64_t elapsedUs = sinceLastPoll_.nsecsElapsed() / 1000;
    sinceLastPoll_.restart();
    const int64_t before = lastPositionUs_;
    const bool sameTrack = controller_.qtMovie && controller_.loadedPath == lastTrack_;
    // The baseline is renewed on every path, also when the track changed, so the next poll
    // measures from this one.
    lastTrack_ = controller_.qtMovie ? controller_.loadedPath : QString();
    lastPositionUs_ = player_->position();
    // A new track says so in its Metadata.
    if (!sameTrack) {
        return;
    }
    const QTMovie& movie = *controller_.qtMovie;
    const int64_t length = microsecondsOf(movie.durationValue(), movie.timeScale());
    int64_t expected = before;
    if (controller_.isPlaying) {
        // From 10,000,000 at rate 1.5, a poll 200,000 later expects 10,300,000; finding 12,000,000
        // is 1,700,000 off, beyond the playing limit, and emits Seeked. A negative rate lowers the
        // expectation, and the clamp keeps it within the movie at either end.
        const double onward = static_cast<double>(elapsedUs) * double{controller_.rate};
        expected = std::clamp<int64_t>(before + static_cast<int64_t>(onward), 0, length);
    }
    const int64_t drift = controller_.isPlaying ? kPlayingDriftUs : kStillDriftUs;
    if (std::abs(lastPositionUs_ - expected) > drift) {
        emit player_->Seeked(lastPositionUs_);
    }
}

}  // namespace rz
