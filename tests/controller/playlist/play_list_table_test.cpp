// The play-list table on the real window: restored entries, the open panel with real files,
// removing, clearing with its alert, and a double-click.

#include <gtest/gtest.h>

#include <cstdio>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QXmlStreamReader>

#include "controller/playlist/play_list_drop.h"
#include "controller/playlist/play_list_model.h"
#include "playlist/play_list_file.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/standard_error_capture.h"
#include "ui/float_slider.h"
#include "ui/images.h"

namespace {

using rz::test::answerModal;
using rz::test::InterfaceTest;

// Fills numbered placeholders, so the track text lands in both the path and the name: "/a.mp3" is
// named "Name /a.mp3". The text goes in unescaped, which lets a test plant a raw control
// character, but a track holding &, < or a mark such as %2 would spoil the entry. There is no
// album key, so the album shows as a single space.
QByteArray listEntry(const char* track, int64_t duration, int timescale, int bass, int treble) {
    return QStringLiteral(
               "<dict><key>track</key><string>%1</string><key>displayName</key>"
               "<string>Name %1</string><key>artist</key><string>Artist</string>"
               "<key>duration</key><integer>%2</integer><key>timescale</key>"
               "<integer>%3</integer><key>bass</key><integer>%4</integer>"
               "<key>treble</key><integer>%5</integer></dict>")
        .arg(QString::fromUtf8(track))
        .arg(duration)
        .arg(timescale)
        .arg(bass)
        .arg(treble)
        .toUtf8();
}

QByteArray listOf(std::initializer_list<QByteArray> entries) {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (const QByteArray& entry : entries) {
        text += entry;
    }
    return text + "</array></plist>";
}

// Runs the real controller on a list file that the test writes first. The order is storeList(),
// then start(), which reads the file, then the checks; applicationWillTerminate() writes the list
// back. To show a second list, a test calls stop(), stores it and starts again.
class PlayListTable : public InterfaceTest {
protected:
    void storeList(const QByteArray& text) {
        QDir().mkpath(home_.supportFolder());
        writeFile(listFile(), text);
    }
    // Asks the controller's own cell function by column name, past the table's model, so a check
    // does not depend on the order of the columns.
    QVariant cell(const char* identifier, int row) const {
        return c().objectValueForTableColumn(c().playList, QString::fromLatin1(identifier), row);
    }
    // Replaces the earlier selection, so just this row is selected afterwards. The Rows flag
    // widens the index in column 0 to the whole row.
    void select(int row) const {
        c().playList->selectionModel()->select(
            c().playList->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // An entry is spread over ten parallel arrays, and one index must mean the same entry in each
    // of them. This compares their lengths and the model's row count with n, not their contents,
    // so a test about order has to look at the values too.
    void expectArraysInStep(qsizetype n) const {
        const RZController& s = c();
        for (const qsizetype size :
             {s.trackArray.size(), s.artistArray.size(), s.albumArray.size(),
              s.displayNamesArray.size(), s.durations.size(), s.timescaleArray.size(),
              s.bassArray.size(), s.trebleArray.size(), s.markAarray.size(), s.markBarray.size()}) {
            EXPECT_EQ(size, n);
        }
        EXPECT_EQ(s.playList->model()->rowCount(), n);
    }
    // Chooses `names` in the open panel, in that order, from `folder`.
    static void chooseInOpenPanel(const QString& folder, const QStringList& names) {
        // The answer is set up before the panel opens, because openFile() does not return until
        // the panel is closed. Folder and names are captured by copy, since the caller's strings
        // may be gone when this runs.
        answerModal<QFileDialog>([folder, names](QFileDialog* panel) {
            panel->setDirectory(folder);
            auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            QStringList quoted;
            for (const QString& name : names) {
                // The name field takes several files as quoted names with spaces between, such as
                // "A.wav" "B.wav"; the quotes also keep a name with a space in one piece.
                quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
            }
            field->setText(quoted.join(QLatin1Char(' ')));
            // accept() is protected in QFileDialog, so it is called by its slot name.
            QMetaObject::invokeMethod(panel, "accept");
        });
    }
    // Call this before the action that raises the alert, as the action waits for the answer. The
    // pointer is read only then, so it must outlive this call, as a string literal does.
    static void answerAlert(const char* button) {
        answerModal<QMessageBox>([button](QMessageBox* alert) {
            EXPECT_EQ(alert->text(), QStringLiteral("Your Rehearza play list will be cleared."));
            EXPECT_EQ(alert->icon(), QMessageBox::Warning);
            ASSERT_EQ(alert->buttons().size(), 2);
            EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Clear list"));
            for (QAbstractButton* choice : alert->buttons()) {
                if (choice->text() == QLatin1String(button)) {
                    choice->click();
                }
            }
        });
    }
};

TEST_F(PlayListTable, EmptyListShowsNoItems) {
    start();
    EXPECT_EQ(c().numberOfRowsInTableView(c().playList), 0);
    EXPECT_EQ(c().trackTotal->text(), QStringLiteral("0 items"));
}

TEST_F(PlayListTable, RestoredEntriesShowTheirTextsIconsAndTimes) {
    storeList(listOf({listEntry("/m/one.M4A", 3600000, 600, 100, 200),
                      listEntry("/m/clip.Mov", 36000, 600, 128, 128),
                      listEntry("/m/song.mp3", 3150, 600, 128, 128),
                      listEntry("/m/no extension", 44100, 44100, 128, 128),
                      listEntry("/m/film.WebM", 600, 600, 128, 128),
                      listEntry("/m/film.mkv", 600, 600, 128, 128),
                      listEntry("/m/tune.flac", 600, 600, 128, 128),
                      listEntry("/m/tune.opus", 600, 600, 128, 128)}));
    start();
    expectArraysInStep(8);
    EXPECT_EQ(c().trackTotal->text(), QStringLiteral("8 items"));
    EXPECT_EQ(cell("IBtrack", 0).toString(), QStringLiteral("Name /m/one.M4A"));
    EXPECT_EQ(cell("IBartist", 0).toString(), QStringLiteral("Artist"));
    EXPECT_EQ(cell("IBalbum", 0).toString(), QStringLiteral(" "));
    EXPECT_EQ(cell("IBduration", 0).toString(), QStringLiteral("01:40:0.00"));  // 6000 s
    // The stored entry has no marks, so A starts at zero and B at the end of the track.
    EXPECT_EQ(cell("IBmarkA", 0).toString(), QStringLiteral("00:0.00"));
    EXPECT_EQ(cell("IBmarkB", 0).toString(), cell("IBduration", 0).toString());
    // Times are duration divided by time scale: 36000 / 600 is 60 s and shows three fields, while
    // 3150 / 600 in the next line is 5.25 s and shows just minutes and seconds.
    EXPECT_EQ(cell("IBduration", 1).toString(), QStringLiteral("00:01:0.00"));
    EXPECT_EQ(cell("IBduration", 2).toString(), QStringLiteral("00:5.25"));
    EXPECT_FALSE(cell("IBnothing", 0).isValid());

    // QIcon has no comparison operator, but copies of one icon share its cache key.
    const auto iconOf = [this](int row) { return cell("IBicon", row).value<QIcon>().cacheKey(); };
    // The extension decides and its capitals do not matter: .M4A takes nonM4aIcon, .Mov the video
    // icon. A path without an extension gets the plain track icon.
    EXPECT_EQ(iconOf(0), c().nonM4aIcon.cacheKey());
    EXPECT_EQ(iconOf(1), c().videoIcon.cacheKey());
    EXPECT_EQ(iconOf(2), c().trackIcon.cacheKey());
    EXPECT_EQ(iconOf(3), c().trackIcon.cacheKey());
    EXPECT_EQ(iconOf(4), c().videoIcon.cacheKey());  // the free films
    EXPECT_EQ(iconOf(5), c().videoIcon.cacheKey());
    EXPECT_EQ(iconOf(6), c().trackIcon.cacheKey());  // free sound, as any other
    EXPECT_EQ(iconOf(7), c().trackIcon.cacheKey());

    EXPECT_EQ(c().bassArray[0], 100);
    EXPECT_EQ(c().trebleArray[0], 200);
    // Marks are kept in the track's own time units, not in seconds, so B equals the stored
    // duration.
    EXPECT_EQ(c().markBarray[0], 3600000);
    // What the table itself shows.
    const QAbstractItemModel* model = c().playList->model();
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), QStringLiteral("Name /m/song.mp3"));
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(PlayListTable, TheEntryCountTextFollowsTheList) {
    storeList(listOf({listEntry("/a.mp3", 1, 600, 128, 128)}));
    start();
    EXPECT_EQ(c().trackTotal->text(), QStringLiteral("1 Track"));
    stop();
    storeList(listOf({listEntry("/a.mp3", 1, 600, 128, 128), listEntry("/b.mp3", 1, 600, 1, 1)}));
    start();
    EXPECT_EQ(c().trackTotal->text(), QStringLiteral("2 items"));
}

TEST_F(PlayListTable, RemovingTakesTheSelectedEntryFromEveryArray) {
    // Each entry has one number as its duration, bass and treble, so the numbers left in an array
    // tell which entry went.
    storeList(listOf({listEntry("/a.mp3", 1, 600, 1, 1), listEntry("/b.mp3", 2, 600, 2, 2),
                      listEntry("/c.mp3", 3, 600, 3, 3)}));
    start();
    // Set by hand because nothing is loaded here. Removing row 1, above it, must move it from 2 to
    // 1; otherwise it would point past the two remaining rows.
    c().mostRecentlySelected = 2;
    c().removeListEntry(nullptr);  // nothing selected: nothing happens
    expectArraysInStep(3);

    select(1);
    c().removeListEntryButton->click();
    expectArraysInStep(2);
    EXPECT_EQ(c().trackArray, (QList<QString>{QStringLiteral("/a.mp3"), QStringLiteral("/c.mp3")}));
    EXPECT_EQ(c().bassArray, (QList<int16_t>{1, 3}));
    EXPECT_EQ(c().durations, (QList<int64_t>{1, 3}));
    EXPECT_EQ(c().mostRecentlySelected, 1);  // c.mp3, now one row up
    EXPECT_EQ(c().trackTotal->text(), QStringLiteral("2 items"));
}

TEST_F(PlayListTable, ClearingAsksFirst) {
    storeList(listOf({listEntry("/a.mp3", 1, 600, 1, 1), listEntry("/b.mp3", 2, 600, 2, 2)}));
    start();
    c().mostRecentlySelected = 1;

    answerAlert("Cancel");
    c().clearListToolbarItem->trigger();
    expectArraysInStep(2);

    answerAlert("Clear list");
    c().clearListToolbarItem->trigger();
    expectArraysInStep(0);
    EXPECT_EQ(c().trackTotal->text(), QStringLiteral("0 items"));
    EXPECT_EQ(c().mostRecentlySelected, -1);  // its entry went with the rest

    // A cleared list is stored as an empty one.
    c().applicationWillTerminate();
    EXPECT_TRUE(readFile(listFile()).contains("<array/>"));
}

TEST_F(PlayListTable, ADamagedListFileIsKeptAndTheListStartsEmpty) {
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><array><dict><key>track</k";
    storeList(damaged);
    start();
    expectArraysInStep(0);
    // The end of the copy's name varies, so it is found by pattern; one start must make exactly
    // one copy.
    const QStringList copies =
        QDir(home_.supportFolder()).entryList({QStringLiteral("Rehearza.xml.damaged-*")});
    ASSERT_EQ(copies.size(), 1);
    // The copy must hold the damaged bytes unchanged, since the list file itself is overwritten at
    // the end of the run.
    EXPECT_EQ(readFile(home_.supportFolder() + QLatin1Char('/') + copies[0]), damaged);
    // The user is told, once the window is up, and where the copy is.
    ASSERT_TRUE(QTest::qWaitFor([] { return !notices().isEmpty(); }, 5000));
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices()[0]->text(), QStringLiteral("Your play list could not be read in full."));
    EXPECT_TRUE(notices()[0]->informativeText().contains(copies[0]))
        << notices()[0]->informativeText().toStdString();
    // The end of the run writes the list of this run; the damaged one stays in its copy.
    c().applicationWillTerminate();
    EXPECT_TRUE(readFile(listFile()).contains("<array/>"));
}

TEST_F(PlayListTable, SkippedEntriesAreKeptInACopyToo) {
    // The second entry has no duration and is left out, while the first still loads. One such
    // entry is enough for the whole file to be copied, since the next save would lose it.
    storeList(listOf({listEntry("/a.mp3", 1, 600, 1, 1),
                      "<dict><key>track</key><string>/no-length.mp3</string></dict>"}));
    start();
    expectArraysInStep(1);
    EXPECT_EQ(
        QDir(home_.supportFolder()).entryList({QStringLiteral("Rehearza.xml.damaged-*")}).size(),
        1);
}

TEST_F(PlayListTable, ValuesOutOfRangeShowAsAnUnknownLengthAndAFlatTone) {
    // The list starts with a UTF-8 byte order mark, which must not stop it from being read. The
    // first entry has a bad duration, bass and treble, the second a time scale of 0 and a treble
    // of 257; the third is in range.
    storeList("\xEF\xBB\xBF" + listOf({listEntry("/m/negative.mp3", -5, 600, 300, -1),
                                       listEntry("/m/no-scale.mp3", 3600000, 0, 128, 257),
                                       listEntry("/m/fine.mp3", 3150, 600, 100, 200)}));
    // Capturing has to begin before start(), which is when the list is read and the message
    // logged.
    rz::test::StandardErrorCapture log;
    start();
    expectArraysInStep(3);
    // An unknown length is none at all until the track is next loaded.
    const QString none = cell("IBmarkA", 2).toString();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell("IBduration", row).toString(), none);
        EXPECT_EQ(cell("IBmarkB", row).toString(), none);
        // Row 1's scale of 0 is replaced by 600; row 0 had 600 already.
        EXPECT_EQ(c().timescaleArray[row], 600);
        // Tones out of range fall back to 128, not to the nearest limit: 300, -1 and 257 all
        // become 128.
        EXPECT_EQ(c().bassArray[row], 128);
        EXPECT_EQ(c().trebleArray[row], 128);
    }
    EXPECT_EQ(cell("IBduration", 2).toString(), QStringLiteral("00:5.25"));
    EXPECT_EQ(c().bassArray[2], 100);
    EXPECT_EQ(c().trebleArray[2], 200);
    // The message counts entries, not values: five values are bad, in two entries.
    EXPECT_EQ(log.count(QStringLiteral("has 2 entries with a length, time scale, bass or treble "
                                       "out of range")),
              1)
        << log.text();
    // Saved back, the list holds only sane values.
    c().applicationWillTerminate();
    // The reader must find no problem in the saved file, so that a repaired list is not reported
    // as damaged at the next start.
    const rz::PlayListFileContents saved = rz::readPlayListFile(listFile());
    EXPECT_TRUE(saved.problem.isEmpty()) << saved.problem.toStdString();
    EXPECT_EQ(saved.entries.size(), 3);
}

