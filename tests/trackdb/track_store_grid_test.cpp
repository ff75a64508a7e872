// The beat grids in the track database: the tracker's and the user's kept apart across a
// reopen and a new analysis, a file of the schema before them brought up with its loops kept,
// a grid that waits out another program's lock, and a grid changed by hand into nonsense.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "support/media_fixtures.h"
#include "support/sqlite_lock.h"
#include "trackdb/track_store.h"

namespace {

using rz::SavedBeatGrid;
using rz::TrackStore;

// The tests save two fixed grids through a store and compare what it gives back, with the flag
// false for the tracker's grid and true for the user's. The grids differ in their beats and in
// their last two values, so one returned in the other's place fails the comparison. A store is
// closed, by its scope or by reset(), before the file is opened again, so the later reads depend
// on what reached the disk. Two tests also use run() to prepare or alter the file with plain SQL
// while no store has it open.
const SavedBeatGrid kAnalysed{{0.5, 1.0, 1.5, 2.0, 2.5}, 120.0, 4, 1};
const SavedBeatGrid kCorrected{{0.25, 0.75, 1.25}, 120.0, 3, 0};

// GoogleTest makes a new fixture object for each test, so each starts with a fresh folder and no
// database, while the application object is shared by them all.
class TrackStoreGrid : public testing::Test {
protected:
    // The store's retry timer wants an application object.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            // QCoreApplication keeps references to argc and argv, so they are static and live as
            // long as it does.
            static int argc = 1;
            static char name[] = "track_store_grid_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
    QString dbPath() const { return QString::fromStdString(dir_.file("Tracks.sqlite")); }
    // Takes a list because the SQLite driver executes one statement per call; they run in the
    // order given.
    void run(const QStringList& statements) const {
        {
            // The connection and its query live in an inner block because both must be gone before
            // removeDatabase, which otherwise warns that the connection is still in use.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(dbPath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements) {
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    rz::test::TempDir dir_;
};

TEST_F(TrackStoreGrid, TheUsersCorrectionOutlivesANewAnalysisAndAReopen) {
    int64_t track = 0;
    {
        auto store = TrackStore::open(dbPath()).store;
        track = store->trackFor(QStringLiteral("1-a"), QStringLiteral("/a.mp3")).value();
        EXPECT_FALSE(store->beatGrid(track, false));
        EXPECT_TRUE(store->lastError().isEmpty()) << "nothing kept is no error";
        ASSERT_TRUE(store->keepBeatGrid(track, false, kCorrected));
        // Both flags hold the same grid at this point, so if the next save ignored its flag, the
        // user's grid would read back as kAnalysed.
        ASSERT_TRUE(store->keepBeatGrid(track, true, kCorrected));
        // The track analysed again: only the tracker's grid is replaced.
        ASSERT_TRUE(store->keepBeatGrid(track, false, kAnalysed));
        // A sound with no beat is kept as such, so that it is not analysed again.
        const int64_t silent =
            store->trackFor(QStringLiteral("2-b"), QStringLiteral("/b.mp3")).value();
        ASSERT_TRUE(store->keepBeatGrid(silent, false, SavedBeatGrid{}));
    }
    auto store = TrackStore::open(dbPath()).store;
    EXPECT_EQ(store->beatGrid(track, false), kAnalysed);
    EXPECT_EQ(store->beatGrid(track, true), kCorrected);
    const auto silent = store->knownTrack(QStringLiteral("2-b"), QStringLiteral("/b.mp3"));
    ASSERT_TRUE(silent);
    // A grid without beats must come back as a grid, unlike the false result that a track with
    // nothing saved gave above.
    EXPECT_EQ(store->beatGrid(*silent, false), SavedBeatGrid{});
}

TEST_F(TrackStoreGrid, AFileOfTheSchemaBeforeIsBroughtUpWithItsLoops) {
    // These tables have no beat_grids, and user_version marks the file as schema 2, so the store
    // has to add the missing table on opening. The loop belongs to track 1, the id used by the
    // checks below.
    run({QStringLiteral("CREATE TABLE tracks (id INTEGER PRIMARY KEY, fingerprint TEXT NOT NULL"
                        " UNIQUE, path TEXT NOT NULL)"),
         QStringLiteral("CREATE TABLE loops (id INTEGER PRIMARY KEY, track INTEGER NOT NULL"
                        " REFERENCES tracks(id) ON DELETE CASCADE, name TEXT NOT NULL,"
                        " a INTEGER NOT NULL, b INTEGER NOT NULL, timescale INTEGER NOT NULL,"
                        " position INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE markers (id INTEGER PRIMARY KEY, track INTEGER NOT NULL,"
                        " name TEXT NOT NULL, at INTEGER NOT NULL, timescale INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE track_settings (track INTEGER PRIMARY KEY, speed REAL NOT"
                        " NULL, pitch REAL NOT NULL, balance REAL NOT NULL, gain REAL NOT NULL,"
                        " position INTEGER NOT NULL, timescale INTEGER NOT NULL)"),
         QStringLiteral("INSERT INTO tracks VALUES (1, '1-a', '/a.mp3')"),
         QStringLiteral("INSERT INTO loops VALUES (1, 1, 'Verse', 10, 20, 600, 0)"),
         QStringLiteral("PRAGMA user_version = 2")});
    auto opened = TrackStore::open(dbPath());
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.logged.toStdString();
    ASSERT_EQ(opened.store->loops(1).size(), 1);
    EXPECT_TRUE(opened.store->keepBeatGrid(1, false, kAnalysed));
    EXPECT_EQ(opened.store->beatGrid(1, false), kAnalysed);
}

TEST_F(TrackStoreGrid, AGridWaitsOutALockAndIsReadBackMeanwhile) {
    auto store = TrackStore::open(dbPath()).store;
    // The track is recorded before the lock is taken, so that only the grids have to wait.
    const int64_t track = store->trackFor(QStringLiteral("1-a"), QStringLiteral("/a.mp3")).value();
    rz::test::SqliteLock lock(dbPath().toStdString());
    ASSERT_TRUE(lock.held());
    // Saving succeeds although the file is locked: the store holds the grid in memory until it can
    // be written.
    ASSERT_TRUE(store->keepBeatGrid(track, false, kCorrected));
    ASSERT_TRUE(store->keepBeatGrid(track, false, kAnalysed));  // replaces the one waiting
    ASSERT_TRUE(store->keepBeatGrid(track, true, kCorrected));
    EXPECT_FALSE(store->isKept());
    // Only the user's own grid is named among what waits.
    ASSERT_EQ(store->pending().size(), 1);
    EXPECT_EQ(store->pending()[0].logged, QStringLiteral("a track's beats and bars"));
    // The read answers with the newest waiting grid, not with the one it replaced.
    EXPECT_EQ(store->beatGrid(track, false), kAnalysed);
    // release() returns once the shell has ended, so its lock is gone before writePending tries
    // the file.
    lock.release();
    EXPECT_TRUE(store->writePending(200));
    store.reset();
    auto again = TrackStore::open(dbPath()).store;
    EXPECT_EQ(again->beatGrid(track, false), kAnalysed);
    EXPECT_EQ(again->beatGrid(track, true), kCorrected);
}

TEST_F(TrackStoreGrid, AGridChangedByHandIntoNonsenseIsNotTaken) {
    int64_t track = 0;
    {
        auto store = TrackStore::open(dbPath()).store;
        track = store->trackFor(QStringLiteral("1-a"), QStringLiteral("/a.mp3")).value();
        ASSERT_TRUE(store->keepBeatGrid(track, false, kAnalysed));
        ASSERT_TRUE(store->keepBeatGrid(track, true, kCorrected));
    }
    // Each row is damaged in its own way, the tracker's by a five-byte blob in place of its beats
    // and the user's by a bar of zero beats, so the loop below meets two separate refusals.
    run({QStringLiteral("UPDATE beat_grids SET beats = x'0102030405' WHERE corrected = 0"),
         QStringLiteral("UPDATE beat_grids SET beats_per_bar = 0 WHERE corrected = 1")});
    auto store = TrackStore::open(dbPath()).store;
    for (const bool corrected : {false, true}) {
        EXPECT_FALSE(store->beatGrid(track, corrected));
        // A damaged grid sets an error, which tells it apart from a grid that was never saved.
        EXPECT_FALSE(store->lastError().isEmpty());
    }
}

}  // namespace
