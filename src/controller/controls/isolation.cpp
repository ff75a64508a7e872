// The part heard: the Isolate panel, its fields read into the feature object that keeps the
// settings and hands them to the movie (features/part_isolation), and shown from it again when
// a track brings its own.

#include <iterator>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include "controller/controller.h"

namespace {

using rz::media::IsolationSettings;

// The band field: off, each preset, then custom.
constexpr int kBandOff = 0;
// Entry 0 is off and preset i is entry i + 1, so custom comes right after the last one: with three
// presets it would be 4. The field's items must keep this order.
constexpr int kBandCustom = 1 + static_cast<int>(std::size(rz::media::kBandPresets));

// The band field's entry for these edges.
int bandEntry(float lowHz, float highHz) {
    if (lowHz <= 0.0F && highHz <= 0.0F) {
        return kBandOff;
    }
    // Both edges must equal the preset's exactly; a band that shares only one of them is custom.
    for (int i = 0; i < kBandCustom - 1; ++i) {
        const rz::media::BandPreset& preset = rz::media::kBandPresets[i];
        if (preset.lowHz == lowHz && preset.highHz == highHz) {
            return 1 + i;
        }
    }
    return kBandCustom;
}

}  // namespace

// The movie is asked for at each use, not held, so the object follows a change of track and gets
// null when none is loaded.
std::unique_ptr<rz::PartIsolation> RZController::makePartIsolation() {
    return std::make_unique<rz::PartIsolation>([this] { return qtMovie.get(); });
}

void RZController::displayIsolate(QObject* /*sender*/) {
    if (isolatePanel->isVisible()) {
        isolatePanel->hide();
    } else {
        isolatePanel->show();
        isolatePanel->raise();
    }
}

// Reads the whole panel into new settings, applies them and shows what the feature object then
// holds. The sender matters only for telling whether a band edge was typed.
void RZController::isolationUpdate(QObject* sender) {
    const auto low = static_cast<float>(isolateBandLowField->value());
    const auto high = static_cast<float>(isolateBandHighField->value());
    if (sender == isolateBandLowField || sender == isolateBandHighField) {
        // Edges typed in are a preset's when they are its, else the user's own band.
        const QSignalBlocker blocker(isolateBandField);
        const int entry = bandEntry(low, high);
        // Edges of 0 and 0 would read as off; while the user is typing they count as custom, so
        // the edge fields stay open.
        isolateBandField->setCurrentIndex(entry == kBandOff ? kBandCustom : entry);
    }
    IsolationSettings s;
    s.pan = static_cast<IsolationSettings::Pan>(isolatePanField->currentIndex());
    s.panPosition = static_cast<float>(isolatePositionField->value());
    s.panWidth = static_cast<float>(isolateWidthField->value());
    s.keepBelowHz = static_cast<float>(isolateKeepBelowField->value());
    s.channels = static_cast<IsolationSettings::Channels>(isolateChannelsField->currentIndex());
    // With the band off, the settings keep their default edges, whatever the edge fields still
    // show.
    if (isolateBandField->currentIndex() != kBandOff) {
        s.bandLowHz = low;
        s.bandHighHz = high;
    }
    partIsolation->apply(s);
    showIsolation(partIsolation->settings());
}

// A preset fills in its edges first; off and custom leave them as they are. Passing the band field
// as sender keeps isolationUpdate from choosing the entry again.
void RZController::isolationBandPreset(QObject* /*sender*/) {
    const int entry = isolateBandField->currentIndex();
    if (entry > kBandOff && entry < kBandCustom) {
        const rz::media::BandPreset& preset = rz::media::kBandPresets[entry - 1];
        // Without the blockers, the first edge set could signal a change while the second still
        // held its old value.
        const QSignalBlocker lowBlocker(isolateBandLowField);
        const QSignalBlocker highBlocker(isolateBandHighField);
        isolateBandLowField->setValue(static_cast<int>(preset.lowHz));
        isolateBandHighField->setValue(static_cast<int>(preset.highHz));
    }
    isolationUpdate(isolateBandField);
}

// Fills the panel from the settings, both after the user's own change and when the feature object
// reports one.
void RZController::showIsolation(const IsolationSettings& s) {
    // Held to the end of the function, so that no field signals a change while the panel is only
    // half filled.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(isolatePanField),      QSignalBlocker(isolatePositionField),
        QSignalBlocker(isolateWidthField),    QSignalBlocker(isolateKeepBelowField),
        QSignalBlocker(isolateChannelsField), QSignalBlocker(isolateBandField),
        QSignalBlocker(isolateBandLowField),  QSignalBlocker(isolateBandHighField)};
    isolatePanField->setCurrentIndex(static_cast<int>(s.pan));
    isolatePositionField->setValue(s.panPosition);
    isolateWidthField->setValue(s.panWidth);
    isolateKeepBelowField->setValue(static_cast<int>(s.keepBelowHz));
    isolateChannelsField->setCurrentIndex(static_cast<int>(s.channels));
    if (s.bandActive()) {
        isolateBandField->setCurrentIndex(bandEntry(s.bandLowHz, s.bandHighHz));
        isolateBandLowField->setValue(static_cast<int>(s.bandLowHz));
        // Custom with no edges yet is an inactive band too. Falling back to off here would undo
        // the user's choice before an edge could be typed.
        isolateBandHighField->setValue(static_cast<int>(s.bandHighHz));
    } else if (isolateBandField->currentIndex() != kBandCustom) {
        isolateBandField->setCurrentIndex(kBandOff);
    }
    // What does nothing in this state waits, greyed.
    for (QWidget* field :
         {static_cast<QWidget*>(isolatePositionField), static_cast<QWidget*>(isolateWidthField),
          static_cast<QWidget*>(isolateKeepBelowField)}) {
        field->setEnabled(s.panActive());
    }
    // Taken from the field rather than from the settings, so the edges can be edited under custom
    // while the band is still inactive.
    const bool band = isolateBandField->currentIndex() != kBandOff;
    isolateBandLowField->setEnabled(band);
    isolateBandHighField->setEnabled(band);
}
