#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/movie_view.h"

namespace {

constexpr int kPictureWaitMs = 20000;

using rz::test::InterfaceTest;

// The colour at the middle of what the movie view shows now.
QColor middleOf(QWidget* view) {
    const QImage image = view->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class VideoLoading : public InterfaceTest {};

// A film puts its picture in the video panel; a sound-only track after it takes the panel away
// and the view lets go of the old movie before that movie is given up.
TEST_F(VideoLoading, AFilmShowsItsPictureAndASongTakesThePanelAway) {
    rz::test::TempDir dir;
    const std::string film = dir.file("red.mov");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:d=2:r=25", "-f", "lavfi", "-i",
                      "sine=f=440:d=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", film});
    const std::string song = dir.file("song.wav");
    rz::test::makeTone(song, 440, 1);
    start();

    c().loadFile(QString::fromStdString(film), true);
    ASSERT_TRUE(c().qtMovie);
    EXPECT_TRUE(c().videoPanel->isVisible());
    // Decoding runs on the movie's own thread: wait for the first picture, with a deadline
    // generous enough for a machine with every core busy.
    QColor shown;
    const bool painted = QTest::qWaitFor(
        [&] {
            shown = middleOf(c().movieView);
            return shown.red() > 200;
        },
        kPictureWaitMs);
    EXPECT_TRUE(painted);
    EXPECT_GT(shown.red(), 200);
    EXPECT_LT(shown.green(), 60);

    c().loadFile(QString::fromStdString(song), true);
    ASSERT_TRUE(c().qtMovie);
    EXPECT_FALSE(c().videoPanel->isVisible());
    EXPECT_EQ(middleOf(c().movieView), QColor(Qt::black));
}

}  // namespace
