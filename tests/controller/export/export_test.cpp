// Export through the real windows: the action of the interface file, the save panel and the
// alerts answered as a user would, and the file it writes measured.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTableView>
#include <QTimer>

#include "export/proposed_name.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"
#include "ui/float_slider.h"
#include "ui/images.h"

namespace {

using rz::test::answerModal;
using rz::test::InterfaceTest;

// The table fixes how the name is made: only the last suffix is replaced, so take.two.m4a becomes
// take.two.mov, and a name without one, such as lesson, just gains .mov. An AVI film is the
// exception and keeps its name as it is, capitals included.
TEST(ProposedExportName, FollowsTheLoadedName) {
    const struct {
        const char* loaded;
        bool hasVideo;
        const char* proposed;
    } cases[] = {
        {"/music/song.mp3", false, "song.mov"},
        {"/videos/clip.AVI", true, "clip.AVI"},
        {"/videos/clip.avi", true, "clip.avi"},
        {"/music/lesson", false, "lesson.mov"},
        {"/music/take.two.m4a", false, "take.two.mov"},
        {"/music/song.mov", true, "song.mov"},
        {"/music/old.Mp4", true, "old.mov"},
        {"relative/tune.wav", false, "tune.mov"},
        // The free formats: a film as the others, sound alone as what plays it everywhere.
        {"/music/tune.flac", false, "tune.m4a"},
        {"/music/tune.OGG", false, "tune.m4a"},
        {"/music/tune.opus", false, "tune.m4a"},
        {"/music/tune.mka", false, "tune.m4a"},
        {"/videos/clip.webm", true, "clip.mov"},
        {"/videos/clip.mkv", true, "clip.mov"},
        {"/videos/only-sound.webm", false, "only-sound.m4a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rz::proposedExportName(QString::fromUtf8(c.loaded), c.hasVideo),
                  QString::fromUtf8(c.proposed))
            << c.loaded;
    }
}

// The loop's name goes between the track's stem and .m4a, whatever the track's own type. Each
// slash turns into a dash and leading dots are dropped: "../../etc" would be "..-..-etc" and ends
// as "-..-etc". A name of blanks leaves out the separator too, which gives plain song.m4a.
TEST(ProposedExportName, ALoopsNameFollowsTheTracksStem) {
    const struct {
        const char* loaded;
        const char* loop;
        const char* proposed;
    } cases[] = {
        {"/music/song.mp3", "Chorus", "song - Chorus.m4a"},
        {"/music/take.two.flac", "Solo 2", "take.two - Solo 2.m4a"},
        {"/music/song.mp3", "AC/DC riff", "song - AC-DC riff.m4a"},  // no folder in the name
        {"/music/song.mp3", "../../etc", "song - -..-etc.m4a"},      // nor a way out of it
        {"/music/song.mp3", "  ", "song.m4a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            rz::proposedLoopExportName(QString::fromUtf8(c.loaded), QString::fromUtf8(c.loop)),
            QString::fromUtf8(c.proposed))
            << c.loop;
    }
}

// Each test sets up its answers to the dialogs first and presses Export afterwards, because the
// panel and the alerts open and close within the press. Once pressExport() returns, the outcome
// can be checked straight away.
class ExportTest : public InterfaceTest {
protected:
    // The Desktop has to exist before a press: canonicalPath() gives an empty string for a missing
    // folder, and answerSavePanel() compares such paths.
    void SetUp() override {
        start();
        ASSERT_TRUE(QDir().mkpath(desktop()));
    }
    QString desktop() const { return home_.path() + QStringLiteral("/Desktop"); }

