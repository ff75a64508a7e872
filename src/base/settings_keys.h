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
inline constexpr QLatin1String kSnapTo{"SnapTo"};  // 0 off, 1 beats, 2 bars
// Boolean: the main window was maximised when its frame was last saved.
inline constexpr QLatin1String kWindowMaximized{"WindowMaximized"};

// The group of the speed trainer's and count-in's fields, each kept under its field's object
// name ("SpeedTrainer/trainerStartField"): a number, or a choice's index.
inline constexpr QLatin1String kSpeedTrainerGroup{"SpeedTrainer"};

// The group of the keys the user chose for the menus' items, each under its item's object name
// ("Keys/actionPlayPause") in the portable text of a key ("Ctrl+L"; empty: no key). An item
// without an entry has the key of the interface file.
inline constexpr QLatin1String kKeysGroup{"Keys"};
// The group of MIDI: "Midi/Input", the input read (empty or absent: none; "*": every input;
// else a port's name), and the bindings of the notes, controllers and program changes, a menu
// item's under "Midi/Actions/" + its object name, a continuous control's under
// "Midi/Controls/" + its id, each as "note 1 60", "cc 1 64" or "program 1 3" (kind, channel
// 1 to 16, number).
inline constexpr QLatin1String kMidiGroup{"Midi"};
inline constexpr QLatin1String kMidiInput{"Midi/Input"};

}  // namespace rz::settings
