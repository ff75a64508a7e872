// The track database's reads and changes. Each change is one transaction; one that the file
// cannot take now waits in the queue (track_store_pending.cpp), and the reads show it as made.

#include "trackdb/track_store.h"
#include "trackdb/track_store_chords.h"

#include <array>
#include <cmath>

#include <QDataStream>
#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "trackdb/track_store_faults.h"

namespace rz {

namespace {

// SQLite's primary result codes of a change that is wrong in itself, not refused by the file:
// it would fail again however long it waited.
constexpr int kSqliteError = 1;
constexpr int kSqliteConstraint = 19;
constexpr int kSqliteMismatch = 20;
constexpr int kSqliteRange = 25;
// SQLite's extended codes keep the primary code in their low byte: 2067, a broken UNIQUE
// constraint, gives 2067 & 0xff = 19, kSqliteConstraint.
constexpr int kPrimaryCodeMask = 0xff;

// Where int64_t is `long`, QVariant's constructors are ambiguous for it; fromValue takes whichever
// type it is.
QVariant bound(int64_t value) {
    return QVariant::fromValue(value);
}

// The beats as the file keeps them: little-endian doubles, one after the other.
QByteArray beatBytes(const QList<double>& beats) {
    // Empty but not null, which Qt SQL would bind as NULL: a grid of no beats is a grid too.
    QByteArray bytes("");
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream is big-endian unless told otherwise, so beatsOf must set the same order. Each
    // beat takes 8 bytes: a grid of 4 beats is 32.
    out.setByteOrder(QDataStream::LittleEndian);
    for (const double beat : beats) {
        out << beat;
    }
    return bytes;
}

// None unless they are whole doubles, finite and in order.
std::optional<QList<double>> beatsOf(const QByteArray& bytes) {
    // A cut-off blob is refused whole: 20 bytes leave 20 % 8 = 4 over. An empty one passes and
    // gives a grid of no beats.
    if (bytes.size() % static_cast<qsizetype>(sizeof(double)) != 0) {
        return std::nullopt;
    }
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    QList<double> beats;
    while (!in.atEnd()) {
        double beat = 0.0;
        in >> beat;
        // Equal neighbours pass, a step back does not: 0.5, 1.0, 0.9 is refused at 0.9. The finite
        // test is needed by itself, since a comparison with NaN is false and would let it through.
        if (!std::isfinite(beat) || (!beats.isEmpty() && beat < beats.back())) {
            return std::nullopt;
        }
        beats.append(beat);
    }
    return beats;
}

}  // namespace

// One change: its statements run in one transaction, which takes the write lock at once (so
// that a lock held elsewhere is waited for by the busy timeout, never met half-way), committed
// only when all of them ran.
class TrackStore::Change {
public:
    // The `false` keeps QSqlDatabase::database from opening the connection as a side effect. If
    // BEGIN fails, the outcome is set here, so that run() does nothing and commit() reports why.
    explicit Change(TrackStore& store)
        : store_(store), query_(QSqlDatabase::database(store.connection_, false)) {
        begun_ = query_.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!begun_) {
            fail();
        }
    }
    // Rolls back whatever was begun and not committed, on any way out of the scope. That includes
    // a COMMIT that failed, which can leave SQLite's transaction open and would make the next
    // BEGIN fail.
    ~Change() {
        if (begun_ && !committed_) {
            QSqlQuery(QSqlDatabase::database(store_.connection_, false))
                .exec(QStringLiteral("ROLLBACK"));
        }
    }
    // A copy would share the one transaction and roll it back from its own destructor.
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // Runs `sql` with `values` bound in order; false (and nothing more runs) on failure.
    bool run(const QString& sql, const QVariantList& values) {
        // After the first failure the later statements are skipped, so callers may issue several
        // in a row and look only at what commit() returns.
        if (!begun_ || outcome_ != Outcome::Written) {
            return false;
        }
        bool ok = query_.prepare(sql);
        for (const QVariant& value : values) {
            query_.addBindValue(value);
        }
        ok = ok && query_.exec();
        if (!ok) {
            fail();
        }
        return ok;
    }
    // The rows of the last run(). The next run() prepares the same query anew and drops them, so
    // values must be read out before it.
    QSqlQuery& query() { return query_; }
    // Meaningful right after a run() that inserted a row.
    int64_t madeId() const { return query_.lastInsertId().toLongLong(); }