    // The control of the interface file that sends `export:`, pressed.
    void pressExport() {
        // The control is found by its "action" property, not by its label or object name, so a
        // menu item and a button serve equally. The first match is pressed and ends the search, so
        // one call never exports twice.
        for (QWidget* window : interface().windows()) {
            QList<QObject*> objects = window->findChildren<QObject*>();
            for (QObject* object : objects) {
                if (object->property("action").toString() != QLatin1String("export:")) {
                    continue;
                }
                if (auto* action = qobject_cast<QAction*>(object)) {
                    ASSERT_TRUE(action->isEnabled());
                    action->trigger();
                    return;
                }
                if (auto* button = qobject_cast<QAbstractButton*>(object)) {
                    // A disabled button ignores click() without a word, and the test would then
                    // wait for a dialog that cannot come; the check makes that a plain failure
                    // here.
                    ASSERT_TRUE(button->isEnabled());
                    button->click();
                    return;
                }
            }
        }
        FAIL() << "no control sends export:";
    }

    // Fails and closes any dialog that comes up during the next press.
    static void expectNoDialog() {
        // The zero timer fires at the next turn of an event loop. If the press opens a dialog,
        // that is the dialog's own loop, and closing it there keeps the test from hanging;
        // otherwise it is whichever loop the test runs next.
        QTimer::singleShot(0, qApp, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a dialog came up: " << modal->metaObject()->className();
                modal->close();
            }
        });
    }

    // Answers the save panel with `path`, after checking where it opened and what it proposed.
    void answerSavePanel(const QString& path, const QString& proposed) {
        const QString folder = desktop();
        // The captures are copies because the answer runs during the later press, when this
        // function has returned and its arguments are gone.
        answerModal<QFileDialog>([=](QFileDialog* panel) {
            EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
            // Both sides are made canonical so that a symbolic link in the path of the temporary
            // home does not count as a difference.
            EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(folder).canonicalPath());
            // This is the object name Qt gives the name field in its own file dialog, so the
            // lookup works only while the panel is Qt's and not the platform's native one.
            auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), proposed);
            field->setText(path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object. The full path typed above counts over the folder the panel shows.
            QMetaObject::invokeMethod(panel, "accept");
        });
    }

    void load(const std::string& path) {
        c().loadFile(QString::fromStdString(path), true);
        ASSERT_NE(c().qtMovie, nullptr) << path;
    }

    rz::test::TempDir dir_;
};

TEST_F(ExportTest, NothingLoadedDoesNothing) {
    expectNoDialog();
    pressExport();
    // Without this turn of the event loop the timer of expectNoDialog() might not have fired yet,
    // and its check would not run.
    QApplication::processEvents();
    EXPECT_TRUE(QDir(desktop()).isEmpty());
}

TEST_F(ExportTest, ProtectedTracksAreRefused) {
    const std::string source = dir_.file("track.M4P");
    // The content is ordinary AAC, so the refusal rests on the file's name, here with its suffix
    // in capitals. The container is named outright because ffmpeg cannot tell it from such a
    // suffix.
    rz::test::makeTone(source, 440, 2.0, 44100, 2, 0.5, {"-c:a", "aac", "-f", "ipod"});
    // One speed above normal, one below and one backwards, since the refusal treats the first
    // unlike the other two.
    for (const float speed : {1.5F, 0.75F, -1.5F}) {
        SCOPED_TRACE(speed);
        load(source);
        c().rate = speed;
        c().speedSlider->setDoubleValue(speed);
        c().isPlaying = true;
        c().qtMovie->play();
        c().qtMovie->setRate(speed);
        // Halfway in, so that a position of 0 after the alert shows a rewind and not a track that
        // never moved.
        c().qtMovie->setTimeValue(c().qtMovie->durationValue() / 2);
        bool shown = false;
        answerModal<QMessageBox>([&shown](QMessageBox* alert) {
            shown = true;
            EXPECT_EQ(alert->text(),
                      QStringLiteral("This file contains DRM protection, added by the producer "
                                     "of the audio/video."));
            EXPECT_EQ(alert->informativeText(), QStringLiteral("It cannot be edited."));
            EXPECT_EQ(alert->icon(), QMessageBox::Warning);
            ASSERT_EQ(alert->buttons().size(), 1);
            EXPECT_EQ(alert->buttons().constFirst()->text(), QStringLiteral("Cancel"));
            alert->buttons().constFirst()->click();
        });
        pressExport();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(c().isPlaying);
        // The movie stands still at rate 0, while the controller's own rate, checked below, still
        // holds the speed chosen for the next play.
        EXPECT_EQ(c().qtMovie->rate(), 0.0F);
        EXPECT_FALSE(c().movieTimer->isActive());
        EXPECT_EQ(rz::imageNameOf(c().pauseButton), QStringLiteral("db_Pause_on.png"));
        EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QStringLiteral("db_Play_F_off.png"));
        EXPECT_EQ(c().qtMovie->timeValue(), 0);
        EXPECT_EQ(c().cueSlider->doubleValue(), 0.0);
        // The comparison is signed: 1.5 falls back to 1.0, while 0.75 and -1.5 stay as they were,
        // although -1.5 is also faster than normal.
        const float kept = speed > 1.0F ? 1.0F : speed;
        EXPECT_EQ(c().rate, kept);
        EXPECT_EQ(c().speedSlider->doubleValue(), double(kept));
        if (speed > 1.0F) {
            EXPECT_EQ(c().speedResetButton->text(), QStringLiteral("1.00"));
        }
        EXPECT_TRUE(QDir(desktop()).isEmpty());
    }
}

