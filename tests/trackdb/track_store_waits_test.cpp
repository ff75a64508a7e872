// The per-track database when its file cannot take a change: another process holding its lock
// (at the open and between changes), a full disk (when the file is first made and later), a file
// that can be read but not written. Nothing is set aside for any of them, what is in the file is
// shown, and the changes made meanwhile are written in order once the file takes them. Only a
// file that is not a database, or of a schema number that is none, is set aside.

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "support/media_fixtures.h"
#include "support/small_disk.h"
#include "support/sqlite_lock.h"
#include "trackdb/track_store.h"

namespace {

using rz::TrackStore;

const QString kFingerprint = QStringLiteral("100-abc");

// Each test has its own folder, while the application object made below is shared by all of them.
class TrackStoreWaits : public testing::Test {
protected:
    // The store's retry timer wants an application object.
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so one that exists already is used as it
        // is. Otherwise a static one is made, which outlives this function and the tests after it.
        if (QCoreApplication::instance() == nullptr) {
            // QCoreApplication keeps references to argc and argv, so both must live as long as it
            // does; locals that are not static would be gone after this function.
            static int argc = 1;
            static char name[] = "track_store_waits_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
    QString folder() const { return QString::fromStdString(dir_.path()); }
    QString dbPath() const { return folder() + QStringLiteral("/Tracks.sqlite"); }
    // Hidden files are listed as well and the result is sorted by name, so a leftover journal or
    // an empty database would show up in a comparison with an exact list.
    QStringList filesBeside() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList setAside() const {
        return QDir(folder()).entryList({QStringLiteral("Tracks.sqlite.set-aside-*")});
    }
    // A file with one track and its loop "Old", written and closed.
    int64_t makeFileWithALoop() const {
        auto store = TrackStore::open(dbPath()).store;
        const int64_t track = store->trackFor(kFingerprint, QStringLiteral("/a.mp3")).value();
        EXPECT_TRUE(store->addLoop(track, {0, QStringLiteral("Old"), 1, 2, 600}));
        return track;
    }
    // The loops' names in the user's order and the markers' names, as a plain connection of its
    // own reads them from the file.
    QStringList inTheFile(const char* table, const QString& path = {}) const {
        QStringList names;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(path.isEmpty() ? dbPath() : path);
            if (db.open()) {
                QSqlQuery q(db);
                // Loops are sorted by position and whatever else is asked for by "at", so the
                // table must be "loops" or "markers". For "loops" the text becomes: SELECT name
                // FROM loops ORDER BY track, position, id. With several tracks, the names of the
                // lowest track id come first.
                q.exec(QStringLiteral("SELECT name FROM %1 ORDER BY track, %2, id")
                           .arg(QLatin1String(table),
                                QLatin1String(table == std::string("loops") ? "position" : "at")));
                while (q.next()) {
                    names.append(q.value(0).toString());
                }
            }
        }
        // Done after the block, when db and its query are gone, so that the name "peek" is free
        // for the next call.
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return names;
    }
    static QStringList names(const QList<rz::SavedLoop>& loops) {
        QStringList result;
        for (const auto& loop : loops) {
            result.append(loop.name);
        }
        return result;
    }
    static QStringList names(const QList<rz::SavedMarker>& markers) {
        QStringList result;
        for (const auto& marker : markers) {
            result.append(marker.name);
        }
        return result;
    }
    // Takes the logged wording of each waiting change and keeps their order, so a test can compare
    // the whole queue at once.
    static QStringList said(const QList<rz::Reason>& pending) {
        QStringList result;
        for (const auto& change : pending) {
            result.append(change.logged);
        }
        return result;
    }

