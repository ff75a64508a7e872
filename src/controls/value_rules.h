#pragma once

// The rules that bound, step and print the practice values, apart from the widgets that show
// them. Any thread: they are pure.

#include <cstdint>

#include <QList>
#include <QString>

namespace rz {

// Speed (speed.cpp). A rate is signed: its magnitude the multiple of normal speed, its sign the
// direction; 0 stands still and is left alone by every rule.
inline constexpr double kSpeedDeadZone = 0.35;  // slower than this the sound falls apart
inline constexpr double kSpeedLimit = 2.5;
inline constexpr double kSpeedStep = 0.05;
inline constexpr double kSpeedFineStep = 0.01;
// A non-zero rate below the dead zone is raised to it, its sign kept.
float speedOutOfDeadZone(float rate);
// The dead zone, then the limit.
float validatedSpeed(float rate);
// One step of the faster or slower button (`step`, kSpeedStep unless fine): away from zero or
// towards it in the current direction (0 counts as backward), summed in double and kept as
// float, then validated.
float speedStep(float rate, bool faster, double step = kSpeedStep);
// "%1.2f": 0.75, 1.00, -1.20.
QString speedTitleText(float rate);

// The speed trainer (speed_trainer.cpp), in multiples of normal speed: the speed of pass `pass`
// (the first is 1) is `start`, moved by `step` toward `target` after every `passesPerStep`
// passes and never beyond it, validated as any speed.
float trainerSpeed(double start, double step, int passesPerStep, double target, int64_t pass);

// The count-in (count_in.cpp): the tempo in beats a minute of taps at these steady-clock
// milliseconds, the last of a run counted (a pause of more than kTapPauseMs starts a new
// one) over its last kTapIntervals intervals; 0 with fewer than two taps.
inline constexpr int64_t kTapPauseMs = 2000;
inline constexpr int kTapIntervals = 4;
double tappedTempo(const QList<int64_t>& tapsMs);

// Pitch (pitch.cpp), in cents.
inline constexpr double kSemitoneCents = 100.0;
inline constexpr double kFinePitchCents = 10.0;
inline constexpr float kPitchLimitCents = 1200.0F;  // an octave either way
// `cents` up or down from the current shift (a semitone unless fine), within the limits.
float semitoneStep(float pitch, bool up, double cents = kSemitoneCents);
// Whole cents, truncated toward zero: 350, -99, 0.
QString pitchTitleText(float pitch);

// Tone, balance and gain (tone.cpp, balance_gain.cpp).
// The gain without a start-up default: half the movie's volume leaves room to turn it up.
inline constexpr float kStartGain = 0.5F;
// A tone slider's value on the 0..256 scale: truncated toward zero, the low 16 bits kept.
int16_t toneFromSlider(double value);
// The side and its magnitude in four characters: R0.5, L0.2, R0.0.
QString balanceTitleText(float balance);
// Two decimals in four characters: 0.75, 1.00.
QString gainTitleText(float gain);

}  // namespace rz
