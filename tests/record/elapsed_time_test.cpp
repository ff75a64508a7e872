// The recorders' elapsed-time text.

#include "record/elapsed_time.h"

#include <gtest/gtest.h>

namespace {

// Each row sends a number of seconds through splitElapsedTime() and the result on through
// elapsedTimeText(), so the parts and the text are checked together.
TEST(ElapsedTime, SplitsTruncatingAndWritesEachPartWithItsLeadingZero) {
    struct Case {
        double seconds;
        int hours, minutes, secs;
        const char* text;
    };
    // 754 is 12 * 60 + 34, hence 00:12:34. Fractions are dropped, so 59.999 stays at 59, and two
    // digits are a minimum: 360000 seconds give a three-digit hour.
    const Case cases[] = {
        {0.0, 0, 0, 0, "00:00:00"},
        {0.6, 0, 0, 0, "00:00:00"},
        {9.9, 0, 0, 9, "00:00:09"},
        {59.999, 0, 0, 59, "00:00:59"},
        {75, 0, 1, 15, "00:01:15"},
        {754, 0, 12, 34, "00:12:34"},
        {3599.5, 0, 59, 59, "00:59:59"},
        {3725, 1, 2, 5, "01:02:05"},
        {36000, 10, 0, 0, "10:00:00"},
        {45296, 12, 34, 56, "12:34:56"},
        {360000, 100, 0, 0, "100:00:00"},
        // The wall clock set back during a recording: no time has passed, not "0-5".
        {-5, 0, 0, 0, "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const rz::ElapsedTime time = rz::splitElapsedTime(c.seconds);
        EXPECT_EQ(time.hours, c.hours);
        EXPECT_EQ(time.minutes, c.minutes);
        EXPECT_EQ(time.seconds, c.secs);
        EXPECT_EQ(rz::elapsedTimeText(time).toStdString(), c.text);
    }
}

}  // namespace
