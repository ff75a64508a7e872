// make_screenshot OUT.png: the real window, offscreen, practising a track (made here by ffmpeg)
// at three quarters of its speed with a passage marked from A to B; the picture the AppStream
// metainfo and the README show. scripts/screenshot runs it into docs/.

#include <cstdio>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QTableView>
#include <QTimer>

#include "app/main_interface.h"
#include "controller/controller.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

constexpr int kMarkAMs = 1500;
constexpr int kMarkBMs = 4000;
constexpr int kShotMs = 5000;

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: make_screenshot OUT.png\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rehearza"));
    QCoreApplication::setApplicationName(QStringLiteral("Rehearza"));
    const rz::test::TempHome home;
    const rz::test::TempDir media;
    for (const char* name : {"Scales in G.wav", "Blues in A.wav", "Etude No. 3.wav"}) {
        rz::test::makeTone(media.file(name), 392, 90.0, 44100, 2, 0.4);
    }
    rz::MainInterface interface;
    RZController& c = interface.controller();
    c.openFiles({QString::fromStdString(media.file("Scales in G.wav")),
                 QString::fromStdString(media.file("Blues in A.wav")),
                 QString::fromStdString(media.file("Etude No. 3.wav"))});
    c.playList->selectionModel()->select(
        c.playList->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    c.rowDoubleClicked(c.playList);
    c.speedX(0.75F);
    QTimer::singleShot(kMarkAMs, &c, [&c] { c.markAUpdate(nullptr); });
    QTimer::singleShot(kMarkBMs, &c, [&c] {
        c.markBUpdate(nullptr);
        c.loopSwitch(nullptr);
    });
    bool saved = false;
    QTimer::singleShot(kShotMs, &c, [&] {
        saved = c.mainWindow->grab().save(QString::fromLocal8Bit(argv[1]));
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    if (!saved) {
        std::fprintf(stderr, "make_screenshot: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
