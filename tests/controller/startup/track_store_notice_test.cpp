// The track database in the real window when its file cannot take a change: the line at the
// foot of the window that names what waits, the changes written by the store's own timer once
// another program's lock goes (a loop under a 25-second lock), the disk has room again or the
// file can be written again (its markers shown meanwhile), and quitting, which waits a bounded
// time for them and then says what could not be kept.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include "base/settings_keys.h"
#include "controller/startup/track_store_notice.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/small_disk.h"
#include "support/sqlite_lock.h"
#include "support/standard_error_capture.h"
#include "ui/float_slider.h"

namespace {

using rz::TrackStoreNotice;

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for a loaded machine
constexpr int kRate = 44100;

class TrackStoreNoticeTest : public rz::test::InterfaceTest {
protected:
    QString dbPath() const { return home_.supportFolder() + QStringLiteral("/Tracks.sqlite"); }
    std::string track() const { return media_.file("tone.wav"); }

    void loadTrack() {
        if (!QFile::exists(QString::fromStdString(track()))) {
            rz::test::makeTone(track(), 440, 3.0, kRate);
        }
        c().loadFile(QString::fromStdString(track()), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
    }
    QAction* action(const char* name) const {
        return c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
    }
    void saveLoopNamed(const QString& name) {
        c().qtMovie->setCurrentTime(rz::media::QTMakeTime(kRate / 2, kRate));
        action("actionSetA")->trigger();
        c().qtMovie->setCurrentTime(rz::media::QTMakeTime(2 * kRate, kRate));
        action("actionSetB")->trigger();
        rz::test::answerModal<QInputDialog>([name](QInputDialog* dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
        action("actionSaveLoop")->trigger();
    }
    // A marker at `seconds`: one marker a spot, so each new one goes somewhere else.
    void addMarkerAt(double seconds) {
        c().qtMovie->setCurrentTime(
            rz::media::QTMakeTime(static_cast<int64_t>(seconds * kRate), kRate));
        action("actionAddMarker")->trigger();
    }
    // The line that names what waits, when it shows.
    QLabel* pendingLine() const {
        auto* line =
            c().mainWindow->findChild<QLabel*>(QLatin1String(TrackStoreNotice::kPendingName));
        return line != nullptr && line->isVisible() ? line : nullptr;
    }
    // A column of a table of the file, read by another process.
    std::string inTheFile(const char* table, const char* column = "name") const {
        const auto read = rz::test::runTool({"sqlite3", dbPath().toStdString(),
                                             std::string("SELECT ") + column + " FROM " + table});
        EXPECT_EQ(read.exitCode, 0) << read.output;
        return read.output;
    }
    // A file of the store with the track known in it, so that a lock can be taken on it.
    void makeStoreFile() {
        loadTrack();
        action("actionAddMarker")->trigger();
        ASSERT_EQ(inTheFile("markers"), "Marker 1\n");
    }

    rz::test::TempDir media_;
};

TEST_F(TrackStoreNoticeTest, ALoopMadeUnderALongLockIsNamedThenWrittenWhenItGoesAndKeptAtQuit) {
    start();
    makeStoreFile();
    rz::test::SqliteLock lock(dbPath().toStdString());
    ASSERT_TRUE(lock.held());
    constexpr auto kHeld = std::chrono::seconds(25);
    const auto taken = std::chrono::steady_clock::now();
    std::thread letGo([&] {
        std::this_thread::sleep_until(taken + kHeld);
        lock.release();
    });
    saveLoopNamed(QStringLiteral("Verse"));
    ASSERT_EQ(c().namedLoops.size(), 1);
    QLabel* line = pendingLine();
    ASSERT_NE(line, nullptr) << "the window says what waits";
    EXPECT_TRUE(line->text().contains(QStringLiteral("the loop \u201cVerse\u201d")))
        << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QStringLiteral("locked"))) << line->text().toStdString();
    EXPECT_EQ(inTheFile("loops"), "");

    // Written by the store's own timer once the lock goes, with nothing asked of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pendingLine() == nullptr; }, kDeadlineMs));
    const auto waited = std::chrono::steady_clock::now() - taken;
    letGo.join();
    EXPECT_GE(waited, kHeld);
    std::printf("the loop was written %.1f s after the lock was taken (held %lld s)\n",
                std::chrono::duration<double>(waited).count(),
                static_cast<long long>(kHeld.count()));
    EXPECT_EQ(inTheFile("loops"), "Verse\n");

    c().applicationWillTerminate();
    stop();
    EXPECT_EQ(inTheFile("loops"), "Verse\n");
    start();
    loadTrack();
    ASSERT_EQ(c().namedLoops.size(), 1);
    EXPECT_EQ(c().namedLoops[0].name, QStringLiteral("Verse"));
}

TEST_F(TrackStoreNoticeTest, QuittingWaitsForALockAndThenSaysWhatCouldNotBeKept) {
    struct Case {
        const char* name;
        int heldIntoTheQuitMs;  // how long the lock outlasts the start of the quit
        bool kept;
    };
    for (const Case& q : {Case{"a lock that goes during the quit's wait", 1000, true},
                          Case{"a lock that outlasts it", 12000, false}}) {
        SCOPED_TRACE(q.name);
        QFile::remove(dbPath());
        start();
        c().prefs->setValue(rz::settings::kRememberTrackSettings, true);
        makeStoreFile();
        rz::test::SqliteLock lock(dbPath().toStdString());
        ASSERT_TRUE(lock.held());
        // A speed change and a marker, as the user makes them under the lock.
        c().speedSlider->setDoubleValue(0.75);
        c().speedUpdate(c().speedSlider);
        addMarkerAt(1.0);
        ASSERT_NE(pendingLine(), nullptr);
        EXPECT_TRUE(
            pendingLine()->text().contains(QStringLiteral("the marker \u201cMarker 2\u201d")))
            << pendingLine()->text().toStdString();
        rz::test::StandardErrorCapture log;
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(q.heldIntoTheQuitMs));
            lock.release();
        });
        c().applicationWillTerminate();
        const QString said = log.log();
        letGo.join();
        stop();
        EXPECT_EQ(inTheFile("markers"), q.kept ? "Marker 1\nMarker 2\n" : "Marker 1\n");
        EXPECT_EQ(inTheFile("track_settings", "speed"), q.kept ? "0.75\n" : "");
        EXPECT_EQ(
            said.contains(QStringLiteral(
                "could not be written to the track database (another program keeps it "
                "locked) and are lost: the marker \u201cMarker 2\u201d, a track's speed, pitch "
                "and place.")),
            !q.kept)
            << said.toStdString();
    }
}

