// A play-list row whose file is not where the row says, through the real window: the row shows
// it, a notice names the file and offers to locate it, and the located file takes the row's
// place and plays. Notices about the files given at start-up are not hidden by the window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/images.h"

namespace {

using rz::test::answerModal;
using rz::test::InterfaceTest;

class MissingFile : public InterfaceTest {
protected:
    void SetUp() override {
        folder_ = QString::fromStdString(media_.path());
        rz::test::makeTone(media_.file("A.wav"), 440, 1.0, 44100);
        rz::test::makeTone(media_.file("B.wav"), 660, 1.0, 44100);
        start();
        c().openFiles({path("A.wav"), path("B.wav")});  // rows A, B; B loaded
        ASSERT_EQ(c().trackArray.size(), 2);
    }
    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    QString path(const char* name) const { return path(QString::fromUtf8(name)); }
    void select(int row) const {
        c().playList->selectionModel()->select(
            c().playList->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // What the table shows of a row in `role`, in the track's and in the icon's column.
    QVariant shown(int row, Qt::ItemDataRole role, const char* identifier = "IBtrack") const {
        const QAbstractItemModel* model = c().playList->model();
        const QStringList ids = c().playList->property("columnIdentifiers").toStringList();
        return model->data(model->index(row, ids.indexOf(QLatin1String(identifier))), role);
    }
    bool shownMissing(int row) const {
        return shown(row, Qt::ToolTipRole).toString() ==
                   QStringLiteral("Not found: ") + c().trackArray[row] &&
               shown(row, Qt::DecorationRole, "IBicon").value<QIcon>().cacheKey() !=
                   c().trackIcon.cacheKey();
    }
    static QAbstractButton* button(QMessageBox* box, const QString& text) {
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    }

    rz::test::TempDir media_;
    QString folder_;
};

TEST_F(MissingFile, AMovedFileIsShownMissingAndLocatedItPlaysFromItsNewPlace) {
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("elsewhere")));
    const QString moved = path("elsewhere/A take.wav");
    ASSERT_TRUE(QFile::rename(path("A.wav"), moved));
    EXPECT_FALSE(shownMissing(0));  // nothing has looked for it yet

    select(0);
    c().rowDoubleClicked(c().playList);
    EXPECT_EQ(c().qtMovie, nullptr);
    // Nothing plays, and the transport says so.
    EXPECT_FALSE(c().isPlaying);
    EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QStringLiteral("db_Play_F_off.png"));
    EXPECT_EQ(rz::imageNameOf(c().pauseButton), QStringLiteral("db_Pause_on.png"));
    EXPECT_TRUE(shownMissing(0));
    EXPECT_FALSE(shownMissing(1));
    ASSERT_EQ(notices().size(), 1);
    QMessageBox* notice = notices()[0];
    EXPECT_EQ(notice->text(), QStringLiteral("\u201cA.wav\u201d was not found."));
    EXPECT_TRUE(notice->informativeText().contains(path("A.wav")))
        << notice->informativeText().toStdString();
    QAbstractButton* locate = button(notice, QStringLiteral("Locate\u2026"));
    ASSERT_NE(locate, nullptr);

    answerModal<QFileDialog>([this](QFileDialog* panel) {
        panel->setDirectory(path("elsewhere"));
        panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("A take.wav"));
        QMetaObject::invokeMethod(panel, "accept");
    });
    locate->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().loadedPath == moved; }, 10000));
    EXPECT_EQ(c().trackArray, (QList<QString>{moved, path("B.wav")}));
    EXPECT_EQ(c().selectedRow(), 0);
    ASSERT_NE(c().qtMovie, nullptr);
    EXPECT_TRUE(c().isPlaying);  // it was to be played
    EXPECT_FALSE(shownMissing(0));
    EXPECT_TRUE(notices().isEmpty());

    // The list keeps the new place.
    c().applicationWillTerminate();
    EXPECT_TRUE(readFile(listFile()).contains("A take.wav"));
}

TEST_F(MissingFile, ANoticeLeftUnansweredLeavesTheRowMissingAndPlayAsksAgain) {
    ASSERT_TRUE(QFile::remove(path("A.wav")));
    select(0);
    c().playForwardButton->click();
    EXPECT_FALSE(c().isPlaying);
    ASSERT_EQ(notices().size(), 1);
    button(notices()[0], QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return notices().isEmpty(); }, 5000));
    EXPECT_TRUE(shownMissing(0));

    c().playForwardButton->click();  // tried again, and told again
    EXPECT_EQ(c().qtMovie, nullptr);
    EXPECT_EQ(notices().size(), 1);
    notices()[0]->close();

    // Back where it was, it plays, and the row is as any other.
    rz::test::makeTone(media_.file("A.wav"), 440, 1.0, 44100);
    c().playForwardButton->click();
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(c().loadedPath, path("A.wav"));
    EXPECT_FALSE(shownMissing(0));
}

TEST_F(MissingFile, ARowWhoseFileIsThereButHoldsNoSoundSaysWhy) {
    writeFile(path("A.wav"), "no sound in here");
    select(0);
    c().rowDoubleClicked(c().playList);
    EXPECT_EQ(c().qtMovie, nullptr);
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices()[0]->text(), QStringLiteral("This file could not be opened."));
    EXPECT_EQ(notices()[0]->informativeText(),
              QStringLiteral("\u201cA.wav\u201d: holds no sound or video Rehearza can play"));
    EXPECT_FALSE(shownMissing(0));
}

// The window fades in and then comes to the front: a notice about a file given on the command
// line, shown meanwhile, must not end up behind it.
TEST_F(MissingFile, ANoticeShownWhileTheWindowFadesInComesToTheFrontAfterIt) {
    stop();
    start();
    ASSERT_NE(c().fadeInTimer, nullptr);
    c().openFiles({path("gone.wav")});
    ASSERT_EQ(notices().size(), 1);
    QMessageBox* notice = notices()[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == notice; }, 5000));
    // The end of the fade brings the window forward; the notice must come forward after it.
    bool windowCameForward = false;
    const QMetaObject::Connection spy =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* focus) {
            windowCameForward = windowCameForward || focus == c().mainWindow->windowHandle();
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowCameForward; }, 10000));
    EXPECT_EQ(c().fadeInTimer, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == notice; }, 5000));
    QObject::disconnect(spy);
}

}  // namespace
