// The per-track database on real files: what survives a reopen, the same content reached by two
// paths, settings that are not numbers, the files that must be set aside (damaged, from a newer
// schema) without losing them or failing to open, and a read-only one left as it is.

#include "trackdb/track_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "support/media_fixtures.h"
#include "trackdb/track_fingerprint.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own dir_ and
// no database file in it.
class TrackStoreTest : public testing::Test {
protected:
    QString dbPath() const { return QString::fromStdString(dir_.file("Tracks.sqlite")); }
    QString file(const char* name) const { return QString::fromStdString(dir_.file(name)); }
    // Opening with WriteOnly empties a file that already exists, and f closes on return, so the
    // bytes are on the file before the next step opens it. A failed ASSERT_TRUE here leaves this
    // helper but not the test that called it.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that is missing or cannot be opened reads as an empty array, so a comparison with
    // real content then fails instead of stopping the test.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The list holds bare file names without the folder, so callers pass an entry through file()
    // before reading it.
    QStringList setAsideFiles() const {
        return QDir(QString::fromStdString(dir_.path()))
            .entryList({QStringLiteral("Tracks.sqlite.set-aside-*")}, QDir::Files);
    }
    // A database of a schema made elsewhere, by a plain connection.
    void makeDatabase(const QString& path, const QStringList& statements) const {
        {
            // db and q live in an inner block because Qt wants no copy of a connection, and no
            // query on it, left when removeDatabase runs.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The statements run one by one in the order given, so a table must come before the
            // rows put into it. The path may also be an existing database, which is then changed
            // in place.
            for (const QString& s : statements) {
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
            }
            db.close();
        }
        // This frees the name "fixture", so that one test can call the helper several times.
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    rz::test::TempDir dir_;
};

// The first store lives in an inner block and is closed at its end. What the second store reports
// can therefore come only from the file.
TEST_F(TrackStoreTest, LoopsAndMarkersComeBackAfterAReopen) {
    int64_t track = 0;
    {
        auto opened = rz::TrackStore::open(dbPath());
        ASSERT_TRUE(opened.notice.isEmpty()) << opened.notice.logged.toStdString();
        auto& store = *opened.store;
        track = store.trackFor(QStringLiteral("100-abc"), QStringLiteral("/music/a.mp3")).value();
        // The 0 passed in is not the loop's id. The later calls use the ids that addLoop returns.
        const auto verse = store.addLoop(track, {0, QStringLiteral("Verse"), 44100, 88200, 44100});
        const auto solo = store.addLoop(track, {0, QStringLiteral("Solo"), 100, 200, 44100});
        ASSERT_TRUE(verse && solo);
        ASSERT_TRUE(store.renameLoop(*solo, QStringLiteral("Guitar solo")));
        // Solo goes first although it was added second. Reading back "Guitar solo" before "Verse"
        // thus proves the stored order as well as the rename, since the order of adding would give
        // the reverse.
        ASSERT_TRUE(store.orderLoops(track, {*solo, *verse}));
        ASSERT_TRUE(store.addMarker(track, {0, QStringLiteral("Bridge"), 5000, 44100}));
        // Added only to be deleted: the single marker found after the reopen shows that the
        // removal reached the file too.
        const auto gone = store.addMarker(track, {0, QStringLiteral("Intro"), 10, 44100});
        ASSERT_TRUE(store.deleteMarker(gone.value()));
    }
    auto again = rz::TrackStore::open(dbPath());
    EXPECT_TRUE(again.notice.isEmpty());
    auto& store = *again.store;
    // The path differs from the one the track was made with, and still the same id comes back: the
    // fingerprint decides which track it is.
    EXPECT_EQ(store.trackFor(QStringLiteral("100-abc"), QStringLiteral("/other/b.mp3")), track);
    const auto loops = store.loops(track);
    ASSERT_EQ(loops.size(), 2);
    EXPECT_EQ(loops[0].name, QStringLiteral("Guitar solo"));
    EXPECT_EQ(loops[1].name, QStringLiteral("Verse"));
    EXPECT_EQ(loops[1].a, 44100);
    EXPECT_EQ(loops[1].b, 88200);
    const auto markers = store.markers(track);
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(markers[0].name, QStringLiteral("Bridge"));
    EXPECT_EQ(markers[0].at, 5000);

    // The file is a WAL database of this schema.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    db.setDatabaseName(dbPath());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), rz::TrackStore::kSchemaVersion);
}

TEST_F(TrackStoreTest, TheSameContentByTwoPathsIsOneTrack) {
    QByteArray bytes(300 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        // The bytes follow a pattern that repeats every 251 bytes: 0, 138, 25 and so on. The
        // product is taken in 64 bits because the last one, 307199 * 7919 = 2432708881, does not
        // fit a 32-bit int.
        bytes[i] = static_cast<char>((int64_t{i} * 7919) % 251);
    }
    write(file("one.mp3"), bytes);
    write(file("copy.mp3"), bytes);
    QByteArray changed = bytes;
    // Byte 153600 of 307200 is the exact middle. The size and both ends stay the same, so a
    // fingerprint taken from those alone would not tell the two files apart.
    changed[150 * 1024] = static_cast<char>(changed[150 * 1024] + 1);  // in the middle block
    write(file("other.mp3"), changed);

    const auto a = rz::trackFingerprint(file("one.mp3"));
    const auto b = rz::trackFingerprint(file("copy.mp3"));
    const auto c = rz::trackFingerprint(file("other.mp3"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*a, *b);
    EXPECT_NE(*a, *c);
    // A file that cannot be found yields no fingerprint at all, not one of empty content.
    EXPECT_FALSE(rz::trackFingerprint(file("missing.mp3")));

    auto store = rz::TrackStore::open(dbPath()).store;
    const auto first = store->trackFor(*a, file("one.mp3"));
    ASSERT_TRUE(first);
    EXPECT_EQ(store->trackFor(*b, file("copy.mp3")), first);
    EXPECT_NE(store->trackFor(*c, file("other.mp3")), first);
}

TEST_F(TrackStoreTest, ADamagedFileIsSetAsideAndANewOneMade) {
    const QByteArray garbage("This is not a database, whatever its name says.\n");
    // The 48-byte line repeated 200 times makes 9600 bytes, well past the length of an SQLite
    // header, and it does not begin as such a header does.
    write(dbPath(), garbage.repeated(200));
    auto opened = rz::TrackStore::open(dbPath());
    EXPECT_TRUE(opened.notice.logged.contains(QStringLiteral("damaged")))
        << opened.notice.logged.toStdString();
    EXPECT_TRUE(opened.store->isKept());
    const QStringList aside = setAsideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(opened.notice.logged.contains(aside[0]));
    // The file set aside must be the old one byte for byte. The array made by toUtf8() lasts until
    // the end of the whole expression, so the pointer taken from it is still good inside file().
    EXPECT_EQ(read(file(aside[0].toUtf8().constData())), garbage.repeated(200));
    // The new file has to be a working database, so a track and a loop are put into it.
    const auto track = opened.store->trackFor(QStringLiteral("1-x"), QStringLiteral("/x"));
    ASSERT_TRUE(track);
    EXPECT_TRUE(opened.store->addLoop(*track, {0, QStringLiteral("L"), 1, 2, 600}));
}

TEST_F(TrackStoreTest, AFileOfANewerSchemaIsKeptAsideUntouched) {
    // The number is counted from kSchemaVersion, so the file stays one version ahead when the
    // schema moves on.
    makeDatabase(
        dbPath(),
        {QStringLiteral("CREATE TABLE future (x)"),
         QStringLiteral("PRAGMA user_version = %1").arg(rz::TrackStore::kSchemaVersion + 1)});
    // Taken before the store sees the file. A mere switch to WAL would alter the file's header, so
    // the comparison below also catches a store that prepares the file before it checks the
    // version.
    const QByteArray before = read(dbPath());
    auto opened = rz::TrackStore::open(dbPath());
    EXPECT_TRUE(opened.notice.logged.contains(QStringLiteral("newer")))
        << opened.notice.logged.toStdString();
    const QStringList aside = setAsideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read(file(aside[0].toUtf8().constData())), before);
    EXPECT_TRUE(opened.store->trackFor(QStringLiteral("1-x"), QStringLiteral("/x")));
}

TEST_F(TrackStoreTest, AnOlderSchemaIsMigratedKeepingItsData) {
    // Version 0: a file that has the tables of no version yet but exists (an empty database).
    makeDatabase(dbPath(), {QStringLiteral("CREATE TABLE notes (x)"),
                            QStringLiteral("INSERT INTO notes VALUES (42)")});
    // No user_version was set, and SQLite then reports 0. An upgrade is not a fault, so the notice
    // stays empty, and a table the store knows nothing of has to survive it.
    auto opened = rz::TrackStore::open(dbPath());
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.logged.toStdString();
    EXPECT_TRUE(opened.store->trackFor(QStringLiteral("1-x"), QStringLiteral("/x")));
    // The store is closed first, so the plain connection reads what was left in the file.
    opened.store.reset();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    db.setDatabaseName(dbPath());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT x FROM notes")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
}

TEST_F(TrackStoreTest, SettingsKeptBeforeThePartHeardComeBackWithAllOfItHeard) {
    // The schema before: version 2, a track with its settings.
    makeDatabase(
        dbPath(),
        {QStringLiteral("CREATE TABLE tracks (id INTEGER PRIMARY KEY, fingerprint TEXT NOT NULL"
                        " UNIQUE, path TEXT NOT NULL)"),
         QStringLiteral("CREATE TABLE loops (id INTEGER PRIMARY KEY, track INTEGER NOT NULL"
                        " REFERENCES tracks(id) ON DELETE CASCADE, name TEXT NOT NULL, a INTEGER"
                        " NOT NULL, b INTEGER NOT NULL, timescale INTEGER NOT NULL, position"
                        " INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE markers (id INTEGER PRIMARY KEY, track INTEGER NOT NULL"
                        " REFERENCES tracks(id) ON DELETE CASCADE, name TEXT NOT NULL, at INTEGER"
                        " NOT NULL, timescale INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE track_settings (track INTEGER PRIMARY KEY REFERENCES"
                        " tracks(id) ON DELETE CASCADE, speed REAL NOT NULL, pitch REAL NOT NULL,"
                        " balance REAL NOT NULL, gain REAL NOT NULL, position INTEGER NOT NULL,"
                        " timescale INTEGER NOT NULL)"),
         QStringLiteral("INSERT INTO tracks VALUES (7, '1-x', '/x')"),
         QStringLiteral("INSERT INTO track_settings VALUES (7, 0.5, 100, 0, 0.7, 44100, 44100)"),
         QStringLiteral("PRAGMA user_version = 2")});
    auto opened = rz::TrackStore::open(dbPath());
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.logged.toStdString();
    // The id 7 comes from the row inserted above, so the settings are found without asking for the
    // track first.
    const auto kept = opened.store->settings(7);
    ASSERT_TRUE(kept) << opened.store->lastError().toStdString();
    // The values stand in the order of the old table's columns, and the empty braces are the
    // isolation that table had no columns for. The outer parentheses keep the macro from splitting
    // the braces at their commas.
    EXPECT_EQ(*kept, (rz::TrackSettings{0.5F, 100.0F, 0.0F, 0.7F, 44100, 44100, {}}));
    EXPECT_EQ(kept->isolation, rz::TrackIsolation{}) << "all of the track heard";
}

TEST_F(TrackStoreTest, SettingsAreReplacedKeptAndTakenOnlyAsNumbers) {
    int64_t track = 0;
    // Apart from the timescale, each plain number differs from those of the first keep below, and
    // the isolation is filled in. A field that the second keep failed to replace would show.
    const rz::TrackSettings last{
        0.8F, -300.5F, 0.5F, 0.9F, 132300, 44100, {2, -0.4F, 0.3F, 120.0F, 3, 80.0F, 1200.0F}};
    {
        auto store = rz::TrackStore::open(dbPath()).store;
        track = store->trackFor(QStringLiteral("1-x"), QStringLiteral("/x")).value();
        // Having no settings is not an error: the result is empty and so is lastError(). Settings
        // that were refused, further down, also give an empty result but do set the error.
        EXPECT_FALSE(store->settings(track)) << "nothing is kept for it yet";
        EXPECT_TRUE(store->lastError().isEmpty());
        ASSERT_TRUE(store->keepSettings(track, {0.75F, -250.0F, -0.25F, 0.8F, 88200, 44100, {}}));
        ASSERT_TRUE(store->keepSettings(track, last));
    }
    EXPECT_EQ(rz::TrackStore::open(dbPath()).store->settings(track), last);

    // As a hand or another program may leave them: not taken, and the loops beside them stay
    // usable.
    const char* changes[] = {"speed = 'fast'", "gain = 9e999", "position = 'end'",
                             "band_low = 'bass'"};
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        // The file already exists and no store has it open here, because each round's store ends
        // with the round. The UPDATE needs no WHERE as only one track has settings.
        makeDatabase(
            dbPath(),
            {QStringLiteral("UPDATE track_settings SET %1").arg(QString::fromLatin1(change))});
        auto store = rz::TrackStore::open(dbPath()).store;
        EXPECT_FALSE(store->settings(track));
        EXPECT_TRUE(store->lastError().contains(QStringLiteral("not numbers")))
            << store->lastError().toStdString();
        EXPECT_TRUE(store->addLoop(track, {0, QStringLiteral("L"), 1, 2, 600}));
        // A good keep puts them right.
        ASSERT_TRUE(store->keepSettings(track, last));
        // Each round leaves a good row behind, so the next change is the only bad value in it.
        EXPECT_EQ(store->settings(track), last);
    }
}