// Adds real sound files to play. SetUp() makes only the files; each test calls start() itself, so
// that it can store a list before.
class PlayListWithMedia : public PlayListTable {
protected:
    void SetUp() override {
        folder_ = QString::fromStdString(media_.path());
        // One second of tone each, at two rates.
        rz::test::makeTone(media_.file("A.wav"), 440, 1.0, 44100);
        rz::test::makeTone(media_.file("B.wav"), 660, 1.0, 44100);
        rz::test::makeTone(media_.file("C.mp3"), 550, 1.0, 48000);
    }
    QString path(const char* name) const {
        return folder_ + QLatin1Char('/') + QLatin1String(name);
    }

    rz::test::TempDir media_;
    QString folder_;
};

TEST_F(PlayListWithMedia, OpenedFilesGoToTheTopInTheirOrderAndTheLastIsLoadedAndChosen) {
    storeList(listOf({listEntry("/m/X.mp3", 6000, 600, 128, 128)}));
    start();
    c().bass = 90;  // a new entry takes the current tone
    c().treble = 150;
    chooseInOpenPanel(folder_,
                      {QStringLiteral("A.wav"), QStringLiteral("B.wav"), QStringLiteral("C.mp3")});
    c().openFile(nullptr);

    expectArraysInStep(4);
    // The three new rows push the stored one from row 0 to row 3, and the last file chosen is in
    // row 2.
    EXPECT_EQ(c().trackArray, (QList<QString>{path("A.wav"), path("B.wav"), path("C.mp3"),
                                              QStringLiteral("/m/X.mp3")}));
    EXPECT_EQ(c().loadedPath, path("C.mp3"));
    EXPECT_EQ(c().selectedRow(), 2);
    EXPECT_EQ(c().mostRecentlySelected, 2);
    ASSERT_NE(c().qtMovie, nullptr);
    // qtMovie owns the movie; quickTimeMovie points to the same object, so the two must change
    // together.
    EXPECT_EQ(c().quickTimeMovie, c().qtMovie.get());
    // The time scale of these files is their sample rate, so rows of one list count time in
    // different units: a second is 44100 in row 1 and 48000 in row 2.
    EXPECT_EQ(c().timescaleArray[2], 48000);
    EXPECT_EQ(c().timescaleArray[1], 44100);
    EXPECT_EQ(c().durations[1], 44100);  // one second of samples
    EXPECT_EQ(c().markAarray[1], 0);
    EXPECT_EQ(c().markBarray[1], c().durations[1]);
    EXPECT_EQ(c().artistArray[1], QStringLiteral(" "));
    EXPECT_EQ(c().bassArray[1], 90);
    EXPECT_EQ(c().trebleArray[1], 150);
    EXPECT_FALSE(c().displayNamesArray[1].isEmpty());
    EXPECT_EQ(cell("IBmarkA", 1).toString(), QStringLiteral("00:0.00"));
    EXPECT_EQ(cell("IBmarkB", 1).toString(), cell("IBduration", 1).toString());
    // The slider runs in the time units of the loaded row, here row 2, and not in seconds.
    EXPECT_DOUBLE_EQ(c().cueSlider->maxValue(), static_cast<double>(c().durations[2]));
    EXPECT_TRUE(c().audioLevelIndicatorsState);
    EXPECT_EQ(c().trackTotal->text(), QStringLiteral("4 items"));

    // The list comes back at the next start, in the same order, marks back at the ends.
    c().applicationWillTerminate();
    stop();
    start();
    expectArraysInStep(4);
    EXPECT_EQ(c().trackArray[0], path("A.wav"));
    EXPECT_EQ(c().trackArray[3], QStringLiteral("/m/X.mp3"));
    EXPECT_EQ(c().bassArray[1], 90);
    EXPECT_EQ(c().qtMovie, nullptr);  // nothing is loaded at start-up
}

