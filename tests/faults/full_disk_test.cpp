// Writes that meet a full disk: an export, a recording and a play-list save on a small file
// system of the test's own, filled to its last few kilobytes. Each says why it failed, keeps
// the earlier file as it was and leaves nothing partial behind.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include "media/capture/capture_movie_file_output.h"
#include "playlist/play_list_file.h"
#include "record/audio_record.h"
#include "record/record_fixture.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/images.h"

namespace {

using rz::test::answerModal;

constexpr const char* kFillerName = "filler";

// A 256 KiB memory file system mounted over a folder for the life of the object.
class SmallDisk {
public:
    explicit SmallDisk(QString folder) : folder_(std::move(folder)) {
        QDir().mkpath(folder_);
        if (::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=256k") != 0) {
            mountError_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mountError_.empty()) {
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted; else why not (only root may mount).
    const std::string& mountError() const { return mountError_; }
    const QString& folder() const { return folder_; }

    // Fills the disk with a file of its own until `bytesLeft` (whole pages) are free.
    void fillLeaving(off_t bytesLeft) {
        const QByteArray path =
            QFile::encodeName(folder_ + QLatin1Char('/') + QLatin1String(kFillerName));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::vector<char> block(4096, 'x');
        off_t size = 0;
        for (ssize_t written = 0; (written = ::write(fd, block.data(), block.size())) > 0;) {
            size += written;
        }
        ASSERT_EQ(errno, ENOSPC);
        ASSERT_EQ(::ftruncate(fd, size - bytesLeft), 0);
        ::close(fd);
        struct statvfs disk {};
        ASSERT_EQ(::statvfs(QFile::encodeName(folder_).constData(), &disk), 0);
        ASSERT_EQ(static_cast<off_t>(disk.f_bavail * disk.f_frsize), bytesLeft);
    }

    // What the folder holds besides the filler, hidden files included.
    QStringList names() const {
        QStringList found = QDir(folder_).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        found.removeOne(QLatin1String(kFillerName));
        return found;
    }

private:
    QString folder_;
    std::string mountError_;
};

// Room for a header or two, not for a movie's worth of sound or a whole list.
constexpr off_t kBytesLeft = 4096;

#define MOUNT_OR_SKIP(disk)                                                             \
    if (!(disk).mountError().empty()) {                                                 \
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << (disk).mountError() \
                     << "); the full-disk tests need root";                             \
    }

class FullDisk : public rz::test::RecordTest {
protected:
    // Clicks `button`; a dialog that comes up meanwhile fails the test and is closed.
    static void pressWithoutDialog(QAbstractButton* button) {
        QTimer::singleShot(0, qApp, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a dialog came up: " << modal->metaObject()->className();
                modal->close();
            }
        });
        button->click();
    }

    rz::test::TempDir scratch_;
};

TEST_F(FullDisk, AnExportSaysThereIsNoRoomAndKeepsTheEarlierMovie) {
    SmallDisk disk(QString::fromStdString(scratch_.file("disk")));
    MOUNT_OR_SKIP(disk);
    const QString target = disk.folder() + QStringLiteral("/lesson.mov");
    const QByteArray earlier = "the movie of an earlier export";
    writeFile(target, earlier);
    disk.fillLeaving(kBytesLeft);

    start();
    const std::string source = scratch_.file("lesson.wav");
    rz::test::makeTone(source, 440, 2.0);
    c().loadFile(QString::fromStdString(source), true);
    ASSERT_NE(c().qtMovie, nullptr);
    // The user picks the earlier movie's name and agrees to replace it; then comes the alert.
    QString text;
    QString reason;
    answerModal<QFileDialog>([&](QFileDialog* panel) {
        panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
        answerModal<QMessageBox>([&](QMessageBox* replace) {
            replace->button(QMessageBox::Yes)->click();
            answerModal<QMessageBox>([&](QMessageBox* alert) {
                text = alert->text();
                reason = alert->informativeText();
                alert->accept();
            });
        });
        QMetaObject::invokeMethod(panel, "accept");
    });
    c().exportMovie(nullptr);

    EXPECT_EQ(text, QStringLiteral("The movie \u201clesson.mov\u201d could not be written."));
    EXPECT_EQ(reason, QStringLiteral("There is not enough room on the disk for the movie."));
    EXPECT_EQ(readFile(target), earlier);
    EXPECT_EQ(disk.names(), QStringList{QStringLiteral("lesson.mov")});
}

TEST_F(FullDisk, APlayListSaveIsLoggedAndKeepsTheEarlierList) {
    SmallDisk disk(home_.supportFolder());
    MOUNT_OR_SKIP(disk);
    const QString list = listFile();
    PlayListEntry entry;
    entry.track = QString::fromStdString(scratch_.file("a take.wav"));
    entry.displayName = QStringLiteral("a take");
    QString error;
    ASSERT_TRUE(rz::writePlayListFile(list, QList<PlayListEntry>(8, entry), &error));
    const QByteArray earlier = readFile(list);
    disk.fillLeaving(kBytesLeft);

    start();
    ASSERT_EQ(c().trackArray.size(), 8);
    // A list longer than the room left: the stored one and as many again.
    const std::string tone = scratch_.file("tone.wav");
    rz::test::makeTone(tone, 440, 0.2);
    for (int i = 0; i < 8; ++i) {
        c().loadFile(QString::fromStdString(tone), true);
    }
    ASSERT_EQ(c().trackArray.size(), 16);
    testing::internal::CaptureStderr();
    c().savePlayList();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find("savePlayList: " + list.toStdString() +
                       " could not be written (No space left on device)"),
              std::string::npos)
        << log;
    EXPECT_EQ(readFile(list), earlier);
    EXPECT_EQ(disk.names(), QStringList{QStringLiteral("Rehearza.xml")});
}

