// The track database's reads and changes. Each change is one transaction.

#include "trackdb/track_store.h"

#include <array>
#include <cmath>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace rz {

// One change: its statements run in one transaction, committed only when all of them did.
class TrackStore::Change {
public:
    // The transaction begins here. If that fails, `ok_` stays false, so run() and commit() do
    // nothing and the error kept here survives. SQLite does not nest such transactions, so a store
    // may have only one Change alive at a time.
    explicit Change(TrackStore& store)
        : store_(store), db_(QSqlDatabase::database(store.connection_)), query_(db_) {
        ok_ = db_.transaction();
        if (!ok_) {
            store_.lastError_ = db_.lastError().text();
        }
    }
    // Callers can return early at any point: whatever was not committed is undone here, including
    // after a failed commit.
    ~Change() {
        if (!committed_) {
            db_.rollback();
        }
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // Runs `sql` with `values` bound in order; false (and nothing more runs) on failure.
    bool run(const QString& sql, const QVariantList& values) {
        if (!ok_) {
            return false;
        }
        // The values go to the `?` marks by position. After a failed prepare they are still bound,
        // but exec is skipped and the error reported is that of the prepare.
        ok_ = query_.prepare(sql);
        for (const QVariant& value : values) {
            query_.addBindValue(value);
        }
        ok_ = ok_ && query_.exec();
        if (!ok_) {
            store_.lastError_ = query_.lastError().text();
        }
        return ok_;
    }
    // The result of the latest run() only. The next run() prepares the same query again, so rows
    // and insert ids must be read before it.
    QSqlQuery& query() { return query_; }

    bool commit() {
        if (ok_ && db_.commit()) {
            committed_ = true;
            return true;
        }
        // With `ok_` false the message of the failed statement is already in `lastError_` and must
        // not be overwritten.
        if (ok_) {
            store_.lastError_ = db_.lastError().text();
        }
        return false;
    }

private:
    TrackStore& store_;
    // Declared before `query_`, which is constructed from it; members are initialized in the order
    // of declaration.
    QSqlDatabase db_;
    QSqlQuery query_;
    bool ok_ = false;
    bool committed_ = false;
};

// Search and insert share one transaction, and the fingerprint column is UNIQUE, so a given
// content has at most one row.
std::optional<int64_t> TrackStore::trackFor(const QString& fingerprint, const QString& path) {
    Change change(*this);
    if (!change.run(QStringLiteral("SELECT id FROM tracks WHERE fingerprint = ?"), {fingerprint})) {
        return std::nullopt;
    }
    std::optional<int64_t> id;
    if (change.query().next()) {
        // Copied out before the UPDATE below reuses the query and drops this row.
        id = change.query().value(0).toLongLong();
        // The last condition leaves the row unwritten when the path is already right, so `path` is
        // bound twice.
        if (!change.run(QStringLiteral("UPDATE tracks SET path = ? WHERE id = ? AND path <> ?"),
                        {path, QVariant::fromValue(*id), path})) {
            return std::nullopt;
        }
    } else {
        if (!change.run(QStringLiteral("INSERT INTO tracks (fingerprint, path) VALUES (?, ?)"),
                        {fingerprint, path})) {
            return std::nullopt;
        }
        id = change.query().lastInsertId().toLongLong();
    }
    // The id is handed out only once the row is committed; otherwise the caller would hold an id
    // that the rollback removed.
    return change.commit() ? id : std::nullopt;
}

// None means either an unknown fingerprint or a failed read; only the failed read sets
// `lastError_`.
std::optional<int64_t> TrackStore::knownTrack(const QString& fingerprint, const QString& path) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT id, path FROM tracks WHERE fingerprint = ?"));
    q.addBindValue(fingerprint);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) {
        return std::nullopt;
    }
    const int64_t id = q.value(0).toLongLong();
    if (q.value(1).toString() != path) {
        // The result is ignored on purpose: the id is valid even if the new path could not be
        // stored, though `lastError_` then holds the reason.
        trackFor(fingerprint, path);  // the hint follows the file
    }
    return id;
}

// A failed read and a track without loops both give an empty list. Loops that share a position are
// ordered by id, which keeps the order stable.
QList<SavedLoop> TrackStore::loops(int64_t track) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(
        QStringLiteral("SELECT id, name, a, b, timescale FROM loops WHERE track = ?"
                       " ORDER BY position, id"));
    q.addBindValue(QVariant::fromValue(track));
    QList<SavedLoop> result;
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return result;
    }
    while (q.next()) {
        // Filled by position: the SELECT's columns must stay in the order of SavedLoop's members.
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                       q.value(3).toLongLong(), q.value(4).toInt()});
    }
    return result;
}

// `loop.id` is ignored, as the database assigns the id. An unknown track is refused by the foreign
// key, which tryOpen switches on.
std::optional<int64_t> TrackStore::addLoop(int64_t track, const SavedLoop& loop) {
    Change change(*this);
    // Last in the user's order.
    if (!change.run(QStringLiteral("INSERT INTO loops (track, name, a, b, timescale, position)"
                                   " SELECT ?, ?, ?, ?, ?, COALESCE(MAX(position), -1) + 1"
                                   " FROM loops WHERE track = ?"),
                    {QVariant::fromValue(track), loop.name, QVariant::fromValue(loop.a),
                     QVariant::fromValue(loop.b), loop.timeScale, QVariant::fromValue(track)})) {
        return std::nullopt;
    }
    const int64_t id = change.query().lastInsertId().toLongLong();
    return change.commit() ? std::optional<int64_t>(id) : std::nullopt;
}