TEST_F(ExportTest, AFailedLoadOfAProtectedNameIsRefusedToo) {
    const QString broken = QString::fromStdString(dir_.file("broken.m4p"));
    {
        // The inner block closes the file, so its bytes are on disk before the load reads them.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a movie");
    }
    // Called directly because load() asserts that there is a movie, and here there must be none.
    // The alert still has to come, unlike with nothing loaded at all, so the refusal cannot depend
    // on a loaded movie.
    c().loadFile(broken, false);
    ASSERT_EQ(c().qtMovie, nullptr);
    bool shown = false;
    answerModal<QMessageBox>([&shown](QMessageBox* alert) {
        shown = true;
        alert->buttons().constFirst()->click();
    });
    pressExport();
    EXPECT_TRUE(shown);
}

TEST_F(ExportTest, WritesTheTrackAtThePracticeSpeed) {
    const std::string source = dir_.file("song.mp3");
    rz::test::makeTone(source, 440, 1.5);
    load(source);
    c().rate = 0.75F;
    const QString target = desktop() + QStringLiteral("/song.mov");
    answerSavePanel(target, QStringLiteral("song.mov"));
    pressExport();
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(c().qtMovie->preferredRate(), 0.75F);
    const std::string raw = dir_.file("decoded.raw");
    // Decoding to raw 32-bit floats at a fixed rate lets the sound be measured whatever codec the
    // export used.
    rz::test::ffmpeg({"-i", target.toStdString(), "-ac", "2", "-ar", "44100", "-f", "f32le", raw});
    const rz::test::StereoSound sound = rz::test::readDiskAudio(raw, 44100);
    // MP3 and AAC each add their priming and padding: some thousands of samples.
    EXPECT_NEAR(sound.seconds(), 1.5 / 0.75, 0.1);
    // Half a second around the centre, 11025 frames to either side, keeps clear of the silence the
    // codecs add at the ends.
    const std::vector<float> middle = sound.slice(0, sound.frames() / 2 - 11025, 22050);
    // Within one cent of 440 Hz the speed has changed without the pitch; simply playing the
    // samples slower would give 0.75 * 440 = 330 Hz.
    EXPECT_NEAR(rz::test::centsBetween(440, rz::test::frequencyHz(middle, 44100)), 0.0, 1.0);
    // Hidden entries are listed too, so a temporary file left beside the export would fail the
    // test.
    EXPECT_EQ(QDir(desktop()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("song.mov")});
}

