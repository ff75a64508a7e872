/*
 * Keeps the window's status line in step with one track store at a time. Following a store
 * connects its change signal to the method that draws the line; that method reads the whole
 * pending list afresh on each call, so nothing is tracked between signals. The step at quit is
 * static: it needs no window, works on the store alone and reports only to the log.
 */
#include "controller/startup/track_store_notice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "base/system_log.h"

namespace rz {

namespace {

// Past this many, the line says how many more; its tool tip names them all.
constexpr int kNamedOnTheLine = 3;

// Joins the first `most` changes with commas, in their shown or logged wording, and counts the
// rest: five changes with `most` 3 give three texts and " and 2 more".
QString joined(const QList<Reason>& changes, bool shown, int most) {
    QStringList texts;
    for (const Reason& change : changes.mid(0, most)) {
        texts.append(shown ? change.shown : change.logged);
    }
    QString text = texts.join(QStringLiteral(", "));
    if (changes.size() > most) {
        const int more = static_cast<int>(changes.size() - most);
        text += shown ? TrackStoreNotice::tr(" and %n more", nullptr, more)
                      : QStringLiteral(" and %1 more").arg(more);
    }
    return text;
}

}  // namespace

TrackStoreNotice::TrackStoreNotice(QMainWindow* window) : QObject(window), window_(window) {}

void TrackStoreNotice::follow(TrackStore& store, const Reason& notice, const Reason& logged) {
    // Following the same store again must not connect twice, or each signal would refresh the line
    // twice.
    if (store_ != &store) {
        if (store_) {
            disconnect(store_, nullptr, this, nullptr);
        }
        store_ = &store;
        connect(&store, &TrackStore::pendingChanged, this, &TrackStoreNotice::showPending);
    }
    if (!logged.isEmpty()) {
        systemLog("openTrackDatabase: " + logged.logged.toStdString());
    }
    if (!notice.isEmpty()) {
        systemLog("openTrackDatabase: " + notice.logged.toStdString());
        // Told once the window is up, without holding up the start.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Rehearza"), notice.shown,
                                    QMessageBox::Ok, window_);
        box->setObjectName(QLatin1String(kOpenedName));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        // The box is the timer's context object, so if the window takes it down first, the call is
        // dropped.
        QTimer::singleShot(0, box, &QWidget::show);
    }
    showPending();
}

void TrackStoreNotice::showPending() {
    // The guarded pointer turns null once the store is destroyed; that counts as nothing waiting.
    const QList<Reason> waiting = store_ ? store_->pending() : QList<Reason>();
    if (waiting.isEmpty()) {
        if (line_ != nullptr) {
            line_->hide();
            window_->statusBar()->hide();  // the window gives the room back
        }
        return;
    }
    // Made at the first waiting change, then hidden and reused.
    if (line_ == nullptr) {
        line_ = new QLabel(window_);
        line_->setObjectName(QLatin1String(kPendingName));
        line_->setTextFormat(Qt::PlainText);
        window_->statusBar()->addWidget(line_, 1);
    }
    const QString why = store_->waitingReason().shown;
    line_->setText(tr("Not yet written to the track database (%1): %2.")
                       .arg(why, joined(waiting, true, kNamedOnTheLine)));
    line_->setToolTip(joined(waiting, true, static_cast<int>(waiting.size())));
    line_->show();
    window_->statusBar()->show();
}

// With no store there is nothing to lose, which counts as kept.
bool TrackStoreNotice::keepAtQuit(TrackStore* store, int waitMs) {
    if (store == nullptr || store->writePending(waitMs)) {
        return true;
    }
    const QList<Reason> lost = store->pending();
    if (!lost.isEmpty()) {
        systemLog("Quitting: these changes could not be written to the track database (" +
                  store->waitingReason().logged.toStdString() + ") and are lost: " +
                  joined(lost, false, static_cast<int>(lost.size())).toStdString() + ".");
    }
    return false;
}

}  // namespace rz
