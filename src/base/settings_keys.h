#pragma once

// The player's settings: keys of the per-user defaults store (QSettings, organisation and
// application "Rehearza"). Each writer stores its value at once; the store writes its file
// when it sees fit.

#include <QLatin1String>
#include <QSettings>

namespace rz::settings {

// A boolean setting whose absence means on.
inline bool onUnlessStoredOff(const QSettings& prefs, QLatin1String key) {
    return !prefs.contains(key) || prefs.value(key).toBool();
}

// Integer: the colour of the speed and pitch scales and of the two level read-outs, 0 cyan,
// 1 white, 2 orange, 3 green. Absent reads as 0; any other number colours green at start-up.
inline constexpr QLatin1String kTextColor{"TextColor"};
// Float, 0.0 to 1.0: the gain at start-up. Absent, or 0.0, counts as no default (gain 0.5).
inline constexpr QLatin1String kDefaultAudioLevel{"DefaultAudioLevel"};
// Boolean: level meters wanted. Stored as true at the first start; absent counts as true.
inline constexpr QLatin1String kAudioLevels{"AudioLevels"};
// Boolean: the automatic update check at launch. Absent counts as true, so it is told from a
// stored false by contains().
inline constexpr QLatin1String kSoftwareUpdateCheck{"SoftwareUpdateCheck"};
// Boolean: whether the main window's toolbar was showing at the last quit. Written, never read.
inline constexpr QLatin1String kToolbarOpen{"ToolbarOpen"};
// Text: the update server's base address, http or https. Absent: the project's own server.
inline constexpr QLatin1String kSoftwareUpdateServer{"SoftwareUpdateServer"};
// Number: seconds an update request may go without receiving anything. Absent: 30.
inline constexpr QLatin1String kSoftwareUpdateTimeout{"SoftwareUpdateTimeout"};

// Boolean: each track's speed, pitch, balance, gain and position kept in the track database
// and given back when it loads. Absent counts as false.
inline constexpr QLatin1String kRememberTrackSettings{"RememberTrackSettings"};
// Boolean: a track loads at its kept position, while kRememberTrackSettings is on. Absent counts
// as true.
inline constexpr QLatin1String kResumeTrackPosition{"ResumeTrackPosition"};
// Boolean: the metronome clicks on the loaded track's beats. Absent counts as false.
inline constexpr QLatin1String kMetronome{"Metronome"};
// Float, 0.0 to 1.0: the metronome's level. Absent: 0.5.
inline constexpr QLatin1String kMetronomeLevel{"MetronomeLevel"};

// Boolean: the practice view's chord lane shows a chord a beat rather than a bar (View >
// Chords per Beat). Absent counts as false.
inline constexpr QLatin1String kChordsPerBeat{"ChordsPerBeat"};

// Boolean: the waveform strip showing (Window > Waveform). Absent counts as true.
inline constexpr QLatin1String kWaveformOpen{"WaveformOpen"};
// Number: the waveform panel's height in pixels, saved with the window frame.
inline constexpr QLatin1String kWaveformHeight{"WaveformHeight"};
// Boolean: the main window was maximised when its frame was last saved.
inline constexpr QLatin1String kWindowMaximized{"WindowMaximized"};

// The group of the speed trainer's and count-in's fields, each kept under its field's object
// name ("SpeedTrainer/trainerStartField"): a number, or a choice's index.
inline constexpr QLatin1String kSpeedTrainerGroup{"SpeedTrainer"};

}  // namespace rz::settings