    // Written, or why not.
    Outcome commit() {
        if (begun_ && outcome_ == Outcome::Written) {
            if (query_.exec(QStringLiteral("COMMIT"))) {
                committed_ = true;
            } else {
                fail();
            }
        }
        return outcome_;
    }

private:
    // outcomeOf gives Failed or Waits and not Written, which is what makes run() and commit() stop
    // after this.
    void fail() {
        outcome_ =
            store_.outcomeOf(query_.lastError().nativeErrorCode(), query_.lastError().text());
    }

    TrackStore& store_;
    QSqlQuery query_;
    bool begun_ = false;
    bool committed_ = false;
    Outcome outcome_ = Outcome::Written;
};

// Sorts a failure by its primary code and keeps its text in lastError_. The four codes listed are
// final; others, such as 5 (busy), wait. A code that is not a number becomes 0 and waits as well.
// waitingReason_ changes only for a failure that waits.
TrackStore::Outcome TrackStore::outcomeOf(const QString& nativeCode, const QString& text) {
    lastError_ = text;
    switch (nativeCode.toInt() & kPrimaryCodeMask) {
        case kSqliteError:
        case kSqliteConstraint:
        case kSqliteMismatch:
        case kSqliteRange:
            return Outcome::Failed;
        default:
            waitingReason_ = trackdb::reasonOf(trackdb::faultOf(nativeCode, path_), path_);
            return Outcome::Waits;
    }
}

bool TrackStore::connected() const {
    return !connection_.isEmpty();
}

void TrackStore::setBusyTimeout(int ms) {
    if (connected()) {
        QSqlQuery(QSqlDatabase::database(connection_, false))
            .exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(std::max(ms, 0)));
    }
}

// Makes one edit in one transaction. `made` must not be null for the kinds that add a row or look
// up a track; it is set before the commit, so its value counts only when the outcome is Written.
// The other kinds leave it alone.
TrackStore::Outcome TrackStore::write(const PendingEdit& edit, int64_t* made) {
    using Kind = PendingEdit::Kind;
    Change change(*this);
    // The rows are addressed by the ids that resolved() gives, not by those in the edit. The reads
    // below take a resolved id of 0 or less as a track the file does not hold.
    const QVariant track = bound(resolved(edit.track));
    const QVariant id = bound(resolved(edit.id));
    switch (edit.kind) {
        case Kind::Track:
            // writeTrack commits by itself, so this returns without reaching the commit at the
            // end.
            return writeTrack(change, edit, made);
        // MAX over no rows is NULL, which COALESCE turns into -1, so a track's first loop gets
        // position 0; after positions 0, 1 and 4 the next is 5. An aggregate without GROUP BY
        // gives one row even for a track with no loops, so the INSERT has a row to add. `track` is
        // bound twice, as a value and for the WHERE.
        case Kind::AddLoop:
            // Last in the user's order.
            if (change.run(QStringLiteral("INSERT INTO loops (track, name, a, b, timescale,"
                                          " position) SELECT ?, ?, ?, ?, ?,"
                                          " COALESCE(MAX(position), -1) + 1"
                                          " FROM loops WHERE track = ?"),
                           {track, edit.loop.name, bound(edit.loop.a), bound(edit.loop.b),
                            edit.loop.timeScale, track})) {
                *made = change.madeId();
            }
            break;
        // An id that matches no row changes nothing and still counts as Written, here and in the
        // other renames and deletes.
        case Kind::RenameLoop:
            change.run(QStringLiteral("UPDATE loops SET name = ? WHERE id = ?"), {edit.text, id});
            break;
        case Kind::DeleteLoop:
            change.run(QStringLiteral("DELETE FROM loops WHERE id = ?"), {id});
            break;
        // The index in the list becomes the position: {7, 3, 5} puts 7 at 0, 3 at 1 and 5 at 2.
        // The track in the WHERE keeps an id of another track from being moved. If one update
        // fails, the rest are skipped and the whole order is rolled back.
        case Kind::OrderLoops:
            for (int position = 0; position < edit.order.size(); ++position) {
                change.run(
                    QStringLiteral("UPDATE loops SET position = ? WHERE id = ? AND track = ?"),
                    {position, bound(resolved(edit.order[position])), track});
            }
            break;
        case Kind::AddMarker:
            if (change.run(
                    QStringLiteral("INSERT INTO markers (track, name, at, timescale)"
                                   " VALUES (?, ?, ?, ?)"),
                    {track, edit.marker.name, bound(edit.marker.at), edit.marker.timeScale})) {
                *made = change.madeId();
            }
            break;
        case Kind::RenameMarker:
            change.run(QStringLiteral("UPDATE markers SET name = ? WHERE id = ?"), {edit.text, id});
            break;
        case Kind::DeleteMarker:
            change.run(QStringLiteral("DELETE FROM markers WHERE id = ?"), {id});
            break;
        // REPLACE puts in a whole new row, so a column left out here would fall to its default and
        // lose its old value. Columns, question marks and values must stay in step, 14 of each,
        // and a new column must also be read in settings().
        case Kind::Settings: {
            const TrackSettings& s = edit.settings;
            const TrackIsolation& i = s.isolation;
            change.run(
                QStringLiteral("INSERT OR REPLACE INTO track_settings"
                               " (track, speed, pitch, balance, gain, position, timescale,"
                               " pan, pan_position, pan_width, keep_below, channels,"
                               " band_low, band_high)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {track, s.speed, s.pitch, s.balance, s.gain, bound(s.position), s.timeScale, i.pan,
                 i.panPosition, i.panWidth, i.keepBelowHz, i.channels, i.bandLowHz, i.bandHighHz});
            break;
        }
        // The flag is stored as 1 or 0, the same numbers that beatGrid() binds to find the row.
        case Kind::BeatGrid: {
            const SavedBeatGrid& g = edit.grid;
            change.run(QStringLiteral("INSERT OR REPLACE INTO beat_grids (track, corrected, tempo,"
                                      " beats_per_bar, first_downbeat, beats)"
                                      " VALUES (?, ?, ?, ?, ?, ?)"),
                       {track, edit.corrected ? 1 : 0, g.tempo, g.beatsPerBar, g.firstDownbeat,
                        beatBytes(g.beats)});
            break;
        }
        // A missing tuning is bound as a null double, so the file holds NULL and it stays distinct
        // from a tuning of 0.
        case Kind::Harmony: {
            const SavedHarmony& h = edit.harmony;
            change.run(
                QStringLiteral("INSERT OR REPLACE INTO harmony (track, corrected, key,"
                               " tuning, beat_chords, bar_chords) VALUES (?, ?, ?, ?, ?, ?)"),
                {track, edit.corrected ? 1 : 0, h.key,
                 h.tuning ? QVariant(*h.tuning) : QVariant(QMetaType(QMetaType::Double)),
                 chordsText(h.chords), chordsText(h.barChords)});
            break;
        }
    }
    // Reached after a failed statement too: commit() then commits nothing and returns that
    // failure, and the destructor rolls back.
    return change.commit();
}

