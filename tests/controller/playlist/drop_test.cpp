// Files dragged from a file manager onto the real play-list table: file URLs in the drag's
// data, delivered to the table's viewport as the window system would.

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QLocale>
#include <QMimeData>
#include <QTableView>
#include <QUrl>

#include "controller/playlist/play_list_drop.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

// Each test gets its own folder of small media files and a running player window, then plays the
// window system's part by sending drag events straight to the play list's viewport. A list of
// names becomes file URLs, the URLs go through an enter event and, if that is accepted, a drop
// event, and the result is read from the track list, the loaded path and the notices shown. The
// files are made before the window starts. The last test needs none of this and asks the drop
// check directly.
class Drop : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        folder_ = QString::fromStdString(media_.path());
        rz::test::makeTone(media_.file("A.wav"), 440, 0.3);
        rz::test::makeTone(media_.file("b.mp3"), 550, 0.3);
        rz::test::makeTone(media_.file("t.m4a"), 660, 0.3);
        rz::test::makeTone(media_.file("Étude.wav"), 440, 0.3);
        rz::test::makeTone(media_.file("Fugue.wav"), 440, 0.3);
        rz::test::makeTone(media_.file("free.flac"), 440, 0.3);
        rz::test::makeTone(media_.file("free.Opus"), 440, 0.3, 48000, 2, 0.5,
                           {"-c:a", "libopus", "-f", "opus"});
        writeFile(path("a.txt"), "notes");
        // Plain text under a playable extension: it gets past the check on the name and fails only
        // when it is opened.
        writeFile(path("fake.wav"), "no sound in here");
        // The same sound under names the drop test tells apart by their extensions only.
        for (const char* name : {"X.MP3", "y.Mp3"}) {
            ASSERT_TRUE(QFile::copy(path("b.mp3"), path(name)));
        }
        // This and the next copy hold real sound, so their refusal below can come only from the
        // extension.
        ASSERT_TRUE(QFile::copy(path("t.m4a"), path("z.m4v")));
        ASSERT_TRUE(QFile::copy(path("A.wav"), path("w.aifc")));
        // The folder's own name ends in a playable extension, so the name alone is not enough to
        // turn it away.
        ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("songs.mp3")));
        ASSERT_TRUE(QFile::copy(path("A.wav"), path("songs.mp3/inside.wav")));
        ASSERT_TRUE(QFile::link(path("b.mp3"), path("link.mp3")));
        // The target is never created, which leaves a link that exists but leads nowhere.
        ASSERT_TRUE(QFile::link(path("gone.wav"), path("dead.mp3")));
        start();
    }
    // The default locale belongs to the whole process, so the one set for the sorting test would
    // otherwise carry over into later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    QString path(const char* name) const { return path(QString::fromUtf8(name)); }

    // The caller owns the result and must keep it until the drag is over, as the events hold only
    // a pointer to it.
    static std::unique_ptr<QMimeData> fileDrag(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& file : paths) {
            urls.append(QUrl::fromLocalFile(file));
        }
        data->setUrls(urls);
        return data;
    }
    QFrame* mark() const {
        return c().playList->viewport()->findChild<QFrame*>(QStringLiteral("dropMark"));
    }

    // Drags `data` over the table near its bottom and lets go there; true when it was taken.
    bool drag(const QMimeData& data) const {
        QWidget* viewport = c().playList->viewport();
        const QPoint bottom(viewport->width() / 2, viewport->height() - 5);
        // Both copy and move are offered, so that the copy expected below is the table's own
        // choice.
        QDragEnterEvent enter(bottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        // A refusal on entering ends the drag here, with no drop sent; the caller gets the same
        // false as for a drop that was not accepted.
        if (!enter.isAccepted()) {
            return false;
        }
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        // Wherever the pointer is, the mark stands above the first row.
        EXPECT_TRUE(mark()->isVisible());
        // The pointer is 5 pixels from the bottom, so a mark that followed it would not be at 0.
        EXPECT_EQ(mark()->y(), 0);
        QDropEvent drop(QPointF(bottom), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        {});
        QApplication::sendEvent(viewport, &drop);
        EXPECT_FALSE(mark()->isVisible());
        return drop.isAccepted();
    }

    rz::test::TempDir media_;
    QString folder_;
};

