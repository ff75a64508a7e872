#include "controller/playlist/play_list_time.h"

#include <gtest/gtest.h>

namespace {

struct TimeCase {
    int64_t value;
    int32_t scale;
    const char* text;
};

// Times at 600 units a second, cut from the long text: the day count goes, "00:00" shrinks to
// "00", and past one minute the empty hours go too.
class PlayListTimeText : public testing::TestWithParam<TimeCase> {};

TEST_P(PlayListTimeText, CutsTheLongTimeText) {
    const TimeCase& c = GetParam();
    EXPECT_EQ(rz::playListTimeText(c.value, c.scale), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Columns, PlayListTimeText,
                         testing::Values(TimeCase{0, 600, "00:0.00"},           // start
                                         TimeCase{3150, 600, "00:5.25"},        // 5.25 s
                                         TimeCase{15300, 600, "00:25.5"},       // 25.5 s
                                         TimeCase{36000, 600, "00:01:0.00"},    // exactly 60 s
                                         TimeCase{36300, 600, "01:0.50"},       // 60.5 s
                                         TimeCase{39180, 600, "01:5.30"},       // 65.3 s
                                         TimeCase{123318, 600, "03:25.5"},      // 205.53 s
                                         TimeCase{2235000, 600, "01:02:5.00"},  // 3725 s
                                         TimeCase{44100 * 5, 44100, "00:5.00"}));

TEST(PlayListTimeText, ATimeScaleOfZeroHasNoText) {
    EXPECT_TRUE(rz::playListTimeText(600, 0).isEmpty());
}

}  // namespace