// Finds the track by its fingerprint or adds it. Lookup and write share one transaction that
// already holds the write lock, so no other connection can add the same fingerprint between them.
// `edit.text` is the path; `edit.id` is not used.
TrackStore::Outcome TrackStore::writeTrack(Change& change, const PendingEdit& edit, int64_t* made) {
    if (!change.run(QStringLiteral("SELECT id FROM tracks WHERE fingerprint = ?"),
                    {edit.fingerprint})) {
        // Commits nothing here: it hands back the outcome of the failed SELECT.
        return change.commit();
    }
    if (change.query().next()) {
        *made = change.query().value(0).toLongLong();
        // The id was read out first because this run() drops the row it came from. The last
        // condition leaves the row untouched when the path is already the same.
        change.run(QStringLiteral("UPDATE tracks SET path = ? WHERE id = ? AND path <> ?"),
                   {edit.text, bound(*made), edit.text});
    } else if (change.run(QStringLiteral("INSERT INTO tracks (fingerprint, path) VALUES (?, ?)"),
                          {edit.fingerprint, edit.text})) {
        *made = change.madeId();
    }
    return change.commit();
}

// Looks in the file, then among the waiting edits, and adds the track only when neither has it.
// Gives none when submit() gives none.
std::optional<int64_t> TrackStore::trackFor(const QString& fingerprint, const QString& path) {
    std::optional<int64_t> id;
    QString hint;
    if (connected()) {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.prepare(QStringLiteral("SELECT id, path FROM tracks WHERE fingerprint = ?"));
        q.addBindValue(fingerprint);
        // A file not yet of this schema has no tracks table: the track is new to it.
        if (q.exec() && q.next()) {
            id = q.value(0).toLongLong();
            hint = q.value(1).toString();
        }
    }
    if (!id) {
        // Without this look at the queue, a track still waiting to be written would be submitted
        // again as a new one.
        if (const auto waiting = pendingTrack(fingerprint, path)) {
            return waiting;
        }
        // The kind is left at its default; the fingerprint and the path are what writeTrack reads.
        PendingEdit made;
        made.fingerprint = fingerprint;
        made.text = path;
        return submit(made);
    }
    if (hint != path) {
        PendingEdit moved;
        moved.id = *id;
        moved.fingerprint = fingerprint;
        moved.text = path;
        submit(moved);  // only a hint: the track is known whether or not it is written
    }
    return id;
}

