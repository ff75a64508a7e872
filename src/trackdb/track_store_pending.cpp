// The changes that wait for the track database to take them: queued in the order made, written
// in that order (one transaction each) on a timer and when asked, and shown by the reads as if
// written.

#include <algorithm>

#include <QElapsedTimer>
#include <QTimer>

#include "base/system_log.h"
#include "trackdb/track_store.h"

namespace rz {

namespace {

// A change made while nothing waits is tried at once for this long, so that a lock of a moment
// (another player writing its own change) costs no queue; longer, the window would stall.
constexpr int kChangeWaitMs = 250;
// Each try of the timer waits no longer than this for a lock, for the same reason.
constexpr int kRetryWaitMs = 100;

Reason said(const char* text) {
    return Reason::translated("TrackStore", text);
}

}  // namespace

// An empty Reason means the edit is not spoken of: submit logs nothing when it is queued and
// pending() leaves it out, though it waits and is written like the others.
Reason PendingEdit::said() const {
    switch (kind) {
        case Kind::Track:
            return {};
        case Kind::AddLoop:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "the loop \u201c%1\u201d"))
                .arg(loop.name);
        case Kind::RenameLoop:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "a loop's new name \u201c%1\u201d"))
                .arg(text);
        case Kind::DeleteLoop:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "a loop's removal"));
        case Kind::OrderLoops:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "the new order of the loops"));
        case Kind::AddMarker:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "the marker \u201c%1\u201d"))
                .arg(marker.name);
        case Kind::RenameMarker:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "a marker's new name \u201c%1\u201d"))
                .arg(text);
        case Kind::DeleteMarker:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "a marker's removal"));
        case Kind::Settings:
            return rz::said(QT_TRANSLATE_NOOP("TrackStore", "a track's speed, pitch and place"));
        case Kind::BeatGrid:
            // The tracker's grid is made again from the file; the user's is the user's work.
            return corrected ? rz::said(QT_TRANSLATE_NOOP("TrackStore", "a track's beats and bars"))
                             : Reason();
        case Kind::Harmony:
            return corrected ? rz::said(QT_TRANSLATE_NOOP("TrackStore", "a track's key and chords"))
                             : Reason();
    }
    return {};
}

// Returns the row's id when the edit makes a row or is of kind Track, 1 for another change taken,
// and nothing when the write failed. A queued edit counts as taken: a new row then has a
// provisional id.
std::optional<int64_t> TrackStore::submit(PendingEdit edit) {
    // With edits waiting, a new one is not tried at once: a rename could otherwise reach the
    // database before the queued add of its loop.
    if (queue_.empty() && makeWritable(kChangeWaitMs)) {
        setBusyTimeout(kChangeWaitMs);
        int64_t made = 0;
        switch (write(edit, &made)) {
            case Outcome::Written:
                return edit.makesRow() || edit.kind == PendingEdit::Kind::Track ? made : 1;
            case Outcome::Failed:
                return std::nullopt;
            case Outcome::Waits:
                break;
        }
    }
    // The newest settings (or grid of a kind) of a track replace the ones still waiting: only
    // the last are kept.
    if (edit.kind == PendingEdit::Kind::Settings || edit.kind == PendingEdit::Kind::BeatGrid ||
        edit.kind == PendingEdit::Kind::Harmony) {
        // The new values go into the waiting edit's own place, so the order of the queue stays.
        // The corrected flag is compared so that the user's grid and the tracker's do not replace
        // one another. The names pending() gives do not change, so no signal is sent.
        for (PendingEdit& waiting : queue_) {
            if (waiting.kind == edit.kind && same(waiting.track, edit.track) &&
                waiting.corrected == edit.corrected) {
                waiting.settings = edit.settings;
                waiting.grid = edit.grid;
                waiting.harmony = edit.harmony;
                return 1;
            }
        }
    }
    if (edit.makesRow()) {
        // The count goes down, so each queued row has a number of its own, by which later edits
        // can name it before it is written.
        edit.id = nextProvisional_--;
    }
    // The id and the name are taken first, since the move below empties the edit.
    const int64_t id = edit.makesRow() || edit.kind == PendingEdit::Kind::Track ? edit.id : 1;
    const Reason what = edit.said();
    queue_.push_back(std::move(edit));
    if (!what.isEmpty()) {
        systemLog("TrackStore: " + what.logged.toStdString() + " waits to be written: " +
                  waitingReason_.logged.toStdString() + " (" + lastError_.toStdString() + ").");
    }
    if (!retry_->isActive()) {
        retry_->start();  // not again at each change: a run of changes must not put it off
    }
    emit pendingChanged();
    return id;
}

