#pragma once

// The loaded track's marks of both kinds: its named loops (a passage from A to B kept under a
// name), in the user's order, and its markers (a named place), in the order of time. Each
// change is written to the track database where there is a place for it, and kept for this run
// all the same where there is none or the write fails: nothing is lost to a full disk.
// GUI thread.

#include <cstdint>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include "trackdb/track_store.h"

namespace rz {

enum class MarkKind { kLoop, kMarker };

// Where a new mark is written: the open store and the loaded track's id in it.
struct MarkPlace {
    TrackStore* store = nullptr;
    std::optional<int64_t> track;
};

class TrackMarks final : public QObject {
    Q_OBJECT

public:
    explicit TrackMarks(QObject* parent = nullptr);

    const QList<SavedLoop>& loops() const { return loops_; }
    const QList<SavedMarker>& markers() const { return markers_; }
    // How many marks of the kind there are, and the name of one (empty past the end).
    qsizetype count(MarkKind kind) const;
    QString name(MarkKind kind, int index) const;

    // The marks of a track just loaded (none for a track the database does not know).
    void reset(const QList<SavedLoop>& loops, const QList<SavedMarker>& markers);
    // A loop goes last; a marker takes its place in time, after those at the same time. The
    // index it took.
    int addLoop(SavedLoop loop, const MarkPlace& place);
    int addMarker(SavedMarker marker, const MarkPlace& place);
    // A loop at `index` of the order (a deleted one coming back), kept in that order.
    void insertLoop(SavedLoop loop, int index, const MarkPlace& place);
    // The mark's name, cleaned as every kept name is; an empty name keeps the old one. An
    // index past the end does nothing. The store, when open, is told of marks it holds.
    void rename(MarkKind kind, int index, const QString& name, TrackStore* store);
    void remove(MarkKind kind, int index, TrackStore* store);
    // The named loops in the order of these ids; false, with nothing changed, unless the ids
    // name every loop (a loop kept only for this run has no id to order by).
    bool orderLoops(const QList<int64_t>& ids, const MarkPlace& place);
    // The loops in a new order: the loop at `from[i]` becomes the i-th. False, with nothing
    // changed, unless `from` names every index once.
    bool permuteLoops(const QList<int>& from, const MarkPlace& place);
    // The index of the marker at `at` of `timeScale` or within `tolerance` of it, or -1.
    int markerNear(int64_t at, int32_t timeScale, double toleranceSeconds) const;

signals:
    // Loops or markers added, renamed, removed, ordered, or those of another track.
    void changed();
    // Those of another track: what was done to the last one's is no more to be taken back.
    void replaced();

private:
    // Tells the store of the loops' order, when every loop is in it.
    void writeLoopOrder(const MarkPlace& place) const;

    QList<SavedLoop> loops_;
    QList<SavedMarker> markers_;
};

}  // namespace rz