TEST_F(PlayListWithMedia, AnAddedFileBringsItsArtistAndAlbum) {
    rz::test::makeTone(media_.file("tagged.m4a"), 440, 1.0, 44100, 2, 0.5,
                       {"-metadata", "artist=Ana Lía", "-metadata", "album=Études", "-metadata",
                        "title=First Étude"});
    start();
    c().loadFile(path("tagged.m4a"), true);
    expectArraysInStep(1);
    EXPECT_EQ(c().artistArray[0], QStringLiteral("Ana Lía"));
    EXPECT_EQ(c().albumArray[0], QStringLiteral("Études"));
    EXPECT_EQ(c().displayNamesArray[0], QStringLiteral("First Étude"));
    EXPECT_EQ(cell("IBicon", 0).value<QIcon>().cacheKey(), c().nonM4aIcon.cacheKey());
}

TEST_F(PlayListWithMedia, CancellingTheOpenPanelChangesNothing) {
    start();
    answerModal<QFileDialog>([](QFileDialog* panel) { panel->reject(); });
    c().openFile(nullptr);
    expectArraysInStep(0);
    // Null, not just empty: no path has been set at all.
    EXPECT_TRUE(c().loadedPath.isNull());
}

TEST_F(PlayListWithMedia, AFileThatIsNoMediaAddsNothing) {
    start();
    writeFile(path("fake.mp3"), "no sound in here");
    c().loadFile(path("fake.mp3"), true);
    expectArraysInStep(0);
    EXPECT_EQ(c().qtMovie, nullptr);
    // loadedPath is set even though loading failed, so it does not prove that a movie is loaded;
    // qtMovie tells that.
    EXPECT_EQ(c().loadedPath, path("fake.mp3"));
}