    rz::test::TempDir dir_;
};

// Changes made while the file cannot take them: given ids, shown by the reads as made, named as
// waiting, and written in order (the rename after the add it renames) once it can.
void makeChangesThatWait(TrackStore& store, int64_t track) {
    const auto verse = store.addLoop(track, {0, QStringLiteral("Verse"), 10, 20, 600});
    ASSERT_TRUE(verse);
    // Ids below zero mark what is not in the file yet. The rename and the new order below use them
    // like any other id, so the store has to match them to the real ids when it writes.
    EXPECT_LT(*verse, 0) << "an id of its own until written";
    EXPECT_TRUE(store.renameLoop(*verse, QStringLiteral("Verse 1")));
    const auto chorus = store.addLoop(track, {0, QStringLiteral("Chorus"), 30, 40, 600});
    ASSERT_TRUE(chorus);
    // "Old" is first only until the next line changes the order, so its id is taken now. The order
    // then mixes two waiting ids with one from the file.
    const int64_t old = store.loops(track)[0].id;
    EXPECT_TRUE(store.orderLoops(track, {*chorus, *verse, old}));
    EXPECT_TRUE(store.addMarker(track, {0, QStringLiteral("Solo"), 500, 600}));
    EXPECT_TRUE(store.keepSettings(track, {0.5F, 100.0F, 0.0F, 0.5F, 0, 600, {}}));
    // A second keep for the same track takes the place of the one still waiting. The queue names
    // the settings once, and a speed of 0.75 is read back, not 0.5.
    EXPECT_TRUE(store.keepSettings(track, {0.75F, 100.0F, 0.0F, 0.5F, 0, 600, {}}));
}

TEST_F(TrackStoreWaits, ALockAtTheOpenIsWaitedOutOrReadThroughNeverSetAside) {
    struct Case {
        const char* name;
        int heldMs;  // from just before the open; past the open's wait the file is read as it is
    };
    // The two times lie on either side of the open's wait. After 1500 ms the lock goes while the
    // open is still waiting; at 8000 ms the open has given up and gone on without it.
    for (const Case& c : {Case{"a lock of a second and a half", 1500},
                          Case{"a lock that outlasts the open's wait", 8000}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath());
        const int64_t track = makeFileWithALoop();
        rz::test::SqliteLock lock(dbPath().toStdString());
        ASSERT_TRUE(lock.held());
        // The open blocks this thread, so the lock has to be let go from another one. It is taken
        // before the thread starts, so the open is sure to meet it.
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs));
            lock.release();
        });
        auto opened = TrackStore::open(dbPath());
        // 5000 ms stands for the longest the open waits. For 1500 this is false and for 8000 true,
        // and the checks below turn on it.
        const bool stillHeld = c.heldMs > 5000;
        EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.logged.toStdString();
        // A lock that outlasts the wait goes into the separate logged text, while the notice stays
        // empty in both cases.
        EXPECT_EQ(opened.logged.logged.contains(QStringLiteral("locked")), stillHeld)
            << opened.logged.logged.toStdString();
        EXPECT_EQ(names(opened.store->loops(track)), QStringList{QStringLiteral("Old")});
        EXPECT_TRUE(setAside().isEmpty());
        // Added before the join, so in the longer case the lock is still there and the loop gets a
        // waiting id below zero. In the shorter case it is written at once under a real id.
        const auto added = opened.store->addLoop(track, {0, QStringLiteral("New"), 3, 4, 600});
        ASSERT_TRUE(added);
        EXPECT_EQ(*added < 0, stillHeld);
        letGo.join();
        // In the shorter case nothing waits and this is true at once. In the longer case it writes
        // the loop, now that the lock has gone.
        EXPECT_TRUE(opened.store->writePending(5000));
        EXPECT_EQ(inTheFile("loops"), (QStringList{QStringLiteral("Old"), QStringLiteral("New")}));
    }
}

