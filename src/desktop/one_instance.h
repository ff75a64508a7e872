#pragma once

// One player per desktop session. The first start owns "org.rehearza.Rehearza" on the session
// bus; a later start (a file manager's "Open With" while the player runs) hands its files to
// it through the Open method there and ends. Without a session bus every start runs on its
// own. GUI thread.

#include <functional>

#include <QObject>
#include <QStringList>

namespace rz {

class OneInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.rehearza.Rehearza")

public:
    enum class Start {
        First,       // this process owns the name and receives the files of later starts
        HandedOver,  // the running player took the files: this process should end
        Alone,       // no session bus, or the running player did not answer
    };

    // Owns the name, or hands `files` (absolute paths) to the process that does.
    Start start(const QStringList& files);
    // Where handed files go; calls are delivered by the event loop, so setting this before
    // the loop runs misses none.
    void setOpener(std::function<void(const QStringList&)> opener) { opener_ = std::move(opener); }

public slots:
    // Adds the files as the open panel adds them and raises the window.
    Q_SCRIPTABLE void Open(const QStringList& files);

private:
    std::function<void(const QStringList&)> opener_;
};

}  // namespace rz
