#pragma once

// The loaded track's key, tuning and chords: the user's corrections over what the analysis
// found. The analysis runs with the beats' (TrackBeats, on its worker) when the database holds
// none for the track; what it finds is kept in the database, and the user's corrections beside
// it, so that a new analysis never replaces them. Names are as written: the key in the words of
// "E minor", the chords as "Am" in the track's key, at concert pitch (a pitch shift is the
// shower's to follow). GUI thread.

#include <cstdint>
#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include "analysis/track_analysis.h"
#include "controller/features/track_marks.h"
#include "trackdb/track_store_edit.h"

namespace rz {

class TrackHarmony final : public QObject {
    Q_OBJECT

public:
    // `placeToKeep` as for TrackBeats: where what is found or corrected is written.
    explicit TrackHarmony(std::function<MarkPlace()> placeToKeep, QObject* parent = nullptr);

    // Empty when unknown (not yet analysed, or no key found).
    QString key() const;
    bool keyCorrected() const { return !corrections_.key.isEmpty(); }
    std::optional<double> tuningCents() const { return analysed_.tuning; }
    // A chord a beat, or a bar (`perBar`; by beat when the track has no bars), each corrected
    // one in place of the analysis's.
    QList<SavedChord> chords(bool perBar) const;
    // Whether the database knew the track's harmony at its load (else it is to be analysed).
    bool known() const { return known_; }

    // A track loaded, and what the database knows of it.
    void load(const MarkPlace& known);
    void clear();
    // What the analysis found for the loaded track.
    void analysed(const analysis::TrackAnalysis& found);
    // The user's key ("D major"), or the chord (a name) of the beat or bar starting at `start`.
    // False, and nothing changed, for a name that does not parse.
    bool correctKey(const QString& name);
    bool correctChord(double start, const QString& name);

signals:
    // The key, tuning or chords are others: a track loaded, analysed, or corrected.
    void harmonyChanged();

private:
    void keep(const SavedHarmony& harmony, bool corrected);

    const std::function<MarkPlace()> placeToKeep_;
    SavedHarmony analysed_;
    SavedHarmony corrections_;
    bool known_ = false;
};

}  // namespace rz
