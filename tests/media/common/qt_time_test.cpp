/*
 * Checks how a time, a count of units at a scale of units per second, turns into text, adds,
 * subtracts and changes scale. Text cases run from a table; the arithmetic cases compare whole
 * times, scale included. Indefinite times and zero scales are carried through as results, not as
 * errors.
 */
#include "media/common/qt_time.h"

#include <gtest/gtest.h>

using rz::media::QTIndefiniteTime;
using rz::media::QTMakeTime;
using rz::media::QTMakeTimeScaled;
using rz::media::QTStringFromTime;
using rz::media::QTTime;
using rz::media::QTTimeDecrement;
using rz::media::QTTimeIncrement;

namespace {

struct TextCase {
    QTTime time;
    std::optional<std::string> text;
};

TEST(QTStringFromTime, GivesDaysHoursMinutesSecondsAndScale) {
    // The last row's value has no positive counterpart in int64_t, so negating it as such to print
    // its digits would overflow.
    const TextCase cases[] = {
        {QTMakeTime(0, 600), "0:00:00:00.00/600"},
        {QTMakeTime(39300, 600), "0:00:01:05.50/600"},
        {QTMakeTime(35999, 600), "0:00:00:59.99/600"},  // truncated, never 60
        {QTMakeTime(2235540, 600), "0:01:02:05.90/600"},
        {QTMakeTime(54036750, 600), "1:01:01:01.25/600"},
        {QTMakeTime(-39300, 600), "-0:00:01:05.50/600"},
        {QTMakeTime(44100LL * 86400 * 12 + 441, 44100), "12:00:00:00.01/44100"},
        {QTIndefiniteTime(), std::nullopt},
        {QTMakeTime(100, 0), std::nullopt},
        {QTMakeTime(INT64_MIN, 1), "-106751991167300:15:30:08.00/1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QTStringFromTime(c.time), c.text) << c.time.timeValue << "/" << c.time.timeScale;
    }
}

TEST(QTStringFromTime, SlashFallsWhereTheTimeCodeCutExpectsIt) {
    // The window shows the text from index 3 up to the "/", which must stand at 13..17.
    for (int32_t scale : {600, 44100, 48000, 96000}) {
        // 3725 seconds is 1:02:05, giving "0:01:02:05.00/600"; a one-digit day count puts the
        // slash at 13.
        const std::string text = *QTStringFromTime(QTMakeTime(int64_t{scale} * 3725, scale));
        EXPECT_EQ(text.find('/'), 13u) << text;
        EXPECT_EQ(text.substr(3, 10), "1:02:05.00");
    }
}

TEST(QTTimeArithmetic, SumsAndDifferencesInTheFirstScale) {
    EXPECT_EQ(QTTimeIncrement(QTMakeTime(600, 600), QTMakeTime(44100, 44100)),
              QTMakeTime(1200, 600));
    // Half a second, 300/600, becomes 22050 units of the first scale before it is subtracted.
    EXPECT_EQ(QTTimeDecrement(QTMakeTime(44100, 44100), QTMakeTime(300, 600)),
              QTMakeTime(22050, 44100));
    EXPECT_EQ(QTTimeDecrement(QTMakeTime(0, 600), QTMakeTime(600, 600)), QTMakeTime(-600, 600));
    EXPECT_TRUE(QTTimeIncrement(QTIndefiniteTime(), QTMakeTime(1, 600)).isIndefinite());
    EXPECT_TRUE(QTTimeDecrement(QTMakeTime(1, 600), QTIndefiniteTime()).isIndefinite());
    EXPECT_TRUE(QTTimeIncrement(QTMakeTime(1, 600), QTMakeTime(1, 0)).isIndefinite());
}

TEST(QTTimeArithmetic, RescalingRoundsToTheNearestUnit) {
    EXPECT_EQ(QTMakeTimeScaled(QTMakeTime(1, 44100), 600), QTMakeTime(0, 600));
    // 37 * 600 / 44100 is about 0.503, just past the half; truncation would give 0.
    EXPECT_EQ(QTMakeTimeScaled(QTMakeTime(37, 44100), 600), QTMakeTime(1, 600));
    EXPECT_EQ(QTMakeTimeScaled(QTMakeTime(-37, 44100), 600), QTMakeTime(-1, 600));
    // The result is one below the int64_t maximum, and going through double would lose its low
    // bits.
    EXPECT_EQ(QTMakeTimeScaled(QTMakeTime(INT64_MAX / 2, 1), 2), QTMakeTime(INT64_MAX - 1, 2));
}

}  // namespace