// The lookup of trackFor without adding: a track found neither in the file nor in the queue gives
// none. A failed query is noted in lastError_ and the queue is still asked.
std::optional<int64_t> TrackStore::knownTrack(const QString& fingerprint, const QString& path) {
    std::optional<int64_t> id;
    QString hint;
    if (connected()) {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.prepare(QStringLiteral("SELECT id, path FROM tracks WHERE fingerprint = ?"));
        q.addBindValue(fingerprint);
        if (!q.exec()) {
            lastError_ = q.lastError().text();
        } else if (q.next()) {
            id = q.value(0).toLongLong();
            hint = q.value(1).toString();
        }
    }
    if (!id) {
        return pendingTrack(fingerprint, path);
    }
    if (hint != path) {
        // Here the file already has the track, so trackFor goes on to submit the new path. Its
        // result is not needed.
        trackFor(fingerprint, path);  // the hint follows the file
    }
    return id;
}

// The file's loops in the user's order, with the waiting edits laid over them. Loops that share a
// position are ordered by id.
QList<SavedLoop> TrackStore::loops(int64_t track) {
    QList<SavedLoop> result;
    if (connected() && resolved(track) > 0) {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.prepare(
            QStringLiteral("SELECT id, name, a, b, timescale FROM loops WHERE track = ?"
                           " ORDER BY position, id"));
        q.addBindValue(bound(resolved(track)));
        // After a failed exec, next() gives false: the list stays empty and the overlay below
        // still runs.
        if (!q.exec()) {
            lastError_ = q.lastError().text();
        }
        while (q.next()) {
            result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                           q.value(3).toLongLong(), q.value(4).toInt()});
        }
    }
    // Takes the id as the caller gave it, not the resolved one, and runs even without a
    // connection, so that waiting loops show before the file has any.
    overlayLoops(track, result);
    return result;
}

// The new loop goes last in the order, and `loop.id` is not written: the caller must use the id
// returned.
std::optional<int64_t> TrackStore::addLoop(int64_t track, const SavedLoop& loop) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::AddLoop;
    edit.track = track;
    edit.loop = loop;
    return submit(edit);
}

bool TrackStore::renameLoop(int64_t id, const QString& name) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::RenameLoop;
    edit.id = id;
    edit.text = name;
    return submit(edit).has_value();
}

bool TrackStore::deleteLoop(int64_t id) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::DeleteLoop;
    edit.id = id;
    return submit(edit).has_value();
}

// `ids` should name all loops of the track, since one left out keeps its old position. With loops
// 3, 5 and 7 at 0, 1 and 2, {7, 3} gives 7 position 0 and 3 position 1, where 5 still is; the tie
// is then read by id, as 7, 3, 5.
bool TrackStore::orderLoops(int64_t track, const QList<int64_t>& ids) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::OrderLoops;
    edit.track = track;
    edit.order = ids;
    return submit(edit).has_value();
}

// Works as loops() does, but markers have no order of their own: they are read by `at`, then by
// id.
QList<SavedMarker> TrackStore::markers(int64_t track) {
    QList<SavedMarker> result;
    if (connected() && resolved(track) > 0) {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.prepare(QStringLiteral(
            "SELECT id, name, at, timescale FROM markers WHERE track = ? ORDER BY at, id"));
        q.addBindValue(bound(resolved(track)));
        if (!q.exec()) {
            lastError_ = q.lastError().text();
        }
        while (q.next()) {
            result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                           q.value(3).toInt()});
        }
    }
    overlayMarkers(track, result);
    return result;
}

// As with addLoop, the id inside `marker` is not written; the one returned is the one to use.
std::optional<int64_t> TrackStore::addMarker(int64_t track, const SavedMarker& marker) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::AddMarker;
    edit.track = track;
    edit.marker = marker;
    return submit(edit);
}

bool TrackStore::renameMarker(int64_t id, const QString& name) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::RenameMarker;
    edit.id = id;
    edit.text = name;
    return submit(edit).has_value();
}