// The recording tool, with SDL's disk driver reading a tone as its sound input. Recordings
// take free names, so the take before is "Rehearza.mov" and this one "Rehearza 2.mov".
TEST_F(FullDisk, ARecordingStopsSaysWhyAndLeavesNoEmptyTakeBesideTheEarlierOne) {
    SmallDisk disk(QString::fromStdString(scratch_.file("Desktop")));
    MOUNT_OR_SKIP(disk);
    const QString earlierTake = disk.folder() + QStringLiteral("/Rehearza.mov");
    const QByteArray earlier = "an earlier take";
    writeFile(earlierTake, earlier);
    disk.fillLeaving(kBytesLeft);

    const std::string input = scratch_.file("input.f32");
    rz::test::makeTone(input, 440, 20, 48000, 2, 0.5, {"-f", "f32le"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    environment.insert(QStringLiteral("SDL_DISKAUDIOFILEIN"), QString::fromStdString(input));
    environment.remove(QStringLiteral("SDL_DISKAUDIODELAY"));  // the driver keeps real time
    QProcess recorder;
    recorder.setProcessEnvironment(environment);
    recorder.setProcessChannelMode(QProcess::MergedChannels);
    const QString take = disk.folder() + QStringLiteral("/Rehearza 2.mov");
    recorder.start(QStringLiteral(REHEARZA_BINARY_DIR "/tools/rehearza-record"),
                   {take, QStringLiteral("--seconds"), QStringLiteral("20")});
    // The first second of sound does not fit: it stops long before the twenty seconds.
    constexpr int kDeadlineMs = 15000;
    ASSERT_TRUE(recorder.waitForFinished(kDeadlineMs)) << "it went on recording";
    const std::string said = recorder.readAll().toStdString();

    EXPECT_EQ(recorder.exitCode(), 1) << said;
    EXPECT_NE(said.find("failed: No space left on device. (not a second was complete; no file "
                        "was kept)"),
              std::string::npos)
        << said;
    EXPECT_EQ(readFile(earlierTake), earlier);
    EXPECT_EQ(disk.names(), QStringList{QStringLiteral("Rehearza.mov")});
}

// Both recorders through their real windows. The disk fills while they record: each ends the
// recording by itself at its next tick, as its button would, so the light and the clock do not
// go on over a recording that is no longer kept.
enum class Recorder { kController, kWindow };

struct RecorderCase {
    const char* name;
    Recorder recorder;
    const char* folder;     // where it records, under the home folder
    const char* logPrefix;  // of the lines its stop logs
};

const RecorderCase kRecorders[] = {
    {"TheRecorder", Recorder::kController, "Desktop", "audioStopRecord: "},
    {"TheRecordingWindow", Recorder::kWindow, ".local/share/Rehearza", "stopAudioRecording: "},
};

void PrintTo(const RecorderCase& recorder, std::ostream* out) {
    *out << recorder.name;
}

class FullDiskRecording : public FullDisk, public testing::WithParamInterface<RecorderCase> {
protected:
    // Generous: the disk driver keeps real time, and a loaded machine may be slow to tick.
    static constexpr int kDeadlineMs = 30000;

    bool isController() const { return GetParam().recorder == Recorder::kController; }
    AudioRecord& window() const { return interface().audioRecord(); }
    QString folder() const { return home(GetParam().folder); }

    void openAndRecord() {
        useToneInput();
        start();
        menuItem(isController() ? "actionRecorder" : "actionRecordingWindow")->trigger();
        button()->click();
        ASSERT_TRUE(recording());
    }
    QAbstractButton* button() const {
        return isController() ? c().audioRecordButton : window().recordingStartStopButton;
    }
    bool recording() const { return isController() ? c().isRecording : window().recordingStatus; }
    QString recordingPath() const {
        return isController() ? c().audioRecordPath : window().recordingPath;
    }

    // Waits for the recording to end by itself, and gives what was logged meanwhile.
    std::string waitForTheEnd() {
        testing::internal::CaptureStderr();
        const bool ended = QTest::qWaitFor([&] { return !recording(); }, kDeadlineMs);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended) << "it went on recording after the disk filled up";
        return log;
    }

    void expectTheStopLogged(const std::string& log, const QString& take) const {
        EXPECT_NE(log.find(GetParam().logPrefix + ("Writing \"" + take.toStdString()) +
                           "\" failed: No space left on device."),
                  std::string::npos)
            << log;
    }

    void expectIdle() const {
        EXPECT_FALSE(recording());
        if (isController()) {
            EXPECT_EQ(rz::imageNameOf(c().audioRecordButton),
                      QStringLiteral("db_start_recording_off.png"));
            EXPECT_EQ(rz::imageNameOf(c().audioRecordStatus), QStringLiteral("db_rec_ind_off.png"));
            EXPECT_EQ(c().audioRecordingTime->text(), QStringLiteral("00:00:00"));
            EXPECT_EQ(c().audioRecordTimer, nullptr);
        } else {
            EXPECT_EQ(window().recordingStartStopButton->icon().cacheKey(),
                      window().recordImage.cacheKey());
            EXPECT_EQ(window().audioRecordingTime->text(), QStringLiteral("00:00:00"));
            EXPECT_EQ(window().audioRecordTimer, nullptr);
        }
    }
};

// Not one whole second fits: there is nothing to offer for saving, and the take before stays.
TEST_P(FullDiskRecording, EndsByItselfAndLeavesNoEmptyTakeBesideTheEarlierOne) {
    SmallDisk disk(folder());
    MOUNT_OR_SKIP(disk);
    const QString earlierTake = folder() + QStringLiteral("/Rehearza.mov");
    const QByteArray earlier = "an earlier take";
    writeFile(earlierTake, earlier);
    disk.fillLeaving(kBytesLeft);
    openAndRecord();
    const QString take = folder() + QStringLiteral("/Rehearza 2.mov");
    EXPECT_EQ(recordingPath(), take);

    // No dialog comes up: a save panel would offer an empty take.
    QTimer noDialog;
    QObject::connect(&noDialog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog came up: " << modal->metaObject()->className();
            modal->close();
        }
    });
    noDialog.start(10);
    const std::string log = waitForTheEnd();

    expectTheStopLogged(log, take);
    expectIdle();
    EXPECT_EQ(readFile(earlierTake), earlier);
    EXPECT_EQ(disk.names(), QStringList{QStringLiteral("Rehearza.mov")});
}

