// A play-list save killed at random moments: the list file is always the old list or the new
// one, exactly, and what a killed save leaves behind is never taken for the list.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <QDir>
#include <QProcess>

#include "faults/big_play_lists.h"
#include "playlist/play_list_file.h"
#include "support/media_fixtures.h"

namespace {

const QString kSaver = QStringLiteral(REHEARZA_BINARY_DIR "/tests/faults/play_list_saver");
constexpr int kKills = 100;
constexpr int kDeadlineMs = 30000;  // for the saver's start and end on a loaded machine

bool sameList(const QList<PlayListEntry>& a, const QList<PlayListEntry>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const PlayListEntry& x = a[i];
        const PlayListEntry& y = b[i];
        if (x.track != y.track || x.artist != y.artist || x.album != y.album ||
            x.displayName != y.displayName || x.duration != y.duration ||
            x.timescale != y.timescale || x.bass != y.bass || x.treble != y.treble ||
            x.markA != y.markA || x.markB != y.markB) {
            return false;
        }
    }
    return true;
}

// The next line the saver prints, without its line end; empty when it printed none in time.
QByteArray nextLine(QProcess& saver) {
    while (!saver.canReadLine()) {
        if (!saver.waitForReadyRead(kDeadlineMs)) {
            return {};
        }
    }
    return saver.readLine().trimmed();
}

TEST(InterruptedSave, AKilledSaveLeavesTheOldOrTheNewListNeverADamagedOne) {
    rz::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const QString path = folder + QStringLiteral("/Rehearza.xml");
    const QList<PlayListEntry> oldList = rz::test::bigPlayList(1);
    const QList<PlayListEntry> newList = rz::test::bigPlayList(2);
    QString error;
    ASSERT_TRUE(rz::writePlayListFile(path, oldList, &error)) << error.toStdString();

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int oldSeen = 0;
    int newSeen = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(kSaver, {folder});
        ASSERT_EQ(nextLine(saver), "ready");
        // The moment: none, one or two saves done, then anywhere in the next one, which the
        // saver's own last save measured (so the moments spread over a save however loaded
        // the machine is).
        const int savesFirst = std::uniform_int_distribution<int>(0, 2)(random);
        long long saveMicros = 20000;  // a guess for the first save; the range is all it sets
        for (int done = 0; done < savesFirst; ++done) {
            const QByteArray line = nextLine(saver);
            ASSERT_TRUE(line.startsWith("saved ")) << line.toStdString();
            saveMicros = line.mid(6).toLongLong();
        }
        const auto moment = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, saveMicros * 11 / 10)(random));
        std::this_thread::sleep_for(moment);
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(kDeadlineMs));

        const rz::PlayListFileContents read = rz::readPlayListFile(path);
        ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
        const bool isOld = sameList(read.entries, oldList);
        const bool isNew = sameList(read.entries, newList);
        ASSERT_TRUE(isOld || isNew) << read.entries.size() << " entries, neither list";
        oldSeen += isOld;
        newSeen += isNew;
    }
    // Both lists were there in turn: saves were completed between the kills.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);

    // A save killed before renaming its temporary over the list leaves that file behind: under
    // a name of its own, which the reader never opens.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(names.contains(QStringLiteral("Rehearza.xml")));
    for (const QString& name : names) {
        EXPECT_TRUE(name == QStringLiteral("Rehearza.xml") ||
                    name.startsWith(QStringLiteral("Rehearza.xml.saving-")))
            << name.toStdString();
    }

    // Once such leftovers are old enough that no running save can own them, the next ordinary
    // save removes every one.
    for (const QString& name : names) {
        rz::test::makeOlder((folder + QLatin1Char('/') + name).toStdString(), 2 * 60);
    }
    ASSERT_TRUE(rz::writePlayListFile(path, oldList, &error)) << error.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Rehearza.xml")});
    EXPECT_TRUE(sameList(rz::readPlayListFile(path).entries, oldList));
}

}  // namespace
