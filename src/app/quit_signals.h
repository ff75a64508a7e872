#pragma once

// SIGTERM, SIGINT and SIGHUP (logout, a service manager's stop, kill, Ctrl+C in a terminal)
// end the program the way Quit does. The handler only writes the signal's number into a socket
// pair; the GUI thread's event loop reads it there and quits, so all the saving of a quit runs
// on the GUI thread, outside the handler. GUI thread; one at a time.

#include <QObject>

class QSocketNotifier;

namespace rz {

class QuitSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; on a failure to do so logs one line and leaves the signals as
    // they were.
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts the signals back to their default action.
    ~QuitSignals() override;

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;  // child of this object
    bool installed_ = false;
    bool quitting_ = false;  // a signal has been read: the quit is under way
};

}  // namespace rz
