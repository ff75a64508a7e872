#pragma once

// What the track database keeps (loops, markers, a track's settings), and one change of it as
// it waits in the store's queue until the file can take it.

#include <cstdint>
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

// The part of a track the user listened to: what is panned where kept or removed (pan 0 off, 1
// kept, 2 removed; at `panPosition` -1..1, `panWidth` 0..1 wide, below `keepBelowHz` left as
// it is), the channels heard (0 stereo, 1 left, 2 right, 3 mono, 4 left minus right) and the
// band's edges in Hz (0 none).
struct TrackIsolation {
    int pan = 0;
    float panPosition = 0.0F;
    float panWidth = 0.25F;
    float keepBelowHz = 0.0F;
    int channels = 0;
    float bandLowHz = 0.0F;
    float bandHighHz = 0.0F;

    bool operator==(const TrackIsolation&) const = default;
};

// What a track was last played with: the speed as a multiple of normal speed (its magnitude;
// the direction belongs to the transport), the pitch shift in cents, the balance and gain,
// where it was, and the part heard.
struct TrackSettings {
    float speed = 1.0F;
    float pitch = 0.0F;
    float balance = 0.0F;
    float gain = 0.5F;
    int64_t position = 0;  // in the track's time units
    int32_t timeScale = 0;
    TrackIsolation isolation;

    bool operator==(const TrackSettings&) const = default;
};

// A track's beats and bars: the tracker's, or the user's correction of them, which is kept
// beside the tracker's so that a new analysis never replaces it.
struct SavedBeatGrid {
    QList<double> beats;  // seconds of the track, in order
    double tempo = 0.0;   // beats per minute
    int beatsPerBar = 4;
    int firstDownbeat = 0;  // the beat that starts the first bar

    bool operator==(const SavedBeatGrid&) const = default;
};

// A chord of a track by name ("Am", "G7", "N"), from `start` to the next one.
struct SavedChord {
    double start = 0.0;  // seconds of the track
    QString name;
    bool operator==(const SavedChord&) const = default;
};

// A track's key, tuning and chords: the analysis's, or the user's corrections of them, kept
// beside the analysis's so that a new analysis never replaces them. In the user's, an empty key
// is one not corrected, and `chords` holds only the chords corrected, each by its start.
struct SavedHarmony {
    QString key;                   // "E minor"; empty when unknown
    std::optional<double> tuning;  // cents off A = 440 Hz
    QList<SavedChord> chords;      // a chord a beat, in order of time
    QList<SavedChord> barChords;   // a chord a bar
    bool operator==(const SavedHarmony&) const = default;
};

// One change as the user made it. Ids are as the user's side knows them: a change queued after
// one that made a row still waiting names that row by its provisional id.
struct PendingEdit {
    enum class Kind {
        Track,  // the track of `fingerprint` made, or its path hint set to `text`
        AddLoop,
        RenameLoop,
        DeleteLoop,
        OrderLoops,
        AddMarker,
        RenameMarker,
        DeleteMarker,
        Settings,
        BeatGrid,  // `grid` for `track`, the user's when `corrected`
        Harmony,   // `harmony` for `track`, the user's when `corrected`
    };
    Kind kind = Kind::Track;
    int64_t id = 0;  // the row it makes (provisional while queued) or changes
    int64_t track = 0;
    QString fingerprint;
    QString text;  // the path hint, or the new name
    SavedLoop loop;
    SavedMarker marker;
    QList<int64_t> order;
    TrackSettings settings;
    SavedBeatGrid grid;
    SavedHarmony harmony;
    bool corrected = false;

    bool makesRow() const {
        return (kind == Kind::Track && id <= 0) || kind == Kind::AddLoop || kind == Kind::AddMarker;
    }
    // As the user knows it ("the loop “Verse”"); empty for a change not made by hand.
    Reason said() const;
};

}  // namespace rz
