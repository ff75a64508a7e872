// The recording window's recorder through its real panel: the tone of SDL's disk driver
// recorded into the application-support folder and moved where the user chose, a take a crash
// left behind, a cancelled take, and a computer without a sound input.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "media/capture/capture_session.h"
#include "record/audio_record.h"
#include "record/record_fixture.h"

using rz::media::QTCaptureSession;

namespace {

using rz::test::RecordTest;

class RecordingWindow : public RecordTest {
protected:
    AudioRecord& r() const { return interface().audioRecord(); }
    QString support(const char* name) const {
        return home_.supportFolder() + QLatin1Char('/') + QLatin1String(name);
    }
    bool showsStop() const {
        return r().recordingStartStopButton->icon().cacheKey() == r().stopImage.cacheKey();
    }
    bool showsRecord() const {
        return r().recordingStartStopButton->icon().cacheKey() == r().recordImage.cacheKey();
    }
    // Records until the field shows `shown`, then presses the button again with the save panel
    // answered by `answer`. The wall time recorded.
    double recordUntil(const char* shown, const std::function<void()>& answer) {
        QElapsedTimer clock;
        r().recordingStartStopButton->click();
        clock.start();
        EXPECT_TRUE(r().recordingStatus);
        EXPECT_TRUE(showsStop());
        // A tick a second; the deadline leaves room for a loaded machine, and a late tick may
        // step past the awaited second, so any later time (same-width text) counts too.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return r().audioRecordingTime->text() >= QLatin1String(shown); }, 10000))
            << r().audioRecordingTime->text().toStdString();
        answer();
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        r().recordingStartStopButton->click();
        EXPECT_FALSE(r().recordingStatus);
        EXPECT_TRUE(showsRecord());
        // The field and the timer end with the stop itself.
        EXPECT_EQ(r().audioRecordingTime->text(), QStringLiteral("00:00:00"));
        EXPECT_EQ(r().audioRecordTimer, nullptr);
        return seconds;
    }
};

TEST_F(RecordingWindow, RecordsIntoAMissingSupportFolderAndMovesTheTakeWhereTheUserChose) {
    useToneInput();
    ASSERT_TRUE(QDir().mkpath(home("Music")));
    start();
    ASSERT_TRUE(QDir(home_.supportFolder()).removeRecursively());  // no play list saved yet
    EXPECT_FALSE(r().recordImage.isNull());
    EXPECT_FALSE(r().stopImage.isNull());
    menuItem("actionRecordingWindow")->trigger();
    EXPECT_TRUE(r().recordingWindow->isVisible());
    ASSERT_NE(r().captureSession, nullptr);
    EXPECT_TRUE(r().captureSession->isRunning());
    const QTCaptureSession* first = r().captureSession.get();
    menuItem("actionRecordingWindow")->trigger();  // running already: nothing is built
    EXPECT_EQ(r().captureSession.get(), first);

    QString proposed;
    const double seconds = recordUntil("00:00:02", [&] {
        EXPECT_EQ(r().recordingPath, support("Rehearza.mov"));
        EXPECT_TRUE(QFileInfo::exists(support("Rehearza.mov")));
        saveIn(home("Music"), QStringLiteral("take.mov"), &proposed);
    });
    EXPECT_EQ(proposed, home("Music/Rehearza.mov"));
    EXPECT_TRUE(r().recordingWindow->isVisible());
    EXPECT_FALSE(r().captureSession->isRunning());
    EXPECT_FALSE(QFileInfo::exists(support("Rehearza.mov")));
    const std::vector<float> sound = decodeLeft(home("Music/take.mov"));
    // Measured by the wall clock around the clicks; the disk driver keeps its pace within a
    // few tens of milliseconds, the encoder adds a packet of priming, and the shared machine
    // delays the clicks a little: 0.4 s either way.
    EXPECT_NEAR(static_cast<double>(sound.size()) / kRate, seconds, 0.4);
    constexpr size_t kEdge = 4096;  // past the encoder's ramp at either end
    ASSERT_GT(sound.size(), 2 * kEdge);
    EXPECT_NEAR(rz::test::frequencyHz(
                    std::vector<float>(sound.begin() + kEdge, sound.end() - kEdge), kRate),
                kToneHz, 1.0);

    // The stopped chain is replaced the next time the panel is shown.
    menuItem("actionRecordingWindow")->trigger();
    EXPECT_NE(r().captureSession.get(), first);
    EXPECT_TRUE(r().captureSession->isRunning());
}

TEST_F(RecordingWindow, KeepsATakeACrashLeftAndDeletesACancelledOne) {
    useToneInput();
    start();
    ASSERT_TRUE(QDir().mkpath(home_.supportFolder()));
    writeFile(support("Rehearza.mov"), "a take cut short");
    menuItem("actionRecordingWindow")->trigger();
    recordUntil("00:00:01", [&] {
        EXPECT_EQ(r().recordingPath, support("Rehearza 2.mov"));
        cancelSave();
    });
    EXPECT_FALSE(r().recordingWindow->isVisible());
    EXPECT_FALSE(QFileInfo::exists(support("Rehearza 2.mov")));
    EXPECT_EQ(readFile(support("Rehearza.mov")), "a take cut short");
}

// The folder the take waits in moved during it: the take is whole where it went, the user is
// told so, and no save panel offers to move or delete a file that is elsewhere.
TEST_F(RecordingWindow, ATakeWhoseFolderWasMovedIsFoundWhereItWent) {
    useToneInput();
    start();
    menuItem("actionRecordingWindow")->trigger();
    const QString moved = home("Moved support");
    QString told;
    recordUntil("00:00:01", [&] {
        ASSERT_TRUE(QDir().rename(home_.supportFolder(), moved));
        rz::test::answerModal<QMessageBox>([&](QMessageBox* alert) {
            told = alert->text();
            alert->accept();
        });
    });
    const QString at = moved + QStringLiteral("/Rehearza.mov");
    EXPECT_EQ(told, QStringLiteral("The recording is at \u201c%1\u201d.").arg(at));
    EXPECT_EQ(r().recordingPath, at);
    EXPECT_GT(decodeLeft(at).size(), static_cast<size_t>(kRate / 2));
}

TEST_F(RecordingWindow, WithoutASoundInputItSaysSoAndTriesAgain) {
    useNoInput();
    start();
    testing::internal::CaptureStderr();
    menuItem("actionRecordingWindow")->trigger();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("setupAudioRecordSession: Unable to open audio device.\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(r().recordingWindow->isVisible());

    // The stop image goes up though nothing records; the next press tries again.
    for (int press = 0; press < 2; ++press) {
        r().recordingStartStopButton->click();
        ASSERT_EQ(notices().size(), 1);
        EXPECT_EQ(notices()[0]->text(), QStringLiteral("No sound input was found."));
        notices()[0]->close();
        EXPECT_TRUE(showsStop());
        EXPECT_FALSE(r().recordingStatus);
        EXPECT_EQ(r().audioRecordTimer, nullptr);
    }
    // A failed chain never runs, so the next showing builds it again.
    testing::internal::CaptureStderr();
    menuItem("actionRecordingWindow")->trigger();
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("setupAudioRecordSession: Unable to open audio device.\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(QFileInfo::exists(support("Rehearza.mov")));
}

}  // namespace