// True means the statement ran and was committed, not that a row changed: an id that matches
// nothing also gives true.
bool TrackStore::renameLoop(int64_t id, const QString& name) {
    Change change(*this);
    return change.run(QStringLiteral("UPDATE loops SET name = ? WHERE id = ?"),
                      {name, QVariant::fromValue(id)}) &&
           change.commit();
}

// The gap left in the positions does no harm, since only their relative order counts. SQLite may
// give a deleted highest id to a later loop, so callers must not hold on to it.
bool TrackStore::deleteLoop(int64_t id) {
    Change change(*this);
    return change.run(QStringLiteral("DELETE FROM loops WHERE id = ?"),
                      {QVariant::fromValue(id)}) &&
           change.commit();
}

// Each loop's position becomes its index: ids 7, 3, 9 get 0, 1, 2. A loop missing from `ids` keeps
// its old position and may then tie with another. A failure part way restores the whole former
// order.
bool TrackStore::orderLoops(int64_t track, const QList<int64_t>& ids) {
    Change change(*this);
    for (int position = 0; position < ids.size(); ++position) {
        if (!change.run(
                QStringLiteral("UPDATE loops SET position = ? WHERE id = ? AND track = ?"),
                {position, QVariant::fromValue(ids[position]), QVariant::fromValue(track)})) {
            return false;
        }
    }
    return change.commit();
}

// Markers have no stored position; `at` alone places them, and equal values fall back to the id. A
// failed read gives an empty list, as in loops().
QList<SavedMarker> TrackStore::markers(int64_t track) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral(
        "SELECT id, name, at, timescale FROM markers WHERE track = ? ORDER BY at, id"));
    q.addBindValue(QVariant::fromValue(track));
    QList<SavedMarker> result;
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return result;
    }
    while (q.next()) {
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                       q.value(3).toInt()});
    }
    return result;
}

// `marker.id` is ignored and the new id returned. No position is needed, since markers() sorts by
// `at`.
std::optional<int64_t> TrackStore::addMarker(int64_t track, const SavedMarker& marker) {
    Change change(*this);
    if (!change.run(
            QStringLiteral("INSERT INTO markers (track, name, at, timescale) VALUES (?, ?, ?, ?)"),
            {QVariant::fromValue(track), marker.name, QVariant::fromValue(marker.at),
             marker.timeScale})) {
        return std::nullopt;
    }
    const int64_t id = change.query().lastInsertId().toLongLong();
    return change.commit() ? std::optional<int64_t>(id) : std::nullopt;
}

bool TrackStore::renameMarker(int64_t id, const QString& name) {
    Change change(*this);
    return change.run(QStringLiteral("UPDATE markers SET name = ? WHERE id = ?"),
                      {name, QVariant::fromValue(id)}) &&
           change.commit();
}

// As with loops, an id that matches no marker still gives true.
bool TrackStore::deleteMarker(int64_t id) {
    Change change(*this);
    return change.run(QStringLiteral("DELETE FROM markers WHERE id = ?"),
                      {QVariant::fromValue(id)}) &&
           change.commit();
}

std::optional<TrackSettings> TrackStore::settings(int64_t track) {
    lastError_.clear();  // nothing kept is no error
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(
        QStringLiteral("SELECT speed, pitch, balance, gain, position, timescale"
                       " FROM track_settings WHERE track = ?"));
    q.addBindValue(QVariant::fromValue(track));
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return std::nullopt;
    }
    // Leaves `lastError_` empty, which is how the caller tells this case from a failed read.
    if (!q.next()) {
        return std::nullopt;
    }
    // A file changed by hand may hold anything: only finite numbers are taken as settings.
    constexpr int kColumns = 6;
    std::array<double, kColumns> values{};
    for (int column = 0; column < kColumns; ++column) {
        bool number = false;
        // SQLite can hold text in a REAL column, so the conversion is checked. One bad column
        // rejects the whole row, and no half-read settings get out.
        values[static_cast<size_t>(column)] = q.value(column).toDouble(&number);
        if (!number || !std::isfinite(values[static_cast<size_t>(column)])) {
            lastError_ = QStringLiteral("the settings of track %1 are not numbers").arg(track);
            return std::nullopt;
        }
    }
    // Position and time scale are read again as integers, because a double is exact only up to
    // 2^53.
    return TrackSettings{static_cast<float>(values[0]), static_cast<float>(values[1]),
                         static_cast<float>(values[2]), static_cast<float>(values[3]),
                         q.value(4).toLongLong(),       q.value(5).toInt()};
}

bool TrackStore::keepSettings(int64_t track, const TrackSettings& settings) {
    Change change(*this);
    // The track is the table's primary key, so a second save replaces its row. REPLACE deletes the
    // old row and inserts a new one, so a column added to the table must be listed here too or its
    // value is lost on each save.
    return change.run(
               QStringLiteral("INSERT OR REPLACE INTO track_settings"
                              " (track, speed, pitch, balance, gain, position, timescale)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {QVariant::fromValue(track), settings.speed, settings.pitch, settings.balance,
                settings.gain, QVariant::fromValue(settings.position), settings.timeScale}) &&
           change.commit();
}

}  // namespace rz