TEST_F(TrackStoreNoticeTest, AFullDiskAtTheFirstMarkerIsToldAndTheMarkerWrittenOnceThereIsRoom) {
    rz::test::SmallDisk disk(home_.supportFolder());
    if (!disk.error().empty()) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << disk.error();
    }
    disk.fillLeaving(8 * 1024);
    start();
    loadTrack();
    action("actionAddMarker")->trigger();
    ASSERT_EQ(c().markers.size(), 1);
    QMessageBox* told = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            told = c().mainWindow->findChild<QMessageBox*>(
                QLatin1String(TrackStoreNotice::kOpenedName));
            return told != nullptr && told->isVisible();
        },
        kDeadlineMs));
    EXPECT_TRUE(told->text().contains(QStringLiteral("the disk that holds it is full")))
        << told->text().toStdString();
    told->close();
    ASSERT_NE(pendingLine(), nullptr);
    EXPECT_TRUE(pendingLine()->text().contains(QStringLiteral("the marker \u201cMarker 1\u201d")))
        << pendingLine()->text().toStdString();
    // Nothing half made in the folder meanwhile.
    EXPECT_EQ(QDir(home_.supportFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("filler")});

    disk.empty();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pendingLine() == nullptr; }, kDeadlineMs));
    EXPECT_EQ(inTheFile("markers"), "Marker 1\n");
    stop();
}

TEST_F(TrackStoreNoticeTest, AFileThatCannotBeWrittenShowsItsMarkersAndKeepsNewOnesWaiting) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making the file immutable needs root";
    }
    start();
    makeStoreFile();
    c().applicationWillTerminate();
    stop();
    const std::string file = dbPath().toStdString();
    const auto made = rz::test::runTool({"chattr", "+i", file});
    if (made.exitCode != 0) {
        GTEST_SKIP() << "the file cannot be made immutable here: " << made.output;
    }
    start();
    QMessageBox* told = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            told = c().mainWindow->findChild<QMessageBox*>(
                QLatin1String(TrackStoreNotice::kOpenedName));
            return told != nullptr && told->isVisible();
        },
        kDeadlineMs);
    loadTrack();
    EXPECT_EQ(c().markers.size(), 1) << "what the file holds is shown";
    addMarkerAt(1.0);
    const QLabel* line = pendingLine();
    const QString waiting = line != nullptr ? line->text() : QString();
    rz::test::runTool({"chattr", "-i", file});
    ASSERT_TRUE(shown);
    EXPECT_TRUE(told->text().contains(QStringLiteral("it cannot be written")))
        << told->text().toStdString();
    EXPECT_TRUE(waiting.contains(QStringLiteral("the marker \u201cMarker 2\u201d")))
        << waiting.toStdString();
    // Writable again: the store's timer writes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pendingLine() == nullptr; }, kDeadlineMs));
    EXPECT_EQ(inTheFile("markers"), "Marker 1\nMarker 2\n");
    EXPECT_TRUE(QDir(home_.supportFolder())
                    .entryList({QStringLiteral("Tracks.sqlite.set-aside-*")})
                    .isEmpty());
}

}  // namespace
