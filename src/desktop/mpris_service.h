#pragma once

// MPRIS 2 on the session bus: desktop media widgets, media keys and playerctl control the
// player as "org.mpris.MediaPlayer2.rehearza". Every command is one of the controller's own
// actions, sent as its control would send it, so a remote command and a click behave alike.
//
// GUI thread only: the object and its two adaptors live there, so QtDBus delivers every call
// on it, and a timer there notices what changed (whatever changed it) and tells the bus.

#include <cstdint>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QTimer;
class RZController;

namespace rz {

class MprisPlayerAdaptor;

// Sends the action "selector:" from `sender`, as the control of that action would.
using ActionSender = std::function<void(const QString& selector, QObject* sender)>;

class MprisService : public QObject {
    Q_OBJECT

public:
    // Registers on the session bus; without one logs one line and stays off the bus.
    MprisService(RZController& controller, ActionSender sendAction);
    ~MprisService() override;

    RZController& controller() const { return controller_; }
    void sendAction(const char* selector, QObject* sender = nullptr) const;

    // Tells the bus at once what a command changed, instead of at the next poll.
    void publishChanges();
    // A command moved the position: the Seeked signal carries it.
    void positionMoved();

private:
    void poll();
    // Seeked for a position that playing on cannot explain (a skip button, the loop's seam).
    void noticeJump();

    RZController& controller_;
    ActionSender sendAction_;
    MprisPlayerAdaptor* player_ = nullptr;  // child of this object
    QTimer* pollTimer_ = nullptr;           // child of this object
    bool onBus_ = false;
    // "org.mpris.MediaPlayer2.rehearza", or with ".instance<pid>" when another player holds it.
    QString busName_;

    QVariantMap playerBefore_;  // the watched properties as the bus was last told them
    // The position at the last poll and when it was, to tell a jump from playing on.
    int64_t lastPositionUs_ = 0;
    QString lastTrack_;
    QElapsedTimer sinceLastPoll_;
};

}  // namespace rz
