/*
 * Checks the three texts made from a time, a count of units over a scale: long with days and
 * hundredths, short in whole seconds, and mark with hundredths but no days. Each table row is
 * built into a QTTime and its text compared exactly. A zero scale gives no text in any form, and
 * an indefinite time none in the long and short ones.
 */
#include "engine/time_text.h"

#include <gtest/gtest.h>

using rz::media::QTIndefiniteTime;
using rz::media::QTMakeTime;
using rz::media::QTTime;

namespace {

struct TimeTextCase {
    int64_t value;
    int32_t scale;
    // Null in one form goes with null in the other, as the loop compares both texts whenever this
    // one is set.
    const char* longForm;  // nullptr: no text
    const char* shortForm;
};

TEST(TimeText, LongAndShortForms) {
    // 35999 / 600 is 59.998 s: the long form rounds to 60.00, the short one cuts to 59. The sign
    // shows only in the long form.
    const TimeTextCase cases[] = {
        {0, 600, "0:00:00:0.00", "00:00:00"},
        {4200, 600, "0:00:00:7.00", "00:00:07"},
        {39300, 600, "0:00:01:5.50", "00:01:05"},
        {35999, 600, "0:00:00:60.00", "00:00:59"},  // rounded, not carried into the minutes
        {2235540, 600, "0:01:02:5.90", "01:02:05"},
        {-39300, 600, "-0:00:01:5.50", "00:01:05"},
        {54036750, 600, "1:01:01:1.25", "01:01:01"},
        {int64_t{44100} * (86400 + 7200), 44100, "1:02:00:0.00", "02:00:00"},  // no days in short
        {100, 0, nullptr, nullptr},  // a damaged entry's scale must not divide by zero
    };
    for (const auto& c : cases) {
        const QTTime time = QTMakeTime(c.value, c.scale);
        const auto longText = rz::stringFromQTTime(time);
        const auto shortText = rz::stringFromQTTimeLite(time);
        // These must stop the test on a mismatch, since the optionals are dereferenced below.
        ASSERT_EQ(longText.has_value(), c.longForm != nullptr) << c.value;
        ASSERT_EQ(shortText.has_value(), c.shortForm != nullptr) << c.value;
        if (c.longForm) {
            EXPECT_EQ(*longText, QString::fromLatin1(c.longForm)) << c.value;
            EXPECT_EQ(*shortText, QString::fromLatin1(c.shortForm)) << c.value;
        }
    }
}

TEST(TimeText, MarkFormKeepsTheHundredths) {
    const struct {
        int64_t value;
        int32_t scale;
        const char* text;
    } cases[] = {
        {0, 44100, "00:00:00.00"},
        {55125, 44100, "00:00:01.25"},          // exactly 1.25 s reads 1.25, not 1.24
        {44100 * 3 - 1, 44100, "00:00:02.99"},  // truncated, never shown past where it is
        {int64_t{48000} * 3725 + 24480, 48000, "01:02:05.51"},
        {-39300, 600, "00:01:05.50"},  // the magnitude, as the short form
    };
    for (const auto& c : cases) {
        // A missing text becomes an empty string, which fails the comparison without dereferencing
        // an empty optional.
        EXPECT_EQ(rz::stringFromQTTimeMark(QTMakeTime(c.value, c.scale)).value_or(QString()),
                  QString::fromLatin1(c.text))
            << c.value;
    }
    EXPECT_FALSE(rz::stringFromQTTimeMark(QTMakeTime(1, 0)));
}

TEST(TimeText, IndefiniteTimeHasNoText) {
    EXPECT_FALSE(rz::stringFromQTTime(QTIndefiniteTime()));
    EXPECT_FALSE(rz::stringFromQTTimeLite(QTIndefiniteTime()));
}

}  // namespace