TEST_F(TrackStoreTest, AReadOnlyFileIsLeftAsItIsAndTheStoreStillWorks) {
    {
        auto store = rz::TrackStore::open(dbPath()).store;
        const auto track = store->trackFor(QStringLiteral("1-x"), QStringLiteral("/x"));
        ASSERT_TRUE(store->addLoop(track.value(), {0, QStringLiteral("Old"), 1, 2, 600}));
    }
    // Read once the store is closed. SQLite moves the WAL into the main file when the last
    // connection closes, so these bytes include the loop "Old".
    const QByteArray before = read(dbPath());
    // Root writes through permissions: there the file is made immutable instead.
    const bool root = ::geteuid() == 0;
    if (root) {
        const auto made = rz::test::runTool({"chattr", "+i", dbPath().toStdString()});
        if (made.exitCode != 0) {
            GTEST_SKIP() << "the file cannot be made immutable here: " << made.output;
        }
    } else {
        ASSERT_TRUE(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::ReadGroup));
    }
    auto opened = rz::TrackStore::open(dbPath());
    if (root) {
        // The flag is taken off before the first check, so a failing one cannot leave behind a
        // file that nobody can delete.
        rz::test::runTool({"chattr", "-i", dbPath().toStdString()});
    }
    EXPECT_TRUE(opened.notice.logged.contains(QStringLiteral("cannot be written")))
        << opened.notice.logged.toStdString();
    const auto track = opened.store->trackFor(QStringLiteral("1-x"), QStringLiteral("/x"));
    ASSERT_TRUE(track);
    // The store must accept the loop even though it found the file read-only at the open.
    EXPECT_TRUE(opened.store->addLoop(*track, {0, QStringLiteral("New"), 1, 2, 600}));
    // Whether it was moved aside or stayed where it was, its bytes are as they were.
    const QStringList aside = setAsideFiles();
    // With nothing set aside the file is still at its old path. Otherwise the one set aside is
    // compared.
    EXPECT_EQ(read(aside.isEmpty() ? dbPath() : file(aside[0].toUtf8().constData())), before);
}

}  // namespace