// Only the first name after sorting counts: a.txt with b.mp3 is refused although b.mp3 alone could
// be played.
TEST_F(Drop, TakesTheFirstFileInSortedOrderWhenItPasses) {
    // In a language where É sorts with E, before F (by code point it would come after).
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        QStringList dropped;
        QString added;  // empty: nothing is added
        bool taken;
        QString told;  // why nothing was added, in the notice; empty: no notice
    };
    const QString kind = QStringLiteral("not a kind of file Rehearza plays");
    const Case cases[] = {
        {{QStringLiteral("b.mp3"), QStringLiteral("A.wav")}, QStringLiteral("A.wav"), true, {}},
        {{QStringLiteral("a.txt"), QStringLiteral("b.mp3")},
         {},
         false,
         QStringLiteral("\u201ca.txt\u201d: ") + kind},
        {{QStringLiteral("X.MP3")}, QStringLiteral("X.MP3"), true, {}},
        {{QStringLiteral("y.Mp3")}, QStringLiteral("y.Mp3"), true, {}},
        {{QStringLiteral("z.m4v")}, {}, false, QStringLiteral("\u201cz.m4v\u201d: ") + kind},
        {{QStringLiteral("w.aifc")}, {}, false, QStringLiteral("\u201cw.aifc\u201d: ") + kind},
        {{QStringLiteral("free.flac")}, QStringLiteral("free.flac"), true, {}},
        {{QStringLiteral("free.Opus")}, QStringLiteral("free.Opus"), true, {}},
        // A folder, though it holds a song.
        {{QStringLiteral("songs.mp3")},
         {},
         false,
         QStringLiteral("\u201csongs.mp3\u201d: a folder, not a file")},
        {{QStringLiteral("link.mp3")}, QStringLiteral("link.mp3"), true, {}},
        {{QStringLiteral("dead.mp3")},
         {},
         false,
         QStringLiteral("\u201cdead.mp3\u201d: not found")},
        {{QStringLiteral("Fugue.wav"), QStringLiteral("Étude.wav")},
         QStringLiteral("Étude.wav"),
         true,
         {}},
        {{QStringLiteral("t.m4a"), QStringLiteral("Fugue.wav"), QStringLiteral("b.mp3"),
          QStringLiteral("A.wav"), QStringLiteral("X.MP3")},
         QStringLiteral("A.wav"),
         true,
         {}},
        // It passes the test but does not open: taken, and nothing added.
        {{QStringLiteral("fake.wav")},
         {},
         true,
         QStringLiteral("\u201cfake.wav\u201d: holds no sound or video Rehearza can play")},
    };
    // The cases share one window and run in order, so the list grows from 0 to 8 tracks. A.wav is
    // added twice, since a file already in the list is not turned away.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.dropped.join(QStringLiteral(", ")).toStdString());
        QStringList paths;
        for (const QString& name : test.dropped) {
            paths.append(path(name));
        }
        // Taken before the drag, so that each case is measured against what the earlier ones left;
        // the first one starts with an empty list, which has no top entry to read.
        const qsizetype before = c().trackArray.size();
        const QString top = before > 0 ? c().trackArray[0] : QString();
        const auto data = fileDrag(paths);
        EXPECT_EQ(drag(*data), test.taken);
        const QList<QMessageBox*> told = notices();
        // Stops the test on a wrong count, because the first notice is read just below.
        ASSERT_EQ(told.size(), test.told.isEmpty() ? 0 : 1);
        if (!told.isEmpty()) {
            EXPECT_EQ(told[0]->text(), QStringLiteral("This file could not be opened."));
            EXPECT_EQ(told[0]->informativeText(), test.told);
            // Closed so that it does not stand in the way of the next case, which expects its own
            // count of notices.
            told[0]->close();
        }
        if (test.added.isEmpty()) {
            EXPECT_EQ(c().trackArray.size(), before);
            EXPECT_EQ(before > 0 ? c().trackArray[0] : QString(), top);
        } else {
            ASSERT_EQ(c().trackArray.size(), before + 1);
            // A new track goes to the top, where the mark stood. For link.mp3 the path kept is the
            // link's own, not that of b.mp3.
            EXPECT_EQ(c().trackArray[0], path(test.added));
            EXPECT_EQ(c().playList->model()->rowCount(), before + 1);
            EXPECT_EQ(c().loadedPath, path(test.added));
        }
    }
}

TEST_F(Drop, DragsWithoutFilesPassTheTableBy) {
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(drag(text));
    QMimeData web;
    // The address ends in .mp3, so it is turned away for not being a local file and not for its
    // extension.
    web.setUrls({QUrl(QStringLiteral("https://example.org/song.mp3"))});
    EXPECT_FALSE(drag(web));
    EXPECT_TRUE(c().trackArray.isEmpty());
}

TEST(IsValidFileForDrop, NeedsSomethingAtThePath) {
    // A path that is not there at all, and an empty one.
    EXPECT_FALSE(isValidFileForDrop(QStringLiteral("/nonexistent/song.mp3")));
    EXPECT_FALSE(isValidFileForDrop(QString()));
}

}  // namespace
