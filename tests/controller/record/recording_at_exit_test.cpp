// A recording in progress when the program ends, for either recorder on either road out
// (closing the main window, quitting): the program finishes it, so that the file holds the
// sound up to the end instead of up to its last whole second, and keeps it where the save
// panel would have proposed. Each case records in a child process that really ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "record/audio_record.h"
#include "record/record_fixture.h"

namespace {

using rz::test::RecordTest;

enum class Road { kCloseMainWindow, kQuit };

struct Case {
    const char* name;
    bool recordingWindow;  // the recording window's recorder, else the controller's
    Road road;
    const char* kept;  // where the recording is afterwards, under the home folder
};

void PrintTo(const Case& test, std::ostream* out) {
    *out << test.name;
}

const Case kCases[] = {
    {"RecorderClosingTheMainWindow", false, Road::kCloseMainWindow, "Desktop/Rehearza.mov"},
    {"RecorderQuitting", false, Road::kQuit, "Desktop/Rehearza.mov"},
    {"RecordingWindowClosingTheMainWindow", true, Road::kCloseMainWindow, "Music/Rehearza.mov"},
    {"RecordingWindowQuitting", true, Road::kQuit, "Music/Rehearza.mov"},
};

// Well into a second of sound: a file cut back to its last whole second would lack 0.7 s.
constexpr qint64 kRecordMs = 2700;
// How the child ends: 0 when closing the main window ends it at once (the program's own
// status), kReturnedFromTheLoop when quitting returns from the event loop, and the others when
// it went wrong before the road was taken.
constexpr int kReturnedFromTheLoop = 42;
constexpr int kDidNotRecord = 3;
constexpr int kTimedOut = 4;
constexpr int kStillRunning = 5;

class RecordingAtExit : public RecordTest, public testing::WithParamInterface<Case> {
protected:
    // In the child: records for kRecordMs, notes the wall time recorded in `secondsFile`, and
    // takes the road out.
    void recordThenLeave(const Case& test, const std::string& secondsFile) const {
        AudioRecord& r = interface().audioRecord();
        menuItem(test.recordingWindow ? "actionRecordingWindow" : "actionRecorder")->trigger();
        QElapsedTimer clock;
        (test.recordingWindow ? r.recordingStartStopButton : c().audioRecordButton)->click();
        clock.start();
        if (!(test.recordingWindow ? r.recordingStatus : c().isRecording)) {
            std::_Exit(kDidNotRecord);
        }
        // The window's events go on meanwhile, as in a real recording; the deadline is for a
        // loaded machine.
        if (!QTest::qWaitFor([&] { return clock.elapsed() >= kRecordMs; }, kRecordMs + 60000)) {
            std::_Exit(kTimedOut);
        }
        const QByteArray seconds = QByteArray::number(static_cast<double>(clock.elapsed()) / 1000);
        writeFile(QString::fromStdString(secondsFile), seconds);
        if (test.road == Road::kCloseMainWindow) {
            c().mainWindow->close();
            std::_Exit(kStillRunning);
        }
        QTimer::singleShot(0, menuItem("actionQuit"), &QAction::trigger);
        QApplication::exec();
        // Nothing of the teardown runs: what the file holds is the quitting road's doing. (The
        // forked child has none of its parent's threads either, which exit handlers may join.)
        std::_Exit(kReturnedFromTheLoop);
    }

    static double probedSeconds(const QString& movie) {
        const rz::test::ToolResult probe =
            rz::test::runTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                               "default=noprint_wrappers=1:nokey=1", movie.toStdString()});
        EXPECT_EQ(probe.exitCode, 0) << probe.output;
        return std::atof(probe.output.c_str());
    }
};

TEST_P(RecordingAtExit, TheRecordingInProgressIsFinishedAndKept) {
    const Case& test = GetParam();
    useToneInput();
    ASSERT_TRUE(QDir().mkpath(home("Music")));
    start();
    const std::string secondsFile = media_.file("seconds");
    testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(recordThenLeave(test, secondsFile),
                testing::ExitedWithCode(test.road == Road::kQuit ? kReturnedFromTheLoop : 0), "");

    const double seconds = readFile(QString::fromStdString(secondsFile)).toDouble();
    ASSERT_GE(seconds, kRecordMs / 1000.0);
    const QString kept = home(test.kept);
    ASSERT_TRUE(QFileInfo::exists(kept));
    // Measured by the wall clock from the click to the road out; the disk driver keeps its
    // pace within a few tens of milliseconds and the encoder adds a packet of priming: 0.3 s
    // either way, well under the 0.7 s that a file cut back to its last whole second lacks.
    EXPECT_NEAR(probedSeconds(kept), seconds, 0.3);
    // Playable to its end: the tone goes on into the last half second, clear of the encoder's
    // ramp at the very end.
    const std::vector<float> sound = decodeLeft(kept);
    constexpr size_t kEdge = 4096;
    constexpr size_t kHalfSecond = kRate / 2;
    ASSERT_GT(sound.size(), kHalfSecond + kEdge);
    const std::vector<float> end(sound.end() - kHalfSecond - kEdge, sound.end() - kEdge);
    EXPECT_NEAR(rz::test::frequencyHz(end, kRate), kToneHz, 1.0);
    // Nothing is left in the folder where it waited for the panel's answer.
    EXPECT_FALSE(QFileInfo::exists(home_.supportFolder() + QStringLiteral("/Rehearza.mov")));
}

INSTANTIATE_TEST_SUITE_P(BothRecordersBothRoads, RecordingAtExit, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

}  // namespace