// Writes from the front of the queue, and tries an edit that has to wait again while waitMs lasts.
// True says only that nothing waits any more: an edit that failed is logged and dropped, and does
// not make it false.
bool TrackStore::writePending(int waitMs) {
    QElapsedTimer clock;
    clock.start();
    bool changed = false;
    for (;;) {
        // With waitMs 100 and 70 ms gone, 30 are left. The clock can pass waitMs before this line,
        // so the result is held at 0.
        const int left = std::max(0, waitMs - static_cast<int>(clock.elapsed()));
        if (queue_.empty() || !makeWritable(left)) {
            break;
        }
        setBusyTimeout(left);
        Outcome outcome = Outcome::Written;
        while (!queue_.empty()) {
            int64_t made = 0;
            const PendingEdit& edit = queue_.front();
            outcome = write(edit, &made);
            // The edit stays at the front and those behind it are not tried, which keeps the
            // order.
            if (outcome == Outcome::Waits) {
                break;
            }
            // Edits behind this one may hold the provisional id as their track or loop, so the
            // real id is recorded under it before the next is written.
            if (outcome == Outcome::Written && edit.makesRow()) {
                written_.insert(edit.id, made);
            }
            if (outcome == Outcome::Failed) {
                const Reason what = edit.said();
                systemLog(
                    "TrackStore: " +
                    (what.isEmpty() ? std::string("a track's path") : what.logged.toStdString()) +
                    " could not be kept: " + lastError_.toStdString());
            }
            // The reference edit ends with this element, so nothing may use it afterwards. A
            // failed edit goes too; kept, it would hold up those behind it.
            queue_.erase(queue_.begin());
            changed = true;
        }
        // Only a lock may go within the wait; a full disk or a read-only file is tried again
        // by the timer.
        if (outcome != Outcome::Waits || clock.elapsed() >= waitMs) {
            break;
        }
    }
    if (queue_.empty()) {
        retry_->stop();
        waitingReason_ = {};
    }
    // Sent once for the whole run, after the queue is settled, so a listener that calls pending()
    // sees the end state.
    if (changed) {
        emit pendingChanged();
    }
    return queue_.empty();
}

void TrackStore::retryPending() {
    writePending(kRetryWaitMs);
}

// The names come in queue order. The list can be empty while edits still wait, since those without
// a name are left out.
QList<Reason> TrackStore::pending() const {
    QList<Reason> named;
    for (const PendingEdit& edit : queue_) {
        if (Reason what = edit.said(); !what.isEmpty()) {
            named.append(what);
        }
    }
    return named;
}

// Looks among the rows not yet written for a track with this fingerprint. The queued edit takes
// the newer path and its provisional id is returned, so the caller need not queue a second row.
std::optional<int64_t> TrackStore::pendingTrack(const QString& fingerprint, const QString& path) {
    for (PendingEdit& edit : queue_) {
        if (edit.kind == PendingEdit::Kind::Track && edit.makesRow() &&
            edit.fingerprint == fingerprint) {
            edit.text = path;
            return edit.id;
        }
    }
    return std::nullopt;
}