TEST_F(PlayListWithMedia, DoubleClickLoadsAndPlaysTheSelectedEntry) {
    start();
    // Each added file goes on top, so after the second call B.wav is row 0 and A.wav row 1.
    c().loadFile(path("A.wav"), true);
    c().loadFile(path("B.wav"), true);
    c().isLooping = true;
    select(1);
    // Changed in the array alone: the double-click has to carry the row's tone over to the current
    // bass and its button.
    c().bassArray[1] = 40;
    c().rowDoubleClicked(c().playList);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_FALSE(c().isLooping);
    EXPECT_EQ(rz::imageNameOf(c().loopButton), QStringLiteral("db_loop_off.png"));
    EXPECT_EQ(c().loopOut->text(), QStringLiteral("00:00:01.00"));  // the loaded entry's mark B
    EXPECT_EQ(c().loadedPath, path("A.wav"));
    EXPECT_EQ(c().mostRecentlySelected, 1);
    EXPECT_EQ(c().bass, 40);
    EXPECT_EQ(c().bassResetButton->text(), QStringLiteral("40"));
    EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QStringLiteral("db_Play_F_on.png"));
    EXPECT_EQ(rz::imageNameOf(c().pauseButton), QStringLiteral("db_Pause_off.png"));
    EXPECT_EQ(rz::imageNameOf(c().playBackwardButton), QStringLiteral("db_Play_R_off.png"));
    EXPECT_EQ(c().movieName->text(), path("A.wav"));
    ASSERT_NE(c().qtMovie, nullptr);
    EXPECT_NE(c().qtMovie->rate(), 0.0F);

    // Backward at the current rate shows the backward set.
    c().rate = -1.0F;
    c().rowDoubleClicked(c().playList);
    EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QStringLiteral("db_Play_F_off.png"));
    EXPECT_EQ(rz::imageNameOf(c().playBackwardButton), QStringLiteral("db_Play_R_on.png"));
}

