// Opening the track database: the checks that tell a usable file from one to set aside, the
// setting aside, and the migrations from an older schema.

#include <array>
#include <atomic>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "trackdb/track_store.h"

namespace rz {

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
};

// A lock held longer than this by another program counts as a file that stays locked.
constexpr int kBusyTimeoutMs = 1000;

// SQLite's primary result codes that tell why a file cannot be used.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCantOpen = 14;
constexpr int kPrimaryCodeMask = 0xff;

enum class Fault { None, Damaged, Newer, ReadOnly, Locked };

struct Attempt {
    Fault fault = Fault::None;
    QString detail;
};

Fault faultOf(const QSqlError& error) {
    switch (error.nativeErrorCode().toInt() & kPrimaryCodeMask) {
        case kSqliteBusy:
        case kSqliteLocked:
            return Fault::Locked;
        case kSqliteReadOnly:
        case kSqliteCantOpen:
            return Fault::ReadOnly;
        default:
            return Fault::Damaged;
    }
}

// The store's texts, in English for the log and in the user's language for the notice.
Reason said(const char* text) {
    return Reason::translated("TrackStore", text);
}

Reason reasonOf(Fault fault) {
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
        case Fault::None:
            break;
    }
    return {};
}

QString newConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("rz-tracks-%1").arg(counter.fetch_add(1));
}

Attempt failed(const QSqlQuery& query) {
    return {faultOf(query.lastError()), query.lastError().text()};
}

// Opens `path` on `connection` and brings it to this schema; the connection stays registered
// either way, for the caller to remove.
Attempt tryOpen(const QString& connection, const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        return {faultOf(db.lastError()), db.lastError().text()};
    }
    QSqlQuery q(db);
    // A file that is not a database fails its first read; one damaged inside fails the check.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
        return failed(q);
    }
    if (q.value(0).toString() != QLatin1String("ok")) {
        return {Fault::Damaged, q.value(0).toString()};
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        return failed(q);
    }
    const int version = q.value(0).toInt();
    if (version > TrackStore::kSchemaVersion || version < 0) {
        return {Fault::Newer, QStringLiteral("schema %1").arg(version)};
    }
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            return failed(q);
        }
    }
    // The migrations, and in any case a write of the version: a file that cannot be written or
    // stays locked shows it now, not at the user's first change.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return failed(q);
    }
    for (int step = version; step < TrackStore::kSchemaVersion; ++step) {
        for (const char* statement : kMigrations[static_cast<size_t>(step)]) {
            if (!q.exec(QString::fromLatin1(statement))) {
                const Attempt result = failed(q);
                q.exec(QStringLiteral("ROLLBACK"));
                return result;
            }
        }
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(TrackStore::kSchemaVersion)) ||
        !q.exec(QStringLiteral("COMMIT"))) {
        const Attempt result = failed(q);
        q.exec(QStringLiteral("ROLLBACK"));
        return result;
    }
    return {};
}

void closeConnection(const QString& connection) {
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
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

}  // namespace

const int TrackStore::kSchemaVersion = static_cast<int>(kMigrations.size());
const QString TrackStore::kFileName = QStringLiteral("Tracks.sqlite");

TrackStore::Opened TrackStore::open(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString connection = newConnectionName();
    const Attempt first = tryOpen(connection, path);
    if (first.fault == Fault::None) {
        return {std::unique_ptr<TrackStore>(new TrackStore(connection, true)), {}};
    }
    closeConnection(connection);
    const QString name = QFileInfo(path).fileName();
    const Reason reason = reasonOf(first.fault);
    Reason notice = said(QT_TRANSLATE_NOOP(
        "TrackStore", "The track database \u201c%1\u201d could not be used: %2 (%3)."));
    notice = {notice.logged.arg(name, reason.logged, first.detail),
              notice.shown.arg(name, reason.shown, first.detail)};
    const QString aside = setAside(path);
    if (!aside.isEmpty()) {
        const QString again = newConnectionName();
        if (tryOpen(again, path).fault == Fault::None) {
            notice +=
                said(QT_TRANSLATE_NOOP("TrackStore",
                                       " It was kept as \u201c%1\u201d and a new one was made."))
                    .arg(QFileInfo(aside).fileName());
            return {std::unique_ptr<TrackStore>(new TrackStore(again, true)), notice};
        }
        closeConnection(again);
    }
    // Nowhere to keep a file: loops and markers live as long as this run.
    const QString memory = newConnectionName();
    tryOpen(memory, QStringLiteral(":memory:"));
    notice += said(QT_TRANSLATE_NOOP(
        "TrackStore", " Loops and markers saved now are kept only until Rehearza quits."));
    return {std::unique_ptr<TrackStore>(new TrackStore(memory, false)), notice};
}

TrackStore::TrackStore(QString connection, bool kept)
    : connection_(std::move(connection)), kept_(kept) {}

TrackStore::~TrackStore() {
    closeConnection(connection_);
}

}  // namespace rz