TEST_F(TrackStoreWaits, ChangesUnderALockWaitAndAreWrittenInOrderWhenItGoes) {
    const int64_t track = makeFileWithALoop();
    auto store = TrackStore::open(dbPath()).store;
    int told = 0;
    // Counts how often the store says that its queue changed; the test needs it both when changes
    // start to wait and when they are written.
    QObject::connect(store.get(), &TrackStore::pendingChanged, [&] { ++told; });
    rz::test::SqliteLock lock(dbPath().toStdString());
    ASSERT_TRUE(lock.held());
    // A track new to the file waits too, and its loop with it.
    const auto other = store->trackFor(QStringLiteral("200-def"), QStringLiteral("/b.mp3"));
    ASSERT_TRUE(other);
    EXPECT_LT(*other, 0);
    // A track that is still waiting is found under the same id, so asking again does not make a
    // second one.
    EXPECT_EQ(store->knownTrack(QStringLiteral("200-def"), QStringLiteral("/b.mp3")), other);
    EXPECT_TRUE(store->addLoop(*other, {0, QStringLiteral("Intro"), 1, 2, 600}));
    makeChangesThatWait(*store, track);
    // The new order is Chorus, Verse 1, Old, so index 2 is the loop that is already in the file.
    // Its removal has to wait like the additions.
    ASSERT_EQ(store->loops(track)[2].name, QStringLiteral("Old"));
    EXPECT_TRUE(store->deleteLoop(store->loops(track)[2].id));

    EXPECT_FALSE(store->isKept());
    EXPECT_GT(told, 0);
    EXPECT_TRUE(store->waitingReason().logged.contains(QStringLiteral("locked")));
    // The queue stands in the order the changes were made. The new track has no entry of its own,
    // the two keeps share one, and "Verse" is listed under its first name with the rename as a
    // separate entry.
    EXPECT_EQ(said(store->pending()),
              (QStringList{QStringLiteral("the loop \u201cIntro\u201d"),
                           QStringLiteral("the loop \u201cVerse\u201d"),
                           QStringLiteral("a loop's new name \u201cVerse 1\u201d"),
                           QStringLiteral("the loop \u201cChorus\u201d"),
                           QStringLiteral("the new order of the loops"),
                           QStringLiteral("the marker \u201cSolo\u201d"),
                           QStringLiteral("a track's speed, pitch and place"),
                           QStringLiteral("a loop's removal")}));
    // Read back as made, while the file still holds none of it.
    EXPECT_EQ(names(store->loops(track)),
              (QStringList{QStringLiteral("Chorus"), QStringLiteral("Verse 1")}));
    EXPECT_EQ(names(store->markers(track)), QStringList{QStringLiteral("Solo")});
    EXPECT_EQ(store->settings(track)->speed, 0.75F);
    // The removal has not reached the file either: "Old" is gone from the store's reading but
    // still stands here.
    EXPECT_EQ(inTheFile("loops"), QStringList{QStringLiteral("Old")});
    EXPECT_FALSE(store->writePending(200)) << "the lock is still held";

    lock.release();
    // Noted first, so the check below counts only the signals sent by the write itself.
    const int before = told;
    EXPECT_TRUE(store->writePending(200));
    EXPECT_GT(told, before);
    EXPECT_TRUE(store->pending().isEmpty());
    EXPECT_TRUE(store->isKept());
    // The older track comes first with its loops in the new order, then the track that was added
    // under the lock. "Old" is gone because its removal was written last.
    EXPECT_EQ(inTheFile("loops"), (QStringList{QStringLiteral("Chorus"), QStringLiteral("Verse 1"),
                                               QStringLiteral("Intro")}));
    EXPECT_EQ(inTheFile("markers"), QStringList{QStringLiteral("Solo")});
    store.reset();
    auto again = TrackStore::open(dbPath()).store;
    // The id below zero served only while the track waited, so the reopened store is asked by
    // fingerprint for the real one.
    const auto known = again->knownTrack(QStringLiteral("200-def"), QStringLiteral("/b.mp3"));
    ASSERT_TRUE(known);
    EXPECT_EQ(names(again->loops(*known)), QStringList{QStringLiteral("Intro")});
    EXPECT_EQ(again->settings(track)->speed, 0.75F);
}

TEST_F(TrackStoreWaits, TheTimerWritesWhatWaitsWhileChangesKeepComing) {
    const int64_t track = makeFileWithALoop();
    auto store = TrackStore::open(dbPath()).store;
    {
        rz::test::SqliteLock lock(dbPath().toStdString());
        ASSERT_TRUE(lock.held());
        // An id below zero proves that the loop is waiting. The lock ends with this block, and
        // from then on nothing stands in the way of a write.
        ASSERT_LT(store->addLoop(track, {0, QStringLiteral("Waits"), 1, 2, 600}).value(), 0);
    }
    // Markers dropped one after another once the lock went, every few tenths of a second, each
    // queued behind the loop. Nothing but the store's own timer writes them.
    constexpr int kDeadlineMs = 30000;
    constexpr int kStepMs = 300;
    QElapsedTimer clock;
    clock.start();
    int dropped = 0;
    // Each round adds a marker before the queue is looked at again. A timer started afresh by
    // every change could be put off for as long as they kept coming, and this loop would then run
    // into the limit.
    while (!store->pending().isEmpty() && clock.elapsed() < kDeadlineMs) {
        ++dropped;
        store->addMarker(track, {0, QStringLiteral("M%1").arg(dropped), dropped, 600});
        QElapsedTimer step;
        step.start();
        while (step.elapsed() < kStepMs) {
            // No event loop runs in the test, so the store's timer can fire only in here. The call
            // returns as soon as no events are left, hence the loop around it that fills the 300
            // ms.
            QCoreApplication::processEvents(QEventLoop::AllEvents, kStepMs);
        }
    }
    EXPECT_TRUE(store->pending().isEmpty());
    EXPECT_EQ(inTheFile("loops"), (QStringList{QStringLiteral("Old"), QStringLiteral("Waits")}));
    // Each marker must be there once: none lost while the queue was being written, and none
    // written twice.
    EXPECT_EQ(inTheFile("markers").size(), dropped);
}

