// The main window holds still: what a load writes into it (titles of the value buttons, the
// format text, the time and mark fields, the entry count) moves no control.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QTableView>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

using rz::test::InterfaceTest;

// Where each control of the main window stands, in the window's coordinates. The table's own
// insides (rows, scroll bars) are the list, not controls.
QMap<QString, QRect> controlPlaces(const RZController& c) {
    QApplication::processEvents();
    QMap<QString, QRect> places;
    for (QWidget* widget : c.mainWindow->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<QAbstractSlider*>(widget) != nullptr ||
                             qobject_cast<QLabel*>(widget) != nullptr;
        if (!control || widget->objectName().isEmpty() || !widget->isVisible() ||
            c.playList->isAncestorOf(widget)) {
            continue;
        }
        places.insert(widget->objectName(),
                      QRect(widget->mapTo(c.mainWindow, QPoint(0, 0)), widget->size()));
    }
    return places;
}

void expectSamePlaces(const QMap<QString, QRect>& before, const QMap<QString, QRect>& after) {
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QRect now = after.value(it.key());
        EXPECT_EQ(now, it.value())
            << it.key().toStdString() << " moved from (" << it->x() << ", " << it->y() << ") "
            << it->width() << "x" << it->height() << " to (" << now.x() << ", " << now.y() << ") "
            << now.width() << "x" << now.height();
    }
}

TEST_F(InterfaceTest, NoLoadMovesAControl) {
    rz::test::TempDir dir;
    const std::string song = dir.file("song.wav");
    rz::test::makeTone(song, 440, 1);
    // A film with two tracks: its format text has two lines.
    const std::string film = dir.file("film.mov");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:d=1:r=25", "-f", "lavfi", "-i",
                      "sine=f=440:d=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", film});
    start();
    c().mainWindow->show();
    const QMap<QString, QRect> before = controlPlaces(c());
    ASSERT_FALSE(before.isEmpty());

    for (const std::string& file : {song, film, song}) {
        SCOPED_TRACE(file);
        c().loadFile(QString::fromStdString(file), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
        expectSamePlaces(before, controlPlaces(c()));
    }
    ASSERT_EQ(c().format->text().count(QLatin1Char('\n')), 1);  // the song's one line
}

}  // namespace
