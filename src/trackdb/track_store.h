#pragma once

// The per-track database: the named loops, the markers and the practice settings of each track,
// in one SQLite file in the application-support folder beside the play-list file (which it never
// touches). Tracks are known by their content fingerprint; the path they were last seen at is
// kept as a hint.
//
// The file is in WAL mode and every change is one transaction, so that a killed process loses
// at most the change it was making. It carries its schema version and is brought up to this
// program's by the migrations in order. A file that is damaged, from a newer schema, cannot be
// written or stays locked is set aside under a new name and a new one is made; where even that
// fails the store lives in memory for the run. Either way the notice says what happened.
//
// GUI thread (one connection, used where it was opened). Values reach SQL only as bound
// parameters.

#include <cstdint>
#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "base/reason.h"

namespace rz {

struct SavedLoop {
    int64_t id = 0;
    QString name;
    int64_t a = 0;  // in the track's time units
    int64_t b = 0;
    int32_t timeScale = 0;
};

struct SavedMarker {
    int64_t id = 0;
    QString name;
    int64_t at = 0;
    int32_t timeScale = 0;
};

// What a track was last played with: the speed as a multiple of normal speed (its magnitude;
// the direction belongs to the transport), the pitch shift in cents, the balance and gain, and
// where it was.
struct TrackSettings {
    float speed = 1.0F;
    float pitch = 0.0F;
    float balance = 0.0F;
    float gain = 0.5F;
    int64_t position = 0;  // in the track's time units
    int32_t timeScale = 0;

    bool operator==(const TrackSettings&) const = default;
};

class TrackStore {
public:
    static const int kSchemaVersion;
    // The file's name in the application-support folder.
    static const QString kFileName;

    struct Opened {
        std::unique_ptr<TrackStore> store;  // always made
        Reason notice;                      // empty when the file opened as it was
    };
    static Opened open(const QString& path);
    ~TrackStore();
    TrackStore(const TrackStore&) = delete;
    TrackStore& operator=(const TrackStore&) = delete;

    // False when the store lives in memory only, for this run.
    bool isKept() const { return kept_; }
    // Why the last change failed.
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

private:
    TrackStore(QString connection, bool kept);
    class Change;

    QString connection_;
    bool kept_ = true;
    QString lastError_;
};

}  // namespace rz
