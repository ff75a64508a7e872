/*
 * Holds the loops and markers in two lists and mirrors changes to them in the store. loopKind()
 * and markerKind() bind a list to the store's calls for its type, and the templates addTo(),
 * renameIn() and removeFrom() do the work for either. The list in memory leads: a store failure is
 * logged and the change stands. An id of 0 marks an entry the store does not hold, which renaming,
 * removing and writing the order all check before calling it.
 */
#include "controller/features/track_marks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/system_log.h"
#include "controller/features/mark_names.h"

namespace rz {

namespace {

// What differs between the two kinds: their list, the store's calls for them, and the names
// the log gives each change. Every change of either kind goes through the one path below.
template <typename Mark>
struct Kind {
    // A reference, not a copy: a Kind is built for one call and changes the member list of
    // TrackMarks directly, so it must not outlive that list.
    QList<Mark>& marks;
    std::optional<int64_t> (TrackStore::*add)(int64_t, const Mark&);
    bool (TrackStore::*rename)(int64_t, const QString&);
    bool (TrackStore::*remove)(int64_t);
    const char* added;  // the operation that adds one, and what it keeps
    const char* renamed;
    const char* removed;
};

// Writes to the store first, so that the entry goes into the list already carrying the id later
// renames and removals need. Without a place or after a failed write the id stays as passed in.
// The caller must give an `at` from 0 to the list's size.
template <typename Mark>
void addTo(const Kind<Mark>& kind, Mark mark, qsizetype at, const MarkPlace& place) {
    const auto id = place.store != nullptr && place.track
                        ? (place.store->*kind.add)(*place.track, mark)
                        : std::nullopt;
    if (id) {
        mark.id = *id;
    } else {
        systemLog(std::string(kind.added) + " kept only until Rehearza quits: " +
                  (place.store != nullptr ? place.store->lastError() : QString()).toStdString());
    }
    kind.marks.insert(at, mark);
}

// True means that the list has changed, not that the store took the name, so the caller emits
// changed() even after a failed write.
template <typename Mark>
bool renameIn(const Kind<Mark>& kind, int index, const QString& name, TrackStore* store) {
    if (index < 0 || index >= kind.marks.size()) {
        return false;
    }
    Mark& mark = kind.marks[index];
    mark.name = markName(name, mark.name);
    if (mark.id != 0 && store != nullptr && !(store->*kind.rename)(mark.id, mark.name)) {
        systemLog(std::string(kind.renamed) + ": " + store->lastError().toStdString());
    }
    return true;
}

template <typename Mark>
bool removeFrom(const Kind<Mark>& kind, int index, TrackStore* store) {
    if (index < 0 || index >= kind.marks.size()) {
        return false;
    }
    // Taken out by value, because the id is still needed for the store once the entry has left the
    // list.
    const Mark mark = kind.marks.takeAt(index);
    if (mark.id != 0 && store != nullptr && !(store->*kind.remove)(mark.id)) {
        systemLog(std::string(kind.removed) + ": " + store->lastError().toStdString());
    }
    return true;
}

Kind<SavedLoop> loopKind(QList<SavedLoop>& loops) {
    return {loops,
            &TrackStore::addLoop,
            &TrackStore::renameLoop,
            &TrackStore::deleteLoop,
            "saveLoop: the loop is",
            "renameLoop",
            "deleteLoop"};
}

Kind<SavedMarker> markerKind(QList<SavedMarker>& markers) {
    return {markers,
            &TrackStore::addMarker,
            &TrackStore::renameMarker,
            &TrackStore::deleteMarker,
            "addMarker: the marker is",
            "renameMarker",
            "deleteMarker"};
}

}  // namespace

TrackMarks::TrackMarks(QObject* parent) : QObject(parent) {}

qsizetype TrackMarks::count(MarkKind kind) const {
    return kind == MarkKind::kLoop ? loops_.size() : markers_.size();
}

QString TrackMarks::name(MarkKind kind, int index) const {
    if (index < 0 || index >= count(kind)) {
        return {};
    }
    return kind == MarkKind::kLoop ? loops_[index].name : markers_[index].name;
}

void TrackMarks::reset(const QList<SavedLoop>& loops, const QList<SavedMarker>& markers) {
    loops_ = loops;
    markers_ = markers;
    // Both lists are already in place here, so a slot on either signal sees the new track's marks.
    // Nothing is written: these marks come from outside with their ids.
    emit replaced();
    emit changed();
}

int TrackMarks::addLoop(SavedLoop loop, const MarkPlace& place) {
    const auto index = static_cast<int>(loops_.size());
    addTo(loopKind(loops_), std::move(loop), index, place);
    emit changed();
    return index;
}

int TrackMarks::addMarker(SavedMarker marker, const MarkPlace& place) {
    // The search relies on markers_ being in ascending order of `at`. With markers at 10, 20, 20
    // and 30, a new one at 20 gets index 3, behind its equals.
    const auto after =
        std::upper_bound(markers_.cbegin(), markers_.cend(), marker.at,
                         [](int64_t value, const SavedMarker& m) { return value < m.at; });
    const auto index = static_cast<int>(after - markers_.cbegin());
    addTo(markerKind(markers_), std::move(marker), index, place);
    emit changed();
    return index;
}

void TrackMarks::insertLoop(SavedLoop loop, int index, const MarkPlace& place) {
    loop.id = 0;  // the store gives it a new one
    // An index beyond the list is brought to its nearer end: 7 among three loops becomes 3, which
    // appends.
    const int at = std::clamp(index, 0, static_cast<int>(loops_.size()));
    addTo(loopKind(loops_), std::move(loop), at, place);
    // The store's add call is given no index, so the position is told to it separately, once the
    // loop is in the list with its new id.
    writeLoopOrder(place);
    emit changed();
}

// Compares in seconds, since each marker has its own time scale: 1200 at scale 600 is 2.0 s, and a
// marker of 2050 at scale 1000 is 2.05 s, a match within 0.1. The first match in list order is
// returned, not the closest. A scale below 1 counts as 1, which avoids dividing by zero.
int TrackMarks::markerNear(int64_t at, int32_t timeScale, double toleranceSeconds) const {
    const double seconds = static_cast<double>(at) / std::max(timeScale, 1);
    for (int i = 0; i < markers_.size(); ++i) {
        const SavedMarker& m = markers_[i];
        if (std::abs(static_cast<double>(m.at) / std::max(m.timeScale, 1) - seconds) <=
            toleranceSeconds) {
            return i;
        }
    }
    return -1;
}

void TrackMarks::rename(MarkKind kind, int index, const QString& name, TrackStore* store) {
    const bool renamed = kind == MarkKind::kLoop
                             ? renameIn(loopKind(loops_), index, name, store)
                             : renameIn(markerKind(markers_), index, name, store);
    if (renamed) {
        emit changed();
    }
}

void TrackMarks::remove(MarkKind kind, int index, TrackStore* store) {
    const bool removed = kind == MarkKind::kLoop ? removeFrom(loopKind(loops_), index, store)
                                                 : removeFrom(markerKind(markers_), index, store);
    if (removed) {
        emit changed();
    }
}

bool TrackMarks::orderLoops(const QList<int64_t>& ids, const MarkPlace& place) {
    QList<SavedLoop> ordered;
    for (const int64_t id : ids) {
        for (const SavedLoop& loop : loops_) {
            if (loop.id == id) {
                ordered.append(loop);
            }
        }
    }
    // The new order is gathered aside, so returning here leaves loops_ untouched, with no write
    // and no signal.
    if (ordered.size() != loops_.size()) {
        return false;
    }
    loops_ = ordered;
    writeLoopOrder(place);
    emit changed();
    return true;
}

// For loops A, B, C, a `from` of {2, 0, 1} gives C, A, B. The `taken` flags refuse a repeat such
// as {0, 0, 1} at its second 0, and the size check after the loop refuses a list that is too
// short.
bool TrackMarks::permuteLoops(const QList<int>& from, const MarkPlace& place) {
    QList<bool> taken(loops_.size(), false);
    QList<SavedLoop> ordered;
    for (const int index : from) {
        if (index < 0 || index >= loops_.size() || taken[index]) {
            return false;
        }
        taken[index] = true;
        ordered.append(loops_[index]);
    }
    if (ordered.size() != loops_.size()) {
        return false;
    }
    loops_ = ordered;
    writeLoopOrder(place);
    emit changed();
    return true;
}

void TrackMarks::writeLoopOrder(const MarkPlace& place) const {
    QList<int64_t> ids;
    for (const SavedLoop& loop : loops_) {
        // One loop without an id stops the whole write; the order then holds in loops_ only.
        if (loop.id == 0) {
            return;  // kept only for this run: the store has no order to keep
        }
        ids.append(loop.id);
    }
    if (place.store != nullptr && place.track && !place.store->orderLoops(*place.track, ids)) {
        systemLog("orderLoops: " + place.store->lastError().toStdString());
    }
}

}  // namespace rz
