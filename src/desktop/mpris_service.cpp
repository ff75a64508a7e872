#include "desktop/mpris_service.h"

#include <algorithm>
#include <cstdlib>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include "app/controller.h"
#include "base/system_log.h"
#include "desktop/mpris_player.h"
#include "desktop/mpris_root.h"
#include "desktop/mpris_track.h"

using rz::media::QTMovie;

namespace rz {
namespace {

const char* const kBusName = "org.mpris.MediaPlayer2.rehearza";
const char* const kObjectPath = "/org/mpris/MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";

constexpr int kPollMs = 200;  // a desktop widget follows a click elsewhere within a glance
// Beyond what playing on explains, a position has jumped. Playing, the clocks of the poll and
// of the sound drift apart on a loaded machine; still, the position should not move at all.
constexpr int64_t kPlayingDriftUs = 500'000;
constexpr int64_t kStillDriftUs = 50'000;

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
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportAdaptors)) {
        systemLog("D-Bus: " + std::string(kObjectPath) + " is taken: desktop media controls " +
                  "cannot reach Rehearza.");
        return;
    }
    if (!bus.registerService(QString::fromLatin1(kBusName))) {
        systemLog("D-Bus: " + std::string(kBusName) + " is taken (" +
                  bus.lastError().message().toStdString() +
                  "): desktop media controls cannot reach Rehearza.");
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return;
    }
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
        bus.unregisterService(QString::fromLatin1(kBusName));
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
        if (playerBefore_.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    playerBefore_ = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::noticeJump() {
    const int64_t elapsedUs = sinceLastPoll_.nsecsElapsed() / 1000;
    sinceLastPoll_.restart();
    const int64_t before = lastPositionUs_;
    const bool sameTrack = controller_.qtMovie && controller_.loadedPath == lastTrack_;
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
        const double onward = static_cast<double>(elapsedUs) * double{controller_.rate};
        expected = std::clamp<int64_t>(before + static_cast<int64_t>(onward), 0, length);
    }
    const int64_t drift = controller_.isPlaying ? kPlayingDriftUs : kStillDriftUs;
    if (std::abs(lastPositionUs_ - expected) > drift) {
        emit player_->Seeked(lastPositionUs_);
    }
}

}  // namespace rz
