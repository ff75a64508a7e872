// Opening the track database: the checks that tell a usable file from one to set aside, the
// setting aside, the migrations from an older schema, and the second try when the first found
// the file locked, full or not writable.

#include <algorithm>
#include <atomic>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>

#include "trackdb/track_store.h"
#include "trackdb/track_store_faults.h"

namespace rz {

namespace trackdb {

namespace {

// SQLite's primary result codes that tell why a file cannot be used.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;
constexpr int kPrimaryCodeMask = 0xff;

// What a new file and its first change take on disk, with its WAL and shared-memory files
// (about 100 KiB on a tmpfs), with some room to spare.
constexpr qint64 kRoomNeeded = 128 * 1024;
constexpr qint64 kKilobyte = 1024;

Reason said(const char* text) {
    return Reason::translated("TrackStore", text);
}

qint64 roomFor(const QString& path) {
    return std::max<qint64>(QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable(), 0);
}

}  // namespace

Fault faultOf(const QString& nativeCode, const QString& path) {
    switch (nativeCode.toInt() & kPrimaryCodeMask) {
        case kSqliteBusy:
        case kSqliteLocked:
            return Fault::Locked;
        case kSqliteReadOnly:
        case kSqliteCantOpen:
            return Fault::ReadOnly;
        case kSqliteCorrupt:
        case kSqliteNotADatabase:
            return Fault::Damaged;
        case kSqliteFull:
            return Fault::Full;
        case kSqliteIoError:
            return roomFor(path) < kRoomNeeded ? Fault::Full : Fault::Other;
        default:
            return Fault::Other;
    }
}

Reason reasonOf(Fault fault, const QString& path) {
    switch (fault) {
        case Fault::Damaged:
            return said(QT_TRANSLATE_NOOP("TrackStore", "it is damaged"));
        case Fault::Newer:
            return said(
                QT_TRANSLATE_NOOP("TrackStore", "it was made by a newer version of Rehearza"));
        case Fault::ReadOnly:
            return said(QT_TRANSLATE_NOOP("TrackStore", "it cannot be written"));
        case Fault::Locked:
            return said(QT_TRANSLATE_NOOP("TrackStore", "another program keeps it locked"));
        case Fault::Full:
            return said(QT_TRANSLATE_NOOP("TrackStore",
                                          "the disk that holds it is full (%1 KB free, it needs "
                                          "at least %2 KB)"))
                .arg(roomFor(path) / kKilobyte)
                .arg(kRoomNeeded / kKilobyte);
        case Fault::Other:
            return said(QT_TRANSLATE_NOOP("TrackStore", "it cannot be written now"));
        case Fault::None:
            break;
    }
    return {};
}

}  // namespace trackdb

using trackdb::Fault;

namespace {

// Each schema version's statements, from the one before it. The file's user_version says how
// many of them it has had.
const std::vector<std::vector<const char*>> kMigrations = {
    {
        "CREATE TABLE tracks (id INTEGER PRIMARY KEY, fingerprint TEXT NOT NULL UNIQUE,"
        " path TEXT NOT NULL)",
        "CREATE TABLE loops (id INTEGER PRIMARY KEY,"
        " track INTEGER NOT NULL REFERENCES tracks(id) ON DELETE CASCADE, name TEXT NOT NULL,"
        " a INTEGER NOT NULL, b INTEGER NOT NULL, timescale INTEGER NOT NULL,"
        " position INTEGER NOT NULL)",
        "CREATE INDEX loops_by_track ON loops (track, position)",
        "CREATE TABLE markers (id INTEGER PRIMARY KEY,"
        " track INTEGER NOT NULL REFERENCES tracks(id) ON DELETE CASCADE, name TEXT NOT NULL,"
        " at INTEGER NOT NULL, timescale INTEGER NOT NULL)",
        "CREATE INDEX markers_by_track ON markers (track, at)",
    },
    {
        "CREATE TABLE track_settings (track INTEGER PRIMARY KEY"
        " REFERENCES tracks(id) ON DELETE CASCADE, speed REAL NOT NULL, pitch REAL NOT NULL,"
        " balance REAL NOT NULL, gain REAL NOT NULL, position INTEGER NOT NULL,"
        " timescale INTEGER NOT NULL)",
    },
    {
        // The beats are little-endian doubles, seconds of the track, one after the other.
        "CREATE TABLE beat_grids (track INTEGER NOT NULL REFERENCES tracks(id) ON DELETE CASCADE,"
        " corrected INTEGER NOT NULL, tempo REAL NOT NULL, beats_per_bar INTEGER NOT NULL,"
        " first_downbeat INTEGER NOT NULL, beats BLOB NOT NULL, PRIMARY KEY (track, corrected))",
    },
    // The part heard, beside the other settings; a track kept before heard all of it.
    {
        "ALTER TABLE track_settings ADD COLUMN pan INTEGER NOT NULL DEFAULT 0",
        "ALTER TABLE track_settings ADD COLUMN pan_position REAL NOT NULL DEFAULT 0",
        "ALTER TABLE track_settings ADD COLUMN pan_width REAL NOT NULL DEFAULT 0.25",
        "ALTER TABLE track_settings ADD COLUMN keep_below REAL NOT NULL DEFAULT 0",
        "ALTER TABLE track_settings ADD COLUMN channels INTEGER NOT NULL DEFAULT 0",
        "ALTER TABLE track_settings ADD COLUMN band_low REAL NOT NULL DEFAULT 0",
        "ALTER TABLE track_settings ADD COLUMN band_high REAL NOT NULL DEFAULT 0",
    },
    {
        // The chords are lines of "SECONDS NAME", in order of time; a tuning of NULL is unknown.
        "CREATE TABLE harmony (track INTEGER NOT NULL REFERENCES tracks(id) ON DELETE CASCADE,"
        " corrected INTEGER NOT NULL, key TEXT NOT NULL, tuning REAL, beat_chords TEXT NOT NULL,"
        " bar_chords TEXT NOT NULL, PRIMARY KEY (track, corrected))",
    },
};

// At start a lock of a backup tool or a sync client is waited out this long; past it the file
// is used for reading and changes wait for the lock to go.
constexpr int kOpenBusyTimeoutMs = 5000;

struct Attempt {
    Fault fault = Fault::None;
    QString detail;
};

Reason said(const char* text) {
    return Reason::translated("TrackStore", text);
}

QString newConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("rz-tracks-%1").arg(counter.fetch_add(1));
}

Attempt failed(const QSqlQuery& query, const QString& path) {
    return {trackdb::faultOf(query.lastError().nativeErrorCode(), path), query.lastError().text()};
}

// Registers `connection` on `path` and reads it: a file that is not a database fails its first
// read, one damaged inside fails the check, one of no schema this program knows is refused. A
// file that cannot be written is opened for reading (on a read-only file system SQLite can read
// a WAL file only when told it never changes).
Attempt connectTo(const QString& connection, const QString& path, int busyMs) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
    QSqlQuery q(db);
    const auto check = [&]() -> Attempt {
        if (!db.open()) {
            return {trackdb::faultOf(db.lastError().nativeErrorCode(), path),
                    db.lastError().text()};
        }
        q = QSqlQuery(db);
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
            return failed(q, path);
        }
        if (q.value(0).toString() != QLatin1String("ok")) {
            return {Fault::Damaged, q.value(0).toString()};
        }
        return {};
    };
    Attempt read = check();
    if (read.fault == Fault::ReadOnly && QFileInfo::exists(path)) {
        db.close();
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        read = check();
    }
    if (read.fault != Fault::None) {
        return read;
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        return failed(q, path);
    }
    const int version = q.value(0).toInt();
    if (version < 0) {
        return {Fault::Damaged, QStringLiteral("schema %1").arg(version)};
    }
    if (version > TrackStore::kSchemaVersion) {
        return {Fault::Newer, QStringLiteral("schema %1").arg(version)};
    }
    for (const char* pragma : {"PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            return failed(q, path);
        }
    }
    return {};
}