// Whatever brings a file in (the open panel, the command line, a drop, a desktop's media
// controls), its row is the chosen one: what is highlighted is what plays, and marks and tone
// set then are that row's.
TEST_F(PlayListWithMedia, TheLoadedRowIsAlwaysTheChosenOne) {
    start();
    c().openFiles({path("A.wav"), path("B.wav")});
    EXPECT_EQ(c().selectedRow(), 1);
    EXPECT_EQ(c().loadedPath, path("B.wav"));
    c().playForwardButton->click();
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(c().loadedPath, path("B.wav"));  // not loaded again
    c().pauseButton->click();

    select(0);  // the user's choice gives way to the next file brought in
    c().openFiles({path("C.mp3")});
    ASSERT_EQ(c().trackArray[0], path("C.mp3"));
    EXPECT_EQ(c().selectedRow(), 0);
    EXPECT_EQ(c().mostRecentlySelected, 0);
    // At the 48000 units a second of C.mp3 this is half a second in; mark A takes its value from
    // the position.
    c().qtMovie->setTimeValue(24000);
    c().markAUpdate(nullptr);
    c().bassSlider->setDoubleValue(60);
    c().bassUpdate(c().bassSlider);
    EXPECT_EQ(c().markAarray, (QList<int64_t>{24000, 0, 0}));
    EXPECT_EQ(c().bassArray[0], 60);

    // Rows coming and going above an entry take its marks and tone along.
    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(path("A.wav"))});
    // Row 3 is past the last of the three rows, yet the file lands in row 0 and C.mp3 moves down
    // to row 1. Its mark and tone must move with it, which the checks at index 1 show.
    ASSERT_TRUE(c().acceptDrop(c().playList, &drag, 3, rz::TableViewDropOperation::On));
    EXPECT_EQ(c().selectedRow(), 0);
    EXPECT_EQ(c().loadedPath, path("A.wav"));
    EXPECT_EQ(c().markAarray[1], 24000);
    EXPECT_EQ(c().bassArray[1], 60);
    // The removed row is the loaded one, so mostRecentlySelected becomes -1 instead of shifting,
    // and C.mp3 is back in row 0.
    c().removeListEntry(nullptr);  // the loaded row goes: no row is the loaded one any more
    EXPECT_EQ(c().mostRecentlySelected, -1);
    EXPECT_EQ(c().markAarray[0], 24000);
}

