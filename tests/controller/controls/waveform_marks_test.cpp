// The A-B band of the waveform strip in the real window, offscreen: it is drawn at the length of
// the track that is loaded, whichever row the play list's highlight is on.

#include <gtest/gtest.h>

#include <string>

#include <QTableView>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "view/practice_view.h"

namespace {

constexpr int kRate = 44100;

class WaveformMarks : public rz::test::InterfaceTest {
protected:
    void SetUp() override { start(); }
    rz::test::TempDir dir_;
};

TEST_F(WaveformMarks, TheBandEndsAtTheLoadedTracksEndAfterTwoFilesAreOpened) {
    // Two files at once, as from the command line: the shorter first, the longer loaded last.
    const std::string shorter = dir_.file("shorter.wav");
    const std::string longer = dir_.file("longer.wav");
    rz::test::makeTone(shorter, 440, 2.0, kRate);
    rz::test::makeTone(longer, 660, 3.0, kRate);
    c().openFiles({QString::fromStdString(shorter), QString::fromStdString(longer)});
    ASSERT_NE(c().qtMovie, nullptr);
    const int64_t length = c().qtMovie->durationValue();
    ASSERT_EQ(length, 3 * kRate);
    EXPECT_EQ(c().practiceView->range().length(), length);
    EXPECT_EQ(c().practiceView->passage().b, length);
    EXPECT_EQ(c().practiceView->passage().a, 0);

    // B set short of the end shows where it was set, on the loaded track's scale.
    c().moveMarkB(2 * kRate);
    EXPECT_EQ(c().practiceView->passage().b, 2 * kRate);
    EXPECT_TRUE(c().practiceView->passage().shown);
}

}  // namespace
