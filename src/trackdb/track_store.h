#pragma once

// The per-track database: the named loops, the markers, the practice settings, the beat grid
// and the key and chords of each track,
// in one SQLite file in the application-support folder beside the play-list file (which it never
// touches). Tracks are known by their content fingerprint; the path they were last seen at is
// kept as a hint.
//
// The file is in WAL mode and every change is one transaction, so that a killed process loses
// at most the change it was making. It carries its schema version and is brought up to this
// program's by the migrations in order. Only a file that SQLite calls damaged (or one of a newer
// schema) is set aside under a new name, and a new one made; the notice says where it went.
//
// Nothing the user changes is dropped because the file cannot take it now: another program holds
// its lock, the disk is full, or it can be read but not written (then it is opened read-only and
// its loops and markers are shown all the same). Such a change waits in a queue, is given an id
// of its own (negative, until it is written) and is read back as if written; the queue is written
// in order, one change per transaction, on a timer and when asked (at quit), and `pendingChanged`
// tells when what waits changes.
//
// GUI thread (one connection, used where it was opened). Values reach SQL only as bound
// parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "base/reason.h"
#include "trackdb/track_store_edit.h"

class QTimer;

namespace rz {

class TrackStore : public QObject {
    Q_OBJECT

public:
    static const int kSchemaVersion;
    // The file's name in the application-support folder.
    static const QString kFileName;

    struct Opened {
        std::unique_ptr<TrackStore> store;  // always made
        Reason notice;                      // for the user; empty when the file opened as it was
        Reason logged;  // for the log only (a lock that outlasted the wait): nothing is lost
    };
    static Opened open(const QString& path);
    ~TrackStore() override;
    TrackStore(const TrackStore&) = delete;
    TrackStore& operator=(const TrackStore&) = delete;

    // True while changes reach the file as they are made.
    bool isKept() const { return writable_ && queue_.empty(); }
    // Why the last change failed or waits.
    const QString& lastError() const { return lastError_; }

    // The track of that content, made when new; its path hint becomes `path`.
    std::optional<int64_t> trackFor(const QString& fingerprint, const QString& path);
    // The track of that content if the store knows it (its path hint becomes `path`); a track
    // with nothing kept is never written.
    std::optional<int64_t> knownTrack(const QString& fingerprint, const QString& path);

    // In the user's order.
    QList<SavedLoop> loops(int64_t track);
    std::optional<int64_t> addLoop(int64_t track, const SavedLoop& loop);
    bool renameLoop(int64_t id, const QString& name);
    bool deleteLoop(int64_t id);
    // The user's new order of the track's loops, by id.
    bool orderLoops(int64_t track, const QList<int64_t>& ids);

    // In the order of time.
    QList<SavedMarker> markers(int64_t track);
    std::optional<int64_t> addMarker(int64_t track, const SavedMarker& marker);
    bool renameMarker(int64_t id, const QString& name);
    bool deleteMarker(int64_t id);

    // None when nothing is kept for the track (lastError then empty), or what is kept is not a
    // number or cannot be read (lastError says why).
    std::optional<TrackSettings> settings(int64_t track);
    // Replaces what is kept for the track, in one transaction.
    bool keepSettings(int64_t track, const TrackSettings& settings);

    // The tracker's grid of the track (`corrected` false) or the user's correction of it; none
    // when none is kept, or what is kept cannot be read (lastError then says why).
    std::optional<SavedBeatGrid> beatGrid(int64_t track, bool corrected);
    // Replaces the grid of that kind, in one transaction; the other kind stays as it is.
    bool keepBeatGrid(int64_t track, bool corrected, const SavedBeatGrid& grid);

    // The analysis's key, tuning and chords of the track (`corrected` false) or the user's
    // corrections of them; none when none is kept, or what is kept cannot be read (lastError
    // then says why).
    std::optional<SavedHarmony> harmony(int64_t track, bool corrected);
    // Replaces what is kept of that kind, in one transaction; the other kind stays as it is.
    bool keepHarmony(int64_t track, bool corrected, const SavedHarmony& harmony);

    // The changes waiting to be written, oldest first, each said as the user knows it ("the
    // loop “Verse”"); the changes the user never made by hand (a track's path hint) are not
    // named.
    QList<Reason> pending() const;
    // Why they wait: the lock, the full disk (with the room it needs) or the read-only file.
    const Reason& waitingReason() const { return waitingReason_; }
    // Writes what waits, in order, waiting up to `waitMs` for another program's lock; true when
    // nothing waits any more.
    bool writePending(int waitMs);

signals:
    // What `pending()` returns has changed (a change queued, written, or given up).
    void pendingChanged();

private:
    class Change;
    enum class Outcome { Written, Waits, Failed };

    TrackStore(QString path, QString connection);
    // The change written now, or queued when the file cannot take it; its new row's id (or
    // true) either way, none when it failed for good.
    std::optional<int64_t> submit(PendingEdit edit);
    Outcome write(const PendingEdit& edit, int64_t* made);
    Outcome writeTrack(Change& change, const PendingEdit& edit, int64_t* made);
    // Why a statement failed: Waits for what the file cannot take now (a lock, a full disk, a
    // file not writable), when `waitingReason_` says which; Failed for the change itself.
    Outcome outcomeOf(const QString& nativeCode, const QString& text);
    // After an open that could not prepare the file for changes: tries again (a new
    // connection, unless only a lock was in the way); true when changes can be written.
    bool makeWritable(int waitMs);
    void setBusyTimeout(int ms);
    void retryPending();
    bool connected() const;

    // A provisional id as the file knows it, once its row is written.
    int64_t resolved(int64_t id) const { return written_.value(id, id); }
    bool same(int64_t a, int64_t b) const { return resolved(a) == resolved(b); }
    // What the queue changes in what the file holds, for the reads.
    void overlayLoops(int64_t track, QList<SavedLoop>& loops) const;
    void overlayMarkers(int64_t track, QList<SavedMarker>& markers) const;
    std::optional<TrackSettings> pendingSettings(int64_t track) const;
    std::optional<SavedBeatGrid> pendingBeatGrid(int64_t track, bool corrected) const;
    std::optional<SavedHarmony> pendingHarmony(int64_t track, bool corrected) const;
    std::optional<int64_t> pendingTrack(const QString& fingerprint, const QString& path);

    QString path_;
    QString connection_;
    bool writable_ = true;           // the file is of this schema and open for writing
    bool reconnectToWrite_ = false;  // a new connection is needed for that (not only a lock)
    QString lastError_;
    Reason waitingReason_;
    std::vector<PendingEdit> queue_;
    QHash<int64_t, int64_t> written_;  // provisional id -> the id its row got
    int64_t nextProvisional_ = -1;
    QTimer* retry_ = nullptr;
};

}  // namespace rz