TEST_F(ExportTest, ExportLoopWritesJustThePassageAtThePracticeSpeed) {
    // Four seconds of four pitches; the loop is the second second, at 500 Hz.
    std::vector<std::string> sox{"sox"};
    for (const int hz : {300, 500, 700, 900}) {
        sox.push_back(dir_.file(std::to_string(hz) + ".wav"));
        rz::test::makeTone(sox.back(), hz, 1.0);
    }
    sox.push_back(dir_.file("steps.wav"));
    // sox joins its inputs in the order given and writes to the last name, so steps.wav has to be
    // added after the four tones.
    ASSERT_EQ(rz::test::runTool(sox).exitCode, 0);
    load(dir_.file("steps.wav"));
    c().playList->selectRow(0);
    // Frames 44100 to 88200 are the stretch from 1 s to 2 s, exactly the 500 Hz tone.
    c().setPassage(44100, 2 * 44100);
    answerModal<QInputDialog>([](QInputDialog* dialog) {
        dialog->setTextValue(QStringLiteral("Middle"));
        dialog->accept();
    });
    c().saveLoop(nullptr);
    c().resetMarks(nullptr);  // the loop chosen in the list counts, not A and B
    ASSERT_EQ(c().loopList->count(), 1);
    c().loopList->setCurrentRow(0);
    c().rate = 0.5F;

    const QString target = desktop() + QStringLiteral("/steps - Middle.m4a");
    answerSavePanel(target, QStringLiteral("steps - Middle.m4a"));
    c().mainWindow->findChild<QAction*>(QStringLiteral("actionExportLoop"))->trigger();
    ASSERT_TRUE(QFile::exists(target));
    const std::string raw = dir_.file("decoded.raw");
    rz::test::ffmpeg({"-i", target.toStdString(), "-ac", "2", "-ar", "44100", "-f", "f32le", raw});
    const rz::test::StereoSound sound = rz::test::readDiskAudio(raw, 44100);
    // One second at half speed; AAC adds its priming and padding.
    EXPECT_NEAR(sound.seconds(), 2.0, 0.1);
    // Only the passage's pitch, from end to end, at the speed but not the pitch of 0.5x.
    for (size_t at = 4410; at + 8820 < sound.frames() - 4410; at += 8820) {
        // Windows of 0.2 s, with 0.1 s left out at both ends. For exactly 88200 frames they start
        // at 4410, 13230 and so on up to 66150, eight in all. A neighbouring tone (300 or 700 Hz)
        // or a pitch lowered with the speed (250 Hz) falls far outside the 10 Hz allowed.
        EXPECT_NEAR(rz::test::frequencyHz(sound.slice(0, at, 8820), 44100), 500.0, 10.0)
            << "at " << double(at) / 44100 << " s";
    }
}