// Brings the file on `connection` to this schema, and in any case writes its version: a file
// that cannot be written or stays locked shows it now, not at the user's first change.
Attempt prepareForChanges(const QString& connection, const QString& path) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        return failed(q, path);
    }
    const int version = q.value(0).toInt();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return failed(q, path);
    }
    for (int step = version; step < TrackStore::kSchemaVersion; ++step) {
        for (const char* statement : kMigrations[static_cast<size_t>(step)]) {
            if (!q.exec(QString::fromLatin1(statement))) {
                const Attempt result = failed(q, path);
                q.exec(QStringLiteral("ROLLBACK"));
                return result;
            }
        }
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(TrackStore::kSchemaVersion)) ||
        !q.exec(QStringLiteral("COMMIT"))) {
        const Attempt result = failed(q, path);
        q.exec(QStringLiteral("ROLLBACK"));
        return result;
    }
    return {};
}

void closeConnection(const QString& connection) {
    if (connection.isEmpty()) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// A file this open made and could not finish (a full disk): removed with its journal files, so
// that nothing half made is left to be read as the store.
void removeUnfinished(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

// Opens `path` on a new connection ready for changes. The connection stays registered unless
// nothing of the file could be read (`*connection` is then empty); a file it made and could not
// finish is removed.
Attempt openForChanges(const QString& path, int busyMs, QString* connection) {
    const bool existed = QFileInfo::exists(path);
    *connection = newConnectionName();
    Attempt attempt = connectTo(*connection, path, busyMs);
    if (attempt.fault == Fault::None) {
        attempt = prepareForChanges(*connection, path);
    }
    const bool readable =
        attempt.fault == Fault::None || attempt.fault == Fault::Locked ||
        (existed && (attempt.fault == Fault::ReadOnly || attempt.fault == Fault::Full ||
                     attempt.fault == Fault::Other));
    if (!readable) {
        closeConnection(*connection);
        connection->clear();
        if (!existed) {
            removeUnfinished(path);
        }
    }
    return attempt;
}

// Moves the file and its journal files aside under one new name; empty when it cannot.
QString setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".set-aside-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path + QStringLiteral(".set-aside-%1-%2").arg(stamp).arg(n);
    }
    if (QFileInfo::exists(path) && !QFile::rename(path, aside)) {
        return {};
    }
    for (const char* journal : {"-wal", "-shm"}) {
        const QString from = path + QLatin1String(journal);
        if (QFileInfo::exists(from)) {
            QFile::rename(from, aside + QLatin1String(journal));
        }
    }
    return aside;
}

