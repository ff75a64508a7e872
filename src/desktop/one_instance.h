#pragma once

// One player per desktop session. The first start owns "org.rehearza.Rehearza" on the session
// bus; a later start (a file manager's "Open With" while the player runs) hands its files to
// it through the OpenInFolder method there and ends. The player answers such a call at once
// and takes the files in its event loop a few at a time, so that thousands of them never hold
// the window up. Without a session bus every start runs on its own. GUI thread.

#include <functional>

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace rz {

class OneInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.rehearza.Rehearza")

public:
    enum class Start {
        First,       // this process owns the name and receives the files of later starts
        HandedOver,  // the running player took the files: this process should end
        Alone,       // no session bus, or the running player is gone
    };

    OneInstance();

    // Owns the name, or hands `files` (absolute paths) to the process that does.
    Start start(const QStringList& files);
    // Where handed files go, a slice at a time in their order; `last` is true with the slice
    // that empties the queue. Calls are delivered by the event loop, so setting this before
    // the loop runs misses none.
    using Opener = std::function<void(const QStringList& slice, bool last)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }

public slots:
    // Adds the files as the open panel adds them and raises the window; a relative name is
    // found in `folder`, the caller's.
    Q_SCRIPTABLE void OpenInFolder(const QStringList& files, const QString& folder);
    // As OpenInFolder, for callers that send no folder: a relative name is found in the
    // caller's working folder, as far as the system tells it.
    Q_SCRIPTABLE void Open(const QStringList& files);

private:
    void take(const QStringList& files, const QString& folder);
    void openSlice();

    Opener opener_;
    QStringList queue_;  // handed files not yet opened, oldest first
    QTimer slices_;      // runs while the queue holds files
};

}  // namespace rz