bool TrackStore::deleteMarker(int64_t id) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::DeleteMarker;
    edit.id = id;
    return submit(edit).has_value();
}

std::optional<TrackSettings> TrackStore::settings(int64_t track) {
    lastError_.clear();  // nothing kept is no error
    // A waiting change is newer than the file's row, so it answers first and the file is not read.
    if (const auto waiting = pendingSettings(track)) {
        return waiting;
    }
    if (!connected() || resolved(track) <= 0) {
        return std::nullopt;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("SELECT speed, pitch, balance, gain, position, timescale, pan, pan_position,"
                       " pan_width, keep_below, channels, band_low, band_high"
                       " FROM track_settings WHERE track = ?"));
    q.addBindValue(bound(resolved(track)));
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) {
        return std::nullopt;
    }
    // A file changed by hand may hold anything: only finite numbers are taken as settings.
    constexpr int kColumns = 13;
    // Indexed as the SELECT lists its columns, as are the q.value() calls below: moving or adding
    // a column means changing the SELECT, kColumns and these indexes together.
    std::array<double, kColumns> values{};
    for (int column = 0; column < kColumns; ++column) {
        bool number = false;
        values[static_cast<size_t>(column)] = q.value(column).toDouble(&number);
        // One bad column refuses the whole row, so the caller gets complete settings or none.
        if (!number || !std::isfinite(values[static_cast<size_t>(column)])) {
            lastError_ = QStringLiteral("the settings of track %1 are not numbers").arg(track);
            return std::nullopt;
        }
    }
    const auto f = [&values](size_t column) { return static_cast<float>(values[column]); };
    const TrackIsolation isolation{q.value(6).toInt(),  f(7),  f(8), f(9),
                                   q.value(10).toInt(), f(11), f(12)};
    // The position is read again as a 64-bit integer because a double is exact only up to 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    return TrackSettings{f(0),     f(1), f(2), f(3), q.value(4).toLongLong(), q.value(5).toInt(),
                         isolation};
}

// The stored row is replaced whole, so `settings` must carry the values that did not change too.
bool TrackStore::keepSettings(int64_t track, const TrackSettings& settings) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::Settings;
    edit.track = track;
    edit.settings = settings;
    return submit(edit).has_value();
}

}  // namespace rz

namespace rz {

std::optional<SavedBeatGrid> TrackStore::beatGrid(int64_t track, bool corrected) {
    // Cleared first so that, when none is returned, an empty lastError_ means nothing was kept and
    // a text means that the read failed or the grid was refused.
    lastError_.clear();
    if (const auto waiting = pendingBeatGrid(track, corrected)) {
        return waiting;
    }
    if (!connected() || resolved(track) <= 0) {
        return std::nullopt;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("SELECT tempo, beats_per_bar, first_downbeat, beats FROM beat_grids"
                       " WHERE track = ? AND corrected = ?"));
    q.addBindValue(bound(resolved(track)));
    // The corrected grid and the other are read apart: asking for one does not fall back to the
    // other.
    q.addBindValue(corrected ? 1 : 0);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) {
        return std::nullopt;
    }
    // A file changed by hand may hold anything: only a grid that makes sense is taken.
    SavedBeatGrid grid;
    bool numbers[3] = {false, false, false};
    grid.tempo = q.value(0).toDouble(&numbers[0]);
    grid.beatsPerBar = q.value(1).toInt(&numbers[1]);
    grid.firstDownbeat = q.value(2).toInt(&numbers[2]);
    const std::optional<QList<double>> beats = beatsOf(q.value(3).toByteArray());
    // Each number must convert, the tempo must be finite and a bar must have at least one beat: 4
    // beats per bar with a first downbeat of 0 passes, 0 beats per bar does not.
    if (!numbers[0] || !numbers[1] || !numbers[2] || !beats || !std::isfinite(grid.tempo) ||
        grid.beatsPerBar < 1 || grid.firstDownbeat < 0) {
        lastError_ = QStringLiteral("the beat grid of track %1 cannot be read").arg(track);
        return std::nullopt;
    }
    grid.beats = *beats;
    return grid;
}

// Nothing is checked on the way in. A grid whose beats are not finite and ascending, or whose
// numbers are out of beatGrid()'s range, is stored but refused when it is read back from the file.
bool TrackStore::keepBeatGrid(int64_t track, bool corrected, const SavedBeatGrid& grid) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::BeatGrid;
    edit.track = track;
    edit.corrected = corrected;
    edit.grid = grid;
    return submit(edit).has_value();
}

}  // namespace rz