TEST_F(TrackStoreWaits, AFullDiskIsCalledSoLeavesNothingHalfMadeAndTheChangesWait) {
    struct Case {
        const char* name;
        bool madeBefore;  // the file was made before the disk filled
    };
    for (const Case& c :
         {Case{"when the file is first made", false}, Case{"after the file was made", true}}) {
        SCOPED_TRACE(c.name);
        // Declared before the store, and so destroyed after it. Each round has a disk of its own.
        rz::test::SmallDisk disk(folder());
        if (!disk.error().empty()) {
            GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << disk.error();
        }
        std::optional<int64_t> track;
        std::unique_ptr<TrackStore> store;
        if (c.madeBefore) {
            track = makeFileWithALoop();
            store = TrackStore::open(dbPath()).store;
            // The store is already open when the last free space goes, so here it is a change that
            // meets the full disk and not the open.
            disk.fillLeaving(0);
        } else {
            // 8 KB leaves room to create a file but not to finish the database, which is how
            // something half made could be left behind.
            disk.fillLeaving(8 * 1024);
            auto opened = TrackStore::open(dbPath());
            EXPECT_TRUE(opened.notice.logged.contains(QStringLiteral("full (")))
                << opened.notice.logged.toStdString();
            EXPECT_TRUE(opened.notice.logged.contains(QStringLiteral("KB free, it needs at least")))
                << opened.notice.logged.toStdString();
            EXPECT_FALSE(opened.notice.logged.contains(QStringLiteral("damaged")));
            // Nothing of the store: no empty file, nothing set aside.
            EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("filler")});
            // The store outlives the result of the open, which ends with this branch, and so is
            // moved out. It works without a file: even the track is handed out.
            store = std::move(opened.store);
            track = store->trackFor(kFingerprint, QStringLiteral("/a.mp3"));
        }
        ASSERT_TRUE(track);
        const auto added = store->addLoop(*track, {0, QStringLiteral("Late"), 5, 6, 600});
        ASSERT_TRUE(added);
        EXPECT_LT(*added, 0);
        EXPECT_TRUE(store->waitingReason().logged.contains(QStringLiteral("full")))
            << store->waitingReason().logged.toStdString();
        EXPECT_FALSE(store->writePending(100));
        EXPECT_TRUE(setAside().isEmpty());

        disk.empty();
        // With space again the same store writes what waited. When there was no file, this also
        // has to create the database before the loop can go in.
        EXPECT_TRUE(store->writePending(100)) << store->lastError().toStdString();
        const QStringList expected =
            c.madeBefore ? QStringList{QStringLiteral("Old"), QStringLiteral("Late")}
                         : QStringList{QStringLiteral("Late")};
        EXPECT_EQ(inTheFile("loops"), expected);
        // Closed while the disk is still there, because an open file would keep the mount busy.
        store.reset();
    }
}

