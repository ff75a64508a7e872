// The controller's recorder through its real window: the known tone of SDL's disk driver
// recorded to the desktop and moved where the user chose, every road of the save panel, and a
// computer without a sound input.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "media/capture/capture_session.h"
#include "record/record_fixture.h"
#include "ui/images.h"

using rz::media::QTCaptureSession;

namespace {

using rz::test::RecordTest;

class Recorder : public RecordTest {
protected:
    QString desktop(const char* name) const {
        return home_.path() + QStringLiteral("/Desktop/") + QLatin1String(name);
    }
    // Records until the window shows `shown`, then stops through the button, the save panel
    // answered by `answer` (set up here, before the panel comes). The wall time recorded.
    double recordUntil(const char* shown, const std::function<void()>& answer) {
        QElapsedTimer clock;
        c().audioRecordButton->click();
        clock.start();
        EXPECT_TRUE(c().isRecording);
        // A tick a second; the deadline leaves room for a loaded machine, and a late tick may
        // step past the awaited second, so any later time (same-width text) counts too.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return c().audioRecordingTime->text() >= QLatin1String(shown); }, 10000))
            << c().audioRecordingTime->text().toStdString();
        answer();
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        c().audioRecordButton->click();
        return seconds;
    }
};

TEST_F(Recorder, RecordsTheInputAndKeepsItWhereTheUserChose) {
    useToneInput();
    ASSERT_TRUE(QDir().mkpath(home("Music")));
    start();
    ASSERT_FALSE(QFileInfo::exists(home("Desktop")));  // a first run on a fresh account
    EXPECT_FALSE(c().audioRecordingWindow->isVisible());
    menuItem("actionRecorder")->trigger();
    EXPECT_TRUE(c().audioRecordingWindow->isVisible());
    ASSERT_NE(c().captureSession, nullptr);
    EXPECT_TRUE(c().captureSession->isRunning());  // live from the first opening
    EXPECT_TRUE(c().audioRecordButton->isEnabled());

    QString proposed;
    const double seconds = recordUntil("00:00:02", [&] {
        EXPECT_EQ(rz::imageNameOf(c().audioRecordButton),
                  QStringLiteral("db_stop_recording_off.png"));
        EXPECT_EQ(rz::imageNameOf(c().audioRecordStatus), QStringLiteral("db_rec_ind_on.png"));
        EXPECT_EQ(c().audioRecordPath, desktop("Rehearza.mov"));
        EXPECT_TRUE(QFileInfo::exists(desktop("Rehearza.mov")));  // the missing Desktop was made
        saveIn(home("Music"), QStringLiteral("take.mov"), &proposed);
    });
    EXPECT_EQ(proposed, desktop("Rehearza.mov"));
    EXPECT_FALSE(c().isRecording);
    EXPECT_EQ(rz::imageNameOf(c().audioRecordButton), QStringLiteral("db_start_recording_off.png"));
    EXPECT_EQ(rz::imageNameOf(c().audioRecordStatus), QStringLiteral("db_rec_ind_off.png"));
    EXPECT_FALSE(c().captureSession->isRunning());
    EXPECT_TRUE(c().audioRecordingWindow->isVisible());
    EXPECT_EQ(c().audioRecordPath, home("Music/take.mov"));
    EXPECT_FALSE(QFileInfo::exists(desktop("Rehearza.mov")));

    const std::vector<float> sound = decodeLeft(home("Music/take.mov"));
    // Measured by the wall clock around the clicks; the disk driver keeps its pace within a
    // few tens of milliseconds, the encoder adds a packet of priming, and the shared machine
    // delays the clicks a little: 0.4 s either way.
    EXPECT_NEAR(static_cast<double>(sound.size()) / kRate, seconds, 0.4);
    // The tone throughout, past the encoder's ramp at either end.
    constexpr size_t kEdge = 4096;
    ASSERT_GT(sound.size(), 2 * kEdge);
    const std::vector<float> inside(sound.begin() + kEdge, sound.end() - kEdge);
    EXPECT_NEAR(rz::test::frequencyHz(inside, kRate), kToneHz, 1.0);
    // A 0.5 peak sine is -9.03 dB; AAC keeps a pure tone's level within a fraction of a dB.
    EXPECT_NEAR(rz::test::rmsDb(inside), -9.03, 0.5);

    // The time shown stays until the first tick after the stop, which resets it and ends the
    // timer.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return c().audioRecordingTime->text() == QLatin1String("00:00:00"); }, 5000));
    EXPECT_EQ(c().audioRecordTimer, nullptr);
}

TEST_F(Recorder, AKeptRecordingIsNeverTakenByTheNextOne) {
    useToneInput();
    start();
    menuItem("actionRecorder")->trigger();
    // Kept where it was recorded: nothing moves.
    QString proposed;
    recordUntil("00:00:01", [&] { acceptProposed(&proposed); });
    EXPECT_EQ(proposed, desktop("Rehearza.mov"));
    EXPECT_EQ(c().audioRecordPath, desktop("Rehearza.mov"));
    const QByteArray first = bytesOf(desktop("Rehearza.mov"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(c().audioRecordingWindow->isVisible());

    // The next one goes to a free name and offers it; saved over the kept one, it is refused
    // with a warning and stays where it was recorded.
    QString warning;
    const double seconds = recordUntil("00:00:01", [&] {
        EXPECT_EQ(c().audioRecordPath, desktop("Rehearza 2.mov"));
        saveIn(home("Desktop"), QStringLiteral("Rehearza.mov"), &proposed);
        // The warning comes once the panel is gone.
        rz::test::answerModal<QMessageBox>([&](QMessageBox* alert) {
            warning = alert->text() + QLatin1Char('|') + alert->informativeText();
            alert->accept();
        });
    });
    EXPECT_EQ(proposed, desktop("Rehearza 2.mov"));
    EXPECT_EQ(warning, QStringLiteral("The recording stays at \u201c%1\u201d.|A file named "
                                      "\u201cRehearza.mov\u201d exists already.")
                           .arg(desktop("Rehearza 2.mov")));
    EXPECT_EQ(c().audioRecordPath, desktop("Rehearza 2.mov"));
    EXPECT_EQ(bytesOf(desktop("Rehearza.mov")), first);
    // All of it, as long as it was recorded (the tolerance as in the first test).
    EXPECT_NEAR(static_cast<double>(decodeLeft(desktop("Rehearza 2.mov")).size()) / kRate, seconds,
                0.4);

    // Cancelled: that recording goes, the window hides, the kept ones stay.
    recordUntil("00:00:01", [&] {
        EXPECT_EQ(c().audioRecordPath, desktop("Rehearza 3.mov"));
        cancelSave();
    });
    EXPECT_FALSE(QFileInfo::exists(desktop("Rehearza 3.mov")));
    EXPECT_FALSE(c().audioRecordingWindow->isVisible());
    EXPECT_EQ(bytesOf(desktop("Rehearza.mov")), first);
    EXPECT_TRUE(QFileInfo::exists(desktop("Rehearza 2.mov")));
}

// The Desktop moved (renamed) during a take: the file went with it, whole. The user is told
// where it is, and no save panel offers to move, or to throw away, a file that is elsewhere.
TEST_F(Recorder, ATakeWhoseFolderWasMovedIsFoundWhereItWent) {
    useToneInput();
    start();
    menuItem("actionRecorder")->trigger();
    const QString moved = home("Old Desktop");
    QString told;
    const double seconds = recordUntil("00:00:02", [&] {
        ASSERT_TRUE(QDir().rename(home("Desktop"), moved));
        rz::test::answerModal<QMessageBox>([&](QMessageBox* alert) {
            told = alert->text() + QLatin1Char('|') + alert->informativeText();
            alert->accept();
        });
    });
    const QString at = moved + QStringLiteral("/Rehearza.mov");
    EXPECT_EQ(told, QStringLiteral("The recording is at \u201c%1\u201d.|Its folder was moved "
                                   "while it was being recorded, so it was kept there, whole, "
                                   "and not moved again.")
                        .arg(at));
    EXPECT_FALSE(c().isRecording);
    EXPECT_EQ(c().audioRecordPath, at);
    EXPECT_EQ(rz::imageNameOf(c().audioRecordStatus), QStringLiteral("db_rec_ind_off.png"));
    // All of it, as long as it was recorded (the tolerance as in the first test).
    EXPECT_NEAR(static_cast<double>(decodeLeft(at).size()) / kRate, seconds, 0.4);
}

TEST_F(Recorder, ClosingAsksForARecordingInProgressFirst) {
    useToneInput();
    start();
    menuItem("actionRecorder")->trigger();
    c().audioRecordButton->click();
    ASSERT_TRUE(c().isRecording);
    acceptProposed();
    c().audioRecordingRecordButton->click();  // "Done"
    EXPECT_FALSE(c().isRecording);
    EXPECT_FALSE(c().audioRecordingWindow->isVisible());
    EXPECT_TRUE(QFileInfo::exists(desktop("Rehearza.mov")));

    // Opening again brings the window back with the same chain; closing it only hides it.
    const QTCaptureSession* session = c().captureSession.get();
    menuItem("recorderToolbarItem")->trigger();
    EXPECT_TRUE(c().audioRecordingWindow->isVisible());
    EXPECT_EQ(c().captureSession.get(), session);
    c().audioRecordingRecordButton->click();
    EXPECT_FALSE(c().audioRecordingWindow->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Recorder, ADesktopThatCannotBeMadeIsReportedAndNothingRecords) {
    useToneInput();
    writeFile(home("Desktop"), "a file where the folder should be");
    start();
    menuItem("actionRecorder")->trigger();
    QString warning;
    rz::test::answerModal<QMessageBox>([&](QMessageBox* alert) {
        warning = alert->text() + QLatin1Char('|') + alert->informativeText();
        alert->accept();
    });
    c().audioRecordButton->click();
    EXPECT_EQ(warning, QStringLiteral("The recording could not start.|The folder \u201c%1\u201d "
                                      "could not be made.")
                           .arg(home("Desktop")));
    EXPECT_FALSE(c().isRecording);
    EXPECT_EQ(c().audioRecordTimer, nullptr);
    EXPECT_NE(rz::imageNameOf(c().audioRecordStatus), QStringLiteral("db_rec_ind_on.png"));
    EXPECT_EQ(readFile(home("Desktop")), "a file where the folder should be");
}

TEST_F(Recorder, WithoutASoundInputItSaysSoOnceAndTheWindowStaysUsable) {
    useNoInput();
    start();
    testing::internal::CaptureStderr();
    menuItem("actionRecorder")->trigger();
    menuItem("actionRecorder")->trigger();  // the broken chain is not built again
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("audioRecordOpen: Unable to open audio device.\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("audioRecordOpen:"), log.rfind("audioRecordOpen:")) << log;
    EXPECT_NE(c().captureSession, nullptr);
    EXPECT_EQ(c().audioDevice, nullptr);
    EXPECT_EQ(c().captureMovieFileOutput, nullptr);

    EXPECT_TRUE(c().audioRecordingWindow->isVisible());
    ASSERT_TRUE(c().audioRecordButton->isEnabled());
    c().audioRecordButton->click();  // nothing to record from: nothing changes but a notice
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices()[0]->text(), QStringLiteral("No sound input was found."));
    notices()[0]->close();
    EXPECT_FALSE(c().isRecording);
    EXPECT_EQ(c().audioRecordTimer, nullptr);
    EXPECT_NE(rz::imageNameOf(c().audioRecordStatus), QStringLiteral("db_rec_ind_on.png"));
    EXPECT_FALSE(QFileInfo::exists(desktop("Rehearza.mov")));
    c().audioRecordingRecordButton->click();
    EXPECT_FALSE(c().audioRecordingWindow->isVisible());
}

}  // namespace
