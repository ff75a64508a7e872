/*
 * Merges two records of one track, analysed_ and corrections_, into the key and chords that are
 * shown. load() fills both from the store, analysed() replaces only the first, and correctKey()
 * and correctChord() alter only the second; the merge happens on reading, in key() and chords(). A
 * new finding or correction is set in memory, handed to keep() and then announced with
 * harmonyChanged(), so a listener reading back sees it even where the write failed.
 */
#include "controller/features/track_harmony.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/harmony/harmony_names.h"
#include "base/system_log.h"

namespace rz {
namespace {

// A correction belongs to the chord starting within this of its start: the beats and bars of
// one grid share their starts, so that a bar's correction shows per beat too.
constexpr double kSameStart = 0.001;  // seconds

QList<SavedChord> savedOf(const std::vector<harmony::TimedChord>& chords, harmony::Key key) {
    QList<SavedChord> saved;
    for (const harmony::TimedChord& c : chords) {
        saved.append({c.start, QString::fromStdString(harmony::chordName(c.chord, key))});
    }
    return saved;
}

// An empty result means either no record or a failed read. Only the store's lastError() tells them
// apart, and only the failure is logged.
std::optional<SavedHarmony> read(TrackStore& store, int64_t track, bool corrected) {
    std::optional<SavedHarmony> saved = store.harmony(track, corrected);
    if (!saved && !store.lastError().isEmpty()) {
        systemLog("loadFile: " + store.lastError().toStdString());
    }
    return saved;
}

}  // namespace

TrackHarmony::TrackHarmony(std::function<MarkPlace()> placeToKeep, QObject* parent)
    : QObject(parent), placeToKeep_(std::move(placeToKeep)) {}

QString TrackHarmony::key() const {
    return keyCorrected() ? corrections_.key : analysed_.key;
}

QList<SavedChord> TrackHarmony::chords(bool perBar) const {
    QList<SavedChord> chords =
        perBar && !analysed_.barChords.isEmpty() ? analysed_.barChords : analysed_.chords;
    // Renames in a copy, so analysed_ keeps its own names. A correction at 2.0004 renames the
    // chord at 2.0, since 0.0004 is below kSameStart; one on a beat where no bar starts matches
    // nothing in the bar list.
    for (SavedChord& chord : chords) {
        for (const SavedChord& corrected : corrections_.chords) {
            if (std::abs(corrected.start - chord.start) < kSameStart) {
                chord.name = corrected.name;
            }
        }
    }
    return chords;
}

void TrackHarmony::load(const MarkPlace& known) {
    analysed_ = {};
    corrections_ = {};
    known_ = false;
    if (known.store && known.track) {
        if (std::optional<SavedHarmony> kept = read(*known.store, *known.track, false)) {
            analysed_ = std::move(*kept);
            known_ = true;
        }
        // known_ follows the analysis record alone: corrections without one still leave the track
        // to be analysed.
        corrections_ = read(*known.store, *known.track, true).value_or(SavedHarmony());
    }
    emit harmonyChanged();
}

void TrackHarmony::clear() {
    analysed_ = {};
    corrections_ = {};
    known_ = false;
    emit harmonyChanged();
}

void TrackHarmony::analysed(const analysis::TrackAnalysis& found) {
    const harmony::HarmonyAnalysis& h = found.harmony;
    // The default Key only spells the chord names when no key was found; analysed_.key then stays
    // empty.
    const harmony::Key key = h.key.value_or(harmony::Key{});
    analysed_ = {};
    if (h.key) {
        analysed_.key = QString::fromStdString(harmony::keyName(*h.key));
    }
    analysed_.tuning = h.tuningCents;
    analysed_.chords = savedOf(h.chords, key);
    analysed_.barChords = savedOf(found.barChords, key);
    known_ = true;
    keep(analysed_, false);
    emit harmonyChanged();
}

bool TrackHarmony::correctKey(const QString& name) {
    const std::optional<harmony::Key> key = harmony::parseKey(name.trimmed().toStdString());
    if (!key) {
        return false;
    }
    corrections_.key = QString::fromStdString(harmony::keyName(*key));
    keep(corrections_, true);
    emit harmonyChanged();
    return true;
}

bool TrackHarmony::correctChord(double start, const QString& name) {
    const std::optional<harmony::Chord> chord = harmony::parseChord(name.trimmed().toStdString());
    // A NaN start would compare false in both searches below, so it would match no entry and be
    // appended as a new one each time.
    if (!chord || !std::isfinite(start)) {
        return false;
    }
    const harmony::Key key = harmony::parseKey(this->key().toStdString()).value_or(harmony::Key{});
    const QString spelled = QString::fromStdString(harmony::chordName(*chord, key));
    QList<SavedChord>& chords = corrections_.chords;
    const auto at = std::find_if(chords.begin(), chords.end(), [start](const SavedChord& c) {
        return std::abs(c.start - start) < kSameStart;
    });
    if (at != chords.end()) {
        at->name = spelled;
    } else {
        // Kept in order of time, as the file keeps chords.
        const auto after = std::find_if(chords.begin(), chords.end(),
                                        [start](const SavedChord& c) { return c.start > start; });
        // With corrections at 1.0 and 3.0, a start of 2.0 stops at 3.0 and goes in at index 1;
        // with none later, it is appended.
        chords.insert(after, {start, spelled});
    }
    keep(corrections_, true);
    emit harmonyChanged();
    return true;
}

void TrackHarmony::keep(const SavedHarmony& harmony, bool corrected) {
    const MarkPlace place = placeToKeep_();
    if (!place.store || !place.track) {
        return;  // it lasts for this run
    }
    if (!place.store->keepHarmony(*place.track, corrected, harmony)) {
        systemLog("loadFile: the track's key and chords could not be kept: " +
                  place.store->lastError().toStdString());
    }
}

}  // namespace rz
