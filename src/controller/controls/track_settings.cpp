// Per-track settings: the speed, pitch, balance, gain and position of each track kept in the
// track database while the user wants them remembered (through the keeper,
// features/track_settings), and given back when the track loads.

#include <cmath>

#include <QSettings>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "controls/value_rules.h"
#include "ui/float_slider.h"

namespace {

// A track left this close to its end had played to it (stopped there, the movie reads back the
// start of the last block it made): it starts again from the beginning.
constexpr int32_t kEndMarginDivisor = 2;  // half a second, of the track's units a second

// `value` of a track kept at `from` units a second, in `to` units a second.
int64_t rescaled(int64_t value, int32_t from, int32_t to) {
    if (from == to) {
        return value;
    }
    return std::llround(static_cast<double>(value) * to / from);
}

// What the loaded track plays with now.
rz::TrackSettings currentSettings(const RZController& c) {
    rz::TrackSettings now{std::fabs(c.rate),
                          c.pitch,
                          c.balance,
                          c.gain,
                          0,
                          0,
                          rz::PartIsolation::kept(c.partIsolation->settings())};
    if (c.qtMovie) {
        // A track that played to an end starts from the beginning next time.
        now.position = c.qtMovie->isDone() ? c.qtMovie->durationValue() : c.qtMovie->timeValue();
        now.timeScale = c.qtMovie->timeScale();
    }
    return now;
}

}  // namespace

bool RZController::remembersTrackSettings() const {
    return prefs->value(rz::settings::kRememberTrackSettings).toBool();
}

void RZController::noteTrackSettingsChange() {
    if (qtMovie && remembersTrackSettings()) {
        trackSettingsKeeper->noteChange();
    }
}

void RZController::keepTrackSettings() {
    trackSettingsKeeper->cancelWait();
    if (!qtMovie || !remembersTrackSettings()) {
        return;
    }
    const rz::TrackSettings now = currentSettings(*this);
    if (trackSettingsKeeper->holds(now) || !keepTrack()) {
        return;
    }
    trackSettingsKeeper->keep(now, *trackStore, *loadedTrack);
}

void RZController::restoreTrackSettings() {
    trackSettingsKeeper->forget();
    if (!qtMovie || !remembersTrackSettings()) {
        return;
    }
    const std::optional<rz::TrackSettings> kept =
        loadedTrack ? rz::TrackSettingsKeeper::read(*trackStore, *loadedTrack) : std::nullopt;
    const rz::TrackSettings wanted = kept.value_or(rz::TrackSettings{
        1.0F, 0.0F, 0.0F, storedStartUpGain().value_or(rz::kStartGain), 0, 0, {}});

    // The position first: a rate set while playing starts the movie where it stands.
    if (kept && kept->timeScale > 0 &&
        rz::settings::onUnlessStoredOff(*prefs, rz::settings::kResumeTrackPosition)) {
        const int64_t at = rescaled(kept->position, kept->timeScale, qtMovie->timeScale());
        const int64_t end = qtMovie->durationValue() - qtMovie->timeScale() / kEndMarginDivisor;
        if (at > 0 && at < end) {
            qtMovie->setTimeValue(at);
            showPosition();
        }
    }
    // Each value as its slider would give it, under the same rules; the direction stays the
    // transport's.
    const float speed = std::fabs(wanted.speed);
    speedSlider->setDoubleValue(rate < 0.0F ? -speed : speed);
    speedUpdate(speedSlider);
    pitchSlider->setDoubleValue(wanted.pitch);
    pitchUpdate(pitchSlider);
    balanceSlider->setDoubleValue(wanted.balance);
    balanceUpdate(balanceSlider);
    gainSlider->setDoubleValue(wanted.gain);
    gainUpdate(gainSlider);
    partIsolation->apply(rz::PartIsolation::fromKept(wanted.isolation));
    // What the database holds is what differs from it later; a track it does not know is
    // written only once something of it changes.
    trackSettingsKeeper->knowKept(kept ? *kept : currentSettings(*this));
}
