// A row loaded from the list is in the loaded movie's own time scale and length, whatever scale
// it was stored in (an older list, a file replaced by a re-export at another sample rate): the
// marks are set, shown and looped in the movie's units. Through the real window.

#include <gtest/gtest.h>

#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

using rz::test::InterfaceTest;

struct StoredRow {
    const char* name;
    // The row as the list holds it: its scale, length and marks in that scale.
    int32_t scale;
    int64_t duration;
    int64_t markA;
    int64_t markB;
    // The file loaded for it: its rate (its time scale) and length.
    int fileRate;
    double fileSeconds;
    // The row once loaded, in the file's scale.
    int64_t loadedA;
    int64_t loadedB;
};

class TrackLoading : public InterfaceTest, public testing::WithParamInterface<StoredRow> {};

TEST_P(TrackLoading, ARowStoredInAnotherScaleTakesTheMoviesScale) {
    const StoredRow& row = GetParam();
    rz::test::TempDir media;
    const QString file = QString::fromStdString(media.file("take.wav"));
    rz::test::makeTone(media.file("take.wav"), 440, row.fileSeconds, row.fileRate);
    start();
    c().loadFile(file, true);
    // The row as an older list or an earlier file of that name left it.
    c().timescaleArray[0] = row.scale;
    c().durations[0] = row.duration;
    c().markAarray[0] = row.markA;
    c().markBarray[0] = row.markB;

    c().playList->selectionModel()->select(
        c().playList->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    c().rowDoubleClicked(c().playList);
    ASSERT_NE(c().qtMovie, nullptr);
    const int64_t length = c().qtMovie->durationValue();
    EXPECT_EQ(c().timescaleArray[0], row.fileRate);
    EXPECT_EQ(c().durations[0], length);
    EXPECT_EQ(c().markAarray[0], row.loadedA);
    EXPECT_EQ(c().markBarray[0], row.loadedB);

    // A set at half a second of the movie reads half a second everywhere, and loops from there.
    c().pause(nullptr);
    c().qtMovie->setTimeValue(row.fileRate / 2);
    c().markAUpdate(nullptr);
    EXPECT_EQ(c().loopIn->text(), QStringLiteral("00:00:00.50"));
    EXPECT_EQ(c().objectValueForTableColumn(c().playList, QStringLiteral("IBmarkA"), 0),
              QStringLiteral("00:0.50"));
    c().loopSwitch(nullptr);
    ASSERT_TRUE(c().isLooping);
    const rz::media::QTTimeRange passage = c().qtMovie->selection();
    EXPECT_EQ(passage.time.timeValue * c().qtMovie->timeScale() / passage.time.timeScale,
              row.fileRate / 2);
    EXPECT_LE((passage.time.timeValue + passage.duration.timeValue) * c().qtMovie->timeScale() /
                  passage.time.timeScale,
              length);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TrackLoading,
    testing::Values(
        // An older list, in sixhundredths: B at its end stays at the end.
        StoredRow{"OlderList", 600, 600, 150, 600, 44100, 1.0, 11025, 44100},
        // Replaced by a shorter re-export at 48 kHz: A converted, B past the new end cut to it.
        StoredRow{"ReExport", 44100, 88200, 11025, 66150, 48000, 1.0, 12000, 48000},
        // The same scale: only the length is the file's.
        StoredRow{"SameScale", 44100, 88200, 22050, 33075, 44100, 1.0, 22050, 33075}),
    [](const testing::TestParamInfo<StoredRow>& info) { return info.param.name; });

}  // namespace