// A few whole seconds fit: the save panel comes up by itself and the take is kept up to its
// last whole second, a movie that plays to its end.
TEST_P(FullDiskRecording, EndsByItselfAndKeepsTheWholeSecondsWhereTheUserSaves) {
    SmallDisk disk(folder());
    MOUNT_OR_SKIP(disk);
    // A header and a second or two of sound, far less than the minute of tone at the input.
    constexpr off_t kRoomForSeconds = 48 * 1024;
    disk.fillLeaving(kRoomForSeconds);
    ASSERT_TRUE(QDir().mkpath(home("Music")));
    openAndRecord();
    const QString take = folder() + QStringLiteral("/Rehearza.mov");
    EXPECT_EQ(recordingPath(), take);

    QString kept;
    rz::test::answerModal<QFileDialog>(
        [&](QFileDialog* panel) {
            kept = panel->selectedFiles().value(0);
            QMetaObject::invokeMethod(panel, "accept");
        },
        std::chrono::milliseconds(kDeadlineMs));
    const std::string log = waitForTheEnd();

    expectTheStopLogged(log, take);
    expectIdle();
    EXPECT_EQ(kept, isController() ? take : home("Music/Rehearza.mov"));
    EXPECT_EQ(recordingPath(), kept);
    EXPECT_EQ(disk.names(),
              isController() ? QStringList{QStringLiteral("Rehearza.mov")} : QStringList{});
    // Whole fragments of a second each (1024-frame packets make one 1.003 s).
    const rz::test::ToolResult probe =
        rz::test::runTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                           "default=noprint_wrappers=1:nokey=1", kept.toStdString()});
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    const double seconds = std::atof(probe.output.c_str());
    EXPECT_GE(seconds, 0.95);
    EXPECT_NEAR(seconds, std::round(seconds), 0.05);
    const std::vector<float> sound = decodeLeft(kept);
    constexpr size_t kEdge = 4096;  // clear of the encoder's ramps at either end
    ASSERT_GT(sound.size(), 2 * kEdge);
    const std::vector<float> inner(sound.begin() + kEdge, sound.end() - kEdge);
    EXPECT_NEAR(rz::test::frequencyHz(inner, kRate), kToneHz, 1.0);
}

INSTANTIATE_TEST_SUITE_P(BothRecorders, FullDiskRecording, testing::ValuesIn(kRecorders),
                         [](const testing::TestParamInfo<RecorderCase>& param) {
                             return param.param.name;
                         });

}  // namespace
