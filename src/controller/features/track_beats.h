#pragma once

// The loaded track's beats and bars: the user's correction where there is one, else the
// tracker's grid. A track the database holds no grid of is analysed on a worker thread (off
// the audio path), which another load cancels; the result is kept in the database, so that a
// track is analysed once, and the user's correction is kept beside it, so that a new analysis
// never replaces it. GUI thread.

#include <cstdint>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "analysis/analysis_worker.h"
#include "analysis/beat_grid.h"
#include "analysis/track_analysis.h"
#include "controller/features/track_marks.h"

namespace rz {

class TrackBeats final : public QObject {
    Q_OBJECT

public:
    // `placeToKeep` gives where a grid found is written (the store and the track, made when
    // needed); it is asked only for the loaded track.
    explicit TrackBeats(std::function<MarkPlace()> placeToKeep, QObject* parent = nullptr);
    ~TrackBeats() override;

    // Empty while the track is analysed, or when its sound holds no beat.
    const analysis::BeatGrid& grid() const { return corrected_ ? *corrected_ : analysed_; }
    bool corrected() const { return corrected_.has_value(); }
    bool analysing() const { return analysing_; }

    // A track loaded from `path`, and what the database knows of it (a place without a track
    // when it knows nothing). It is analysed again, its kept grid standing meanwhile, when
    // `analyseAnyway` (what else the analysis finds is not kept yet).
    void load(const QString& path, const MarkPlace& known, bool analyseAnyway = false);
    // No track loaded: an analysis under way is cancelled.
    void clear();
    // The user's grid, kept over the tracker's.
    void correct(const analysis::BeatGrid& grid);

signals:
    // From 0 to 1 while the loaded track is analysed.
    void progress(double done);
    // The grid is another: a track loaded, analysed, or corrected.
    void gridChanged();
    // All that the loaded track's analysis found, the beats and the harmony, once it is done.
    void trackAnalysed(const rz::analysis::TrackAnalysis& found);

private:
    void analysed(uint64_t serial, const analysis::TrackAnalysis& found, const QString& failure);
    void keep(const analysis::BeatGrid& grid, bool corrected);

    const std::function<MarkPlace()> placeToKeep_;
    analysis::BeatGrid analysed_;
    std::optional<analysis::BeatGrid> corrected_;
    bool analysing_ = false;
    // Each load's own number: what a cancelled analysis still sends is known by it and dropped.
    uint64_t serial_ = 0;
    // Last, so that it stops and is joined before the rest goes.
    analysis::AnalysisWorker worker_;
};

}  // namespace rz