// `readable`: the file is used all the same, for reading.
Reason couldNotBeUsed(const QString& path, const Attempt& attempt, bool readable = false) {
    const Reason reason = trackdb::reasonOf(attempt.fault, path);
    const Reason text =
        readable
            ? said(QT_TRANSLATE_NOOP("TrackStore",
                                     "The track database \u201c%1\u201d cannot take changes now: "
                                     "%2 (%3)."))
            : said(QT_TRANSLATE_NOOP(
                  "TrackStore", "The track database \u201c%1\u201d could not be used: %2 (%3)."));
    const QString name = QFileInfo(path).fileName();
    return {text.logged.arg(name, reason.logged, attempt.detail),
            text.shown.arg(name, reason.shown, attempt.detail)};
}

}  // namespace

const int TrackStore::kSchemaVersion = static_cast<int>(kMigrations.size());
const QString TrackStore::kFileName = QStringLiteral("Tracks.sqlite");

TrackStore::Opened TrackStore::open(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString connection;
    Attempt attempt = openForChanges(path, kOpenBusyTimeoutMs, &connection);
    Opened opened;
    bool told = false;  // the notice already says why `attempt` failed
    if (attempt.fault == Fault::Damaged || attempt.fault == Fault::Newer) {
        // Only here is the file moved: the user's loops stay in it, under the name the notice
        // gives.
        closeConnection(connection);
        opened.notice = couldNotBeUsed(path, attempt);
        const QString aside = setAside(path);
        if (!aside.isEmpty()) {
            opened.notice +=
                said(QT_TRANSLATE_NOOP("TrackStore", " It was kept as \u201c%1\u201d.")).arg(aside);
            attempt = openForChanges(path, kOpenBusyTimeoutMs, &connection);
            if (attempt.fault == Fault::None) {
                opened.notice += said(QT_TRANSLATE_NOOP("TrackStore", " A new one was made."));
            }
        } else {
            told = true;
        }
        if (attempt.fault == Fault::Damaged || attempt.fault == Fault::Newer) {
            // Not set aside, or the new one fails alike: nothing of it is read or written.
            closeConnection(connection);
            connection.clear();
        }
    }
    auto store = std::unique_ptr<TrackStore>(new TrackStore(path, connection));
    if (attempt.fault != Fault::None) {
        store->writable_ = false;
        store->reconnectToWrite_ = connection.isEmpty() || attempt.fault != Fault::Locked;
        store->waitingReason_ = trackdb::reasonOf(attempt.fault, path);
        store->lastError_ = attempt.detail;
        const Reason waits =
            connection.isEmpty()
                ? said(QT_TRANSLATE_NOOP("TrackStore", " Changes wait until it can take them."))
                : said(QT_TRANSLATE_NOOP("TrackStore",
                                         " Its loops and markers are shown, and changes wait "
                                         "until it can take them."));
        if (attempt.fault == Fault::Locked && opened.notice.isEmpty()) {
            opened.logged = couldNotBeUsed(path, attempt, true);
            opened.logged += waits;
        } else {
            if (!told) {
                opened.notice +=
                    Reason::as(opened.notice.isEmpty() ? QString() : QStringLiteral(" "));
                opened.notice += couldNotBeUsed(path, attempt, !connection.isEmpty());
            }
            opened.notice += waits;
        }
    }
    opened.store = std::move(store);
    return opened;
}

bool TrackStore::makeWritable(int waitMs) {
    if (writable_) {
        return true;
    }
    Attempt attempt;
    if (reconnectToWrite_ || connection_.isEmpty()) {
        if (!connection_.isEmpty()) {
            closeConnection(connection_);
        }
        attempt = openForChanges(path_, waitMs, &connection_);
        if (attempt.fault == Fault::Damaged || attempt.fault == Fault::Newer) {
            closeConnection(connection_);  // left as it is: it was told at the open
            connection_.clear();
        }
    } else {
        setBusyTimeout(waitMs);
        attempt = prepareForChanges(connection_, path_);
    }
    if (attempt.fault != Fault::None) {
        reconnectToWrite_ = connection_.isEmpty() || attempt.fault != Fault::Locked;
        waitingReason_ = trackdb::reasonOf(attempt.fault, path_);
        lastError_ = attempt.detail;
        return false;
    }
    writable_ = true;
    return true;
}

TrackStore::TrackStore(QString path, QString connection)
    : path_(std::move(path)), connection_(std::move(connection)), retry_(new QTimer(this)) {
    constexpr int kRetryMs = 2000;
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &TrackStore::retryPending);
}

TrackStore::~TrackStore() {
    if (!connection_.isEmpty()) {
        closeConnection(connection_);
    }
}

}  // namespace rz
