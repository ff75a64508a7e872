#include "controller/features/track_beats.h"

#include <string>
#include <utility>

#include <QMetaObject>

#include "base/system_log.h"

namespace rz {
namespace {

analysis::BeatGrid gridOf(const SavedBeatGrid& saved) {
    return {std::vector<double>(saved.beats.begin(), saved.beats.end()), saved.tempo,
            saved.beatsPerBar, saved.firstDownbeat};
}

SavedBeatGrid savedOf(const analysis::BeatGrid& grid) {
    return {QList<double>(grid.beats.begin(), grid.beats.end()), grid.tempo, grid.beatsPerBar,
            grid.firstDownbeat};
}

// A grid read from the database; none when none is kept or it cannot be read (logged).
std::optional<analysis::BeatGrid> read(TrackStore& store, int64_t track, bool corrected) {
    const std::optional<SavedBeatGrid> saved = store.beatGrid(track, corrected);
    if (!saved && !store.lastError().isEmpty()) {
        systemLog("loadFile: " + store.lastError().toStdString());
    }
    return saved ? std::optional(gridOf(*saved)) : std::nullopt;
}

}  // namespace

TrackBeats::TrackBeats(std::function<MarkPlace()> placeToKeep, QObject* parent)
    : QObject(parent), placeToKeep_(std::move(placeToKeep)), worker_("rz-analyse") {}

TrackBeats::~TrackBeats() = default;

void TrackBeats::load(const QString& path, const MarkPlace& known, bool analyseAnyway) {
    ++serial_;
    analysed_ = {};
    corrected_.reset();
    std::optional<analysis::BeatGrid> kept;
    if (known.store && known.track) {
        kept = read(*known.store, *known.track, false);
        corrected_ = read(*known.store, *known.track, true);
    }
    analysing_ = !kept || analyseAnyway;
    if (kept) {
        analysed_ = *kept;
    }
    if (!analysing_) {
        worker_.cancel();
    } else {
        // The worker tells this object through queued calls: it is joined before the object
        // goes, and what it posted then is dropped with the object.
        const uint64_t serial = serial_;
        worker_.start([this, serial, file = path.toStdString()](const std::atomic<bool>& cancel) {
            const auto tell = [this, serial](double done) {
                QMetaObject::invokeMethod(
                    this,
                    [this, serial, done] {
                        if (serial_ == serial) {
                            emit progress(done);
                        }
                    },
                    Qt::QueuedConnection);
            };
            analysis::TrackAnalysis found = analysis::analyseTrack(file, tell, &cancel);
            if (found.beats.cancelled) {
                return;
            }
            const QString failure =
                found.beats.analysed ? QString() : QString::fromStdString(found.beats.error);
            QMetaObject::invokeMethod(
                this,
                [this, serial, found = std::move(found), failure] {
                    analysed(serial, found, failure);
                },
                Qt::QueuedConnection);
        });
    }
    emit gridChanged();
}

void TrackBeats::clear() {
    ++serial_;
    worker_.cancel();
    analysing_ = false;
    analysed_ = {};
    corrected_.reset();
    emit gridChanged();
}

void TrackBeats::correct(const analysis::BeatGrid& grid) {
    corrected_ = grid;
    keep(grid, true);
    emit gridChanged();
}

void TrackBeats::analysed(uint64_t serial, const analysis::TrackAnalysis& found,
                          const QString& failure) {
    if (serial != serial_) {
        return;  // of a track loaded before
    }
    analysing_ = false;
    if (!failure.isEmpty()) {
        // Not kept: the file may read better another time.
        systemLog("loadFile: the track's beats cannot be found: " + failure.toStdString());
        emit gridChanged();  // none, and no analysis under way any more
        return;
    }
    analysed_ = found.beats.grid;
    // Kept even when no beat was found, so that the track is not analysed again for nothing.
    keep(analysed_, false);
    emit gridChanged();
    emit trackAnalysed(found);
}

void TrackBeats::keep(const analysis::BeatGrid& grid, bool corrected) {
    const MarkPlace place = placeToKeep_();
    if (!place.store || !place.track) {
        return;  // the grid lasts for this run
    }
    if (!place.store->keepBeatGrid(*place.track, corrected, savedOf(grid))) {
        systemLog("loadFile: the track's beats could not be kept: " +
                  place.store->lastError().toStdString());
    }
}

}  // namespace rz