// Replays the waiting edits, oldest first, over the loops given. The order matters: a rename or
// removal of a queued loop finds it only because its add was replayed before.
void TrackStore::overlayLoops(int64_t track, QList<SavedLoop>& loops) const {
    using Kind = PendingEdit::Kind;
    // Renames and removals are matched by id alone, so one for a loop not in this list is passed
    // over. An edit may still hold the provisional id of a row since written, which a plain ==
    // would not match.
    const auto find = [&](int64_t id) {
        return std::find_if(loops.begin(), loops.end(),
                            [&](const SavedLoop& loop) { return same(loop.id, id); });
    };
    for (const PendingEdit& edit : queue_) {
        if (edit.kind == Kind::AddLoop && same(edit.track, track)) {
            SavedLoop loop = edit.loop;
            loop.id = edit.id;
            loops.append(loop);
        } else if (edit.kind == Kind::RenameLoop && find(edit.id) != loops.end()) {
            find(edit.id)->name = edit.text;
        } else if (edit.kind == Kind::DeleteLoop && find(edit.id) != loops.end()) {
            loops.erase(find(edit.id));
        } else if (edit.kind == Kind::OrderLoops && same(edit.track, track)) {
            QList<SavedLoop> ordered;
            // Loops 1, 2, 3, 4 with the order 3, 1 become 3, 1, 2, 4: the named ones are moved out
            // one by one and the rest follow as they stood. An id not in the list is skipped.
            for (const int64_t id : edit.order) {
                if (const auto at = find(id); at != loops.end()) {
                    ordered.append(*at);
                    loops.erase(at);
                }
            }
            loops = ordered + loops;
        }
    }
}

void TrackStore::overlayMarkers(int64_t track, QList<SavedMarker>& markers) const {
    using Kind = PendingEdit::Kind;
    const auto find = [&](int64_t id) {
        return std::find_if(markers.begin(), markers.end(),
                            [&](const SavedMarker& marker) { return same(marker.id, id); });
    };
    bool added = false;
    for (const PendingEdit& edit : queue_) {
        if (edit.kind == Kind::AddMarker && same(edit.track, track)) {
            SavedMarker marker = edit.marker;
            marker.id = edit.id;
            markers.append(marker);
            added = true;
        } else if (edit.kind == Kind::RenameMarker && find(edit.id) != markers.end()) {
            find(edit.id)->name = edit.text;
        } else if (edit.kind == Kind::DeleteMarker && find(edit.id) != markers.end()) {
            markers.erase(find(edit.id));
        }
    }
    if (added) {
        // Added markers were appended and must move to their place: 10, 30 and a new 20 become 10,
        // 20, 30. The sort is stable, so a new marker at the same place as a saved one stays
        // behind it.
        std::stable_sort(markers.begin(), markers.end(),
                         [](const SavedMarker& x, const SavedMarker& y) { return x.at < y.at; });
    }
}

// The first match is enough, as submit keeps one waiting grid for each track and value of
// corrected. An empty result says only that none waits, not that the track has no grid.
std::optional<SavedBeatGrid> TrackStore::pendingBeatGrid(int64_t track, bool corrected) const {
    for (const PendingEdit& edit : queue_) {
        if (edit.kind == PendingEdit::Kind::BeatGrid && same(edit.track, track) &&
            edit.corrected == corrected) {
            return edit.grid;
        }
    }
    return std::nullopt;
}

std::optional<SavedHarmony> TrackStore::pendingHarmony(int64_t track, bool corrected) const {
    for (const PendingEdit& edit : queue_) {
        if (edit.kind == PendingEdit::Kind::Harmony && same(edit.track, track) &&
            edit.corrected == corrected) {
            return edit.harmony;
        }
    }
    return std::nullopt;
}

std::optional<TrackSettings> TrackStore::pendingSettings(int64_t track) const {
    for (const PendingEdit& edit : queue_) {
        if (edit.kind == PendingEdit::Kind::Settings && same(edit.track, track)) {
            return edit.settings;
        }
    }
    return std::nullopt;
}

}  // namespace rz