TEST_F(TrackStoreWaits, AFileThatCannotBeWrittenIsReadAndItsChangesWait) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a file immutable and mounting read-only need root";
    }
    struct Case {
        const char* name;
        std::vector<std::string> protect;  // made read-only by this, undone by `unprotect`
        std::vector<std::string> unprotect;
    };
    // The same file has two paths in the mount case: this one stays writable, while the one
    // through the view does not.
    const std::string file = dbPath().toStdString();
    const std::string view = dir_.file("read-only");
    // The mount takes two steps because a bind mount takes on the read-only option only when it is
    // mounted again. The commands for undoing each case stand beside it.
    const std::vector<Case> cases = {
        {"an immutable file", {"chattr", "+i", file}, {"chattr", "-i", file}},
        {"a read-only mount",
         {"sh", "-c",
          "mount --bind '" + dir_.path() + "' '" + view + "' && mount -o remount,bind,ro '" + view +
              "'"},
         {"umount", view}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath());
        // Made before the protection goes on, since the store could not write the file afterwards.
        const int64_t track = makeFileWithALoop();
        QDir().mkpath(QString::fromStdString(view));
        const auto made = rz::test::runTool(c.protect);
        if (made.exitCode != 0) {
            GTEST_SKIP() << "cannot be made read-only here: " << made.output;
        }
        // The first word of the command tells the cases apart: "sh" is the mount, which has to be
        // opened through the view, and "chattr" works on the file itself.
        const bool mounted = c.protect[0] == "sh";
        const QString path =
            mounted ? QString::fromStdString(view) + QStringLiteral("/Tracks.sqlite") : dbPath();
        auto opened = TrackStore::open(path);
        EXPECT_TRUE(opened.notice.logged.contains(QStringLiteral("cannot be written")))
            << opened.notice.logged.toStdString();
        EXPECT_EQ(names(opened.store->loops(track)), QStringList{QStringLiteral("Old")});
        const auto added = opened.store->addLoop(track, {0, QStringLiteral("New"), 3, 4, 600});
        ASSERT_TRUE(added);
        EXPECT_LT(*added, 0);
        // The reads join what is in the file with what waits, so the new loop shows after the old
        // one although it was not written.
        EXPECT_EQ(names(opened.store->loops(track)),
                  (QStringList{QStringLiteral("Old"), QStringLiteral("New")}));
        EXPECT_FALSE(opened.store->writePending(100));
        if (mounted) {
            // Read-only through this path for good: what waits is named, and the file is as it
            // was.
            EXPECT_EQ(said(opened.store->pending()),
                      QStringList{QStringLiteral("the loop \u201cNew\u201d")});
            // The store goes before the unmount, which would fail while the file was open through
            // the view. The waiting loop goes with it, so the file shows just "Old".
            opened.store.reset();
            rz::test::runTool(c.unprotect);
            EXPECT_EQ(inTheFile("loops"), QStringList{QStringLiteral("Old")});
        } else {
            rz::test::runTool(c.unprotect);
            // The store that was opened on the protected file writes as soon as the protection is
            // off; it need not be opened again.
            EXPECT_TRUE(opened.store->writePending(100)) << opened.store->lastError().toStdString();
            EXPECT_EQ(inTheFile("loops"),
                      (QStringList{QStringLiteral("Old"), QStringLiteral("New")}));
        }
        EXPECT_TRUE(setAside().isEmpty());
    }
}

TEST_F(TrackStoreWaits, OnlyAFileThatIsNoDatabaseOrOfNoSchemaIsSetAsideAndTheNoticeSaysWhere) {
    struct Case {
        const char* name;
        QStringList statements;  // empty: bytes that are no database
        const char* said;
    };
    const std::vector<Case> cases = {
        {"not a database", {}, "it is damaged"},
        {"a negative schema number",
         {QStringLiteral("PRAGMA user_version = -5")},
         "it is damaged (schema -5)"},
        {"a newer schema", {QStringLiteral("PRAGMA user_version = 99")}, "a newer version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the files set aside in the round before as well, so that finding exactly one
        // below speaks for this case alone.
        for (const QString& name : filesBeside()) {
            QFile::remove(folder() + QLatin1Char('/') + name);
        }
        if (c.statements.isEmpty()) {
            QFile f(dbPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("no database at all ").repeated(300));
        } else {
            // A good file of the store, in which only the schema number is then changed, so
            // nothing else can be the reason for setting it aside. SQLite keeps that number as a
            // signed 32-bit value, so -5 can be stored.
            makeFileWithALoop();
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(dbPath());
            ASSERT_TRUE(db.open());
            for (const QString& statement : c.statements) {
                ASSERT_TRUE(QSqlQuery(db).exec(statement));
            }
            db.close();
        }
        // Stands after the branch because db must be gone by then. For the case without statements
        // no such connection exists, and Qt then does nothing.
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        auto opened = TrackStore::open(dbPath());
        EXPECT_TRUE(opened.notice.logged.contains(QLatin1String(c.said)))
            << opened.notice.logged.toStdString();
        // The word "newer" may appear only for the file with schema 99. In the other two cases the
        // notice must speak of damage and not blame a later version.
        EXPECT_FALSE(opened.notice.logged.contains(QStringLiteral("newer")) &&
                     std::string(c.said) != "a newer version");
        const QStringList aside = setAside();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(opened.notice.logged.contains(folder() + QLatin1Char('/') + aside[0]))
            << "the notice gives the whole path: " << opened.notice.logged.toStdString();
        // A new file has taken the place of the one set aside, and the store is writing to it with
        // nothing left waiting.
        EXPECT_TRUE(opened.store->isKept());
    }
}

}  // namespace