// Files that cannot be opened are listed in one notice, a line each; those that can are opened.
TEST_F(PlayListWithMedia, FilesThatCannotBeOpenedAreListedInOneNotice) {
    start();
    writeFile(path("notes.txt"), "words");
    writeFile(path("fake.mp3"), "no sound in here");
    // The good file stands between bad ones: a failure must not stop the rest of the batch, and
    // the notice keeps the order given.
    c().openFiles({path("missing.wav"), path("notes.txt"), path("A.wav"), path("fake.mp3")});
    EXPECT_EQ(c().trackArray, QList<QString>{path("A.wav")});
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices()[0]->text(), QStringLiteral("These files could not be opened."));
    EXPECT_EQ(notices()[0]->informativeText(),
              QStringLiteral("\u201cmissing.wav\u201d: not found\n"
                             "\u201cnotes.txt\u201d: not a kind of file Rehearza plays\n"
                             "\u201cfake.mp3\u201d: holds no sound or video Rehearza can play"));
    notices()[0]->close();

    c().openFiles({path("B.wav")});
    EXPECT_TRUE(notices().isEmpty());

    // Thousands of them (a file manager's selection handed over) make a notice that still fits
    // on the screen, its list scrolling, and tells how many there are.
    constexpr int kMany = 3000;
    QStringList missing;
    for (int i = 0; i < kMany; ++i) {
        missing.append(path(qPrintable(QStringLiteral("missing-%1.wav").arg(i))));
    }
    c().openFiles(missing);
    ASSERT_EQ(notices().size(), 1);
    QMessageBox* many = notices()[0];
    // With this many files the names move to the detailed text, and this text gives just the
    // count.
    EXPECT_EQ(many->informativeText(), QStringLiteral("3000 files in all:"));
    // The last name has no line break after it, so 2999 breaks make 3000 lines.
    EXPECT_EQ(many->detailedText().count(u'\n') + 1, kMany);
    auto* list = many->findChild<QTextEdit*>();
    ASSERT_NE(list, nullptr);
    // A message box keeps its details folded until asked, so this shows that the list was opened
    // for the user.
    EXPECT_TRUE(list->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(many->sizeHint().height(), screen.height());
    EXPECT_LE(many->sizeHint().width(), screen.width());
    many->close();
}

