#pragma once

// The track database as the window tells it: what its open found (logged, and shown when the
// user has something to do about it), and, for as long as changes wait to be written, a small
// line at the foot of the main window that names them and says why they wait. GUI thread.

#include <QObject>
#include <QPointer>

#include "trackdb/track_store.h"

class QLabel;
class QMainWindow;

namespace rz {

class TrackStoreNotice : public QObject {
    Q_OBJECT

public:
    // The object names of the line and of the open's message box, by which tests find them.
    static constexpr const char* kPendingName = "trackDatabasePending";
    static constexpr const char* kOpenedName = "trackDatabaseNotice";

    explicit TrackStoreNotice(QMainWindow* window);

    // Tells what the open of `store` found and shows its waiting changes from now on.
    void follow(TrackStore& store, const Reason& notice, const Reason& logged);

    // At quit: gives what waits up to `waitMs` to be written, then logs what could not be
    // kept. True when everything was kept.
    static bool keepAtQuit(TrackStore* store, int waitMs);

private:
    void showPending();

    QMainWindow* window_;
    QPointer<TrackStore> store_;
    QLabel* line_ = nullptr;
};

}  // namespace rz