TEST_F(ExportTest, ExportLoopProposesTheNameOfTheLoopRecalled) {
    const std::string source = dir_.file("song.wav");
    rz::test::makeTone(source, 440, 3.0);
    load(source);
    c().playList->selectRow(0);
    for (const auto& [from, name] :
         {std::pair{1, QStringLiteral("Verse")}, std::pair{2, QStringLiteral("Chorus")}}) {
        // Verse runs from 1 s to 2 s and Chorus from 2 s to 3 s, the end of the track.
        c().setPassage(int64_t(from) * 44100, int64_t(from + 1) * 44100);
        answerModal<QInputDialog>([name](QInputDialog* dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
        c().saveLoop(nullptr);
    }
    // Chorus was saved last, so a proposal of Verse shows that the recalled loop decides and not
    // the latest one.
    c().recallLoop(0);  // as its key or a double-click does; no row chosen in the list
    c().loopList->clearSelection();
    const QString target = desktop() + QStringLiteral("/verse.wav");
    answerSavePanel(target, QStringLiteral("song - Verse.m4a"));
    c().mainWindow->findChild<QAction*>(QStringLiteral("actionExportLoop"))->trigger();
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(ExportTest, AFailedWriteIsShownAndLeavesNothing) {
    const std::string source = dir_.file("lesson");
    // The name has no suffix for ffmpeg to go by, so the format is given; the proposal then has to
    // add .mov itself.
    rz::test::makeTone(source, 440, 0.5, 44100, 2, 0.5, {"-f", "wav"});
    load(source);
    // A folder that cannot be written: read-only for us, or sysfs, which not even root writes.
    QString folder = QString::fromStdString(dir_.file("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Permissions do not hold root back, and the folder then still counts as writable; that is
    // when /sys takes its place.
    if (QFileInfo(folder).isWritable()) {
        folder = QStringLiteral("/sys");
    }
    const QString target = folder + QStringLiteral("/lesson.mov");
    answerSavePanel(target, QStringLiteral("lesson.mov"));
    QString reason;
    // One press brings up two dialogs, the panel and then this alert, so both answers are set up
    // beforehand and in that order.
    answerModal<QMessageBox>([&reason](QMessageBox* alert) {
        EXPECT_EQ(alert->text(),
                  QStringLiteral("The movie \u201clesson.mov\u201d could not be written."));
        reason = alert->informativeText();
        alert->accept();
    });
    pressExport();
    EXPECT_TRUE(reason.contains(QStringLiteral("cannot be written to"))) << reason.toStdString();
    EXPECT_FALSE(QFile::exists(target));
    if (folder != QStringLiteral("/sys")) {
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
    // The path is built afresh because folder may name /sys by now, whose permissions must not be
    // touched.
    QFile::setPermissions(QString::fromStdString(dir_.file("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A write that fails at once shows its alert alone: no progress dialog comes up over it later,
// however long the alert stays, and its OK closes it.
TEST_F(ExportTest, AWriteThatFailsAtOnceLeavesNoProgressDialogBehind) {
    const std::string source = dir_.file("lesson.wav");
    rz::test::makeTone(source, 440, 0.5, 44100, 2, 0.5);
    load(source);
    // Two ways to fail before any sound is written: a parent folder that does not exist, and a
    // suffix that stands for no known format.
    const QString targets[] = {
        QString::fromStdString(dir_.file("no such folder/lesson.mov")),
        QString::fromStdString(dir_.file("lesson.nowriter")),
    };
    // Longer than the dialog's minimum duration, after which a live one would show itself.
    const int keepOpenMs = QProgressDialog().minimumDuration() + 1000;
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        answerSavePanel(target, QStringLiteral("lesson.mov"));
        bool closed = false;
        answerModal<QMessageBox>([&](QMessageBox* alert) {
            // The alert's own event loop keeps running while it is open, so the timer fires under
            // it. With the alert as its context, the timer is dropped should the alert go away
            // first.
            QTimer::singleShot(keepOpenMs, alert, [&closed, alert] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    EXPECT_FALSE(qobject_cast<QProgressDialog*>(window) && window->isVisible());
                }
                EXPECT_EQ(QApplication::activeModalWidget(), alert);
                alert->button(QMessageBox::Ok)->click();
                closed = true;
            });
        });
        pressExport();
        // Set only after the wait and the click, so it also proves that the alert stayed up the
        // whole time and that its OK was reached.
        EXPECT_TRUE(closed);
        EXPECT_FALSE(QFile::exists(target));
    }
}

// The save panel opens on the Desktop, made when it is missing; where it cannot be made, in
// the home folder.
TEST_F(ExportTest, TheSavePanelMakesAMissingDesktopOrOpensAtHome) {
    const std::string source = dir_.file("song.wav");
    rz::test::makeTone(source, 440, 0.5, 44100, 2, 0.5);
    load(source);
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        // The first pass removes the folder SetUp() made, the second the one the panel made in the
        // first. The blocked case has to come last because it leaves a file in the folder's place.
        ASSERT_TRUE(QDir(desktop()).removeRecursively());
        if (blocked) {
            writeFile(desktop(), "a file where the folder would go");
        }
        const QString expected = blocked ? home_.path() : desktop();
        QString opened;
        answerModal<QFileDialog>([&opened](QFileDialog* panel) {
            opened = QDir(panel->directory()).canonicalPath();
            // Rejecting the panel ends the export there, so only the folder it opened on is
            // tested.
            panel->reject();
        });
        pressExport();
        EXPECT_EQ(opened, QDir(expected).canonicalPath());
        // This also guards the comparison above: were the Desktop not made, its canonical path
        // would be empty and would match a panel that never opened.
        EXPECT_EQ(QFileInfo(desktop()).isDir(), !blocked);
    }
    QFile::remove(desktop());
}

}  // namespace