// What a strict XML reader finds wrong with the bytes; empty when nothing.
QString strictXmlError(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    // atEnd() is also true after an error, so the loop stops at the first one; a document that
    // breaks off early counts as an error.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return reader.hasError() ? reader.errorString() : QString();
}

// The play list stays well-formed XML: a path it could not hold is refused when it is added,
// one that an older writer put there raw is left out, and a tag's stray character is replaced.
TEST_F(PlayListWithMedia, TheSavedListIsAlwaysWellFormedXml) {
    // XML 1.0 does not allow U+0001 even as a character reference, so escaping could not save this
    // entry.
    storeList(listOf({listEntry("/m/raw\x01name.mp3", 6000, 600, 128, 128),
                      listEntry("/m/kept.mp3", 6000, 600, 128, 128)}));
    start();
    ASSERT_EQ(c().trackArray, QList<QString>{QStringLiteral("/m/kept.mp3")});
    ASSERT_TRUE(QTest::qWaitFor([] { return !notices().isEmpty(); }, 5000));
    notices()[0]->close();

    const QString control = folder_ + QStringLiteral("/bad\u0001name.wav");
    // A copy of a playable file, so that its name is the only reason to refuse it.
    ASSERT_TRUE(QFile::copy(path("A.wav"), control));
    c().openFiles({control});
    EXPECT_EQ(c().trackArray.size(), 1);
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices()[0]->informativeText(),
              QStringLiteral("\u201cbad\u0001name.wav\u201d: its name holds a character the "
                             "play list cannot keep"));
    notices()[0]->close();

    // Written straight into the arrays, past the check made on adding, so that saving alone has to
    // deal with them.
    c().displayNamesArray[0] = QStringLiteral("Take\u0001One");
    c().artistArray[0] = QStringLiteral("Ana\u001f");
    c().applicationWillTerminate();
    const QByteArray saved = readFile(listFile());
    EXPECT_EQ(strictXmlError(saved), QString()) << saved.toStdString();
    // The three bytes are U+FFFD in UTF-8, put in for U+0001; the entry itself is kept.
    EXPECT_TRUE(saved.contains("<string>Take\xef\xbf\xbdOne</string>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("/m/kept.mp3"));
}

// A name holding a byte that is not UTF-8 loses it on becoming text, as the command line's do;
// the user is told that, not that the file is missing. A name that holds U+FFFD itself is a
// valid name, and is missing when it leads to no file.
TEST_F(PlayListWithMedia, ANameThatIsNotUtf8IsSaidToBeSo) {
    start();
    // The path is built and opened as bytes, because a QString cannot carry the lone byte 0xFF to
    // the file system.
    const QByteArray raw = QFile::encodeName(folder_) + "/bad\xffname.wav";
    QFile source(path("A.wav"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    FILE* file = std::fopen(raw.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file);
    std::fclose(file);
    // Where the locale is UTF-8, 0xFF becomes U+FFFD here. Turned back into bytes that is EF BF
    // BD, so the name no longer leads to the file just written.
    const QString name = QString::fromLocal8Bit(raw);

    // The same name goes in twice and only the caller's knowledge differs: the text alone cannot
    // tell a lost byte from a real U+FFFD, so the batch lists in undecodable the names that lost
    // one.
    const struct {
        bool givenAsBytes;
        const char* told;
    } cases[] = {
        {true,
         "its name is not valid UTF-8 text, so Rehearza cannot find it; renaming the file "
         "will help"},
        {false, "not found"},
    };
    for (const auto& given : cases) {
        RZController::OpeningBatch batch;
        if (given.givenAsBytes) {
            batch.undecodable.insert(name);
        }
        c().openFilesInBatch(batch, {name}, true);
        EXPECT_TRUE(c().trackArray.isEmpty());
        ASSERT_EQ(notices().size(), 1);
        EXPECT_EQ(notices()[0]->informativeText(),
                  QStringLiteral("\u201cbad\ufffdname.wav\u201d: ") + QLatin1String(given.told));
        notices()[0]->close();
    }
}

// A double-click acts on the selected row, not on the loaded one, so a loaded track alone is not
// played.
TEST_F(PlayListWithMedia, ADoubleClickWithNoSelectionDoesNothing) {
    start();
    c().loadFile(path("A.wav"), true);
    c().playList->clearSelection();
    c().rowDoubleClicked(c().playList);
    EXPECT_FALSE(c().isPlaying);
}

}  // namespace
