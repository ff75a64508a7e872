// The folders the program keeps its files in, where the XDG base directories and xdg-user-dirs
// put them, and the one-time move of the files earlier versions kept elsewhere.

#include "base/paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iterator>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/support_folder_move.h"
#include "support/standard_error_capture.h"
#include "support/temp_home.h"

namespace {

// Sets (or, given nullptr, unsets) an environment variable for as long as this lives.
class ScopedEnv {
public:
    // The old value is saved before the new one is set. Only the pointer to the name is kept, so
    // the name must live as long as this object; the tests pass string literals.
    ScopedEnv(const char* name, const QByteArray* value) : name_(name), saved_(qgetenv(name)) {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so whether
        // it was set is kept apart; the destructor then knows to unset it again.
        had_ = qEnvironmentVariableIsSet(name);
        value != nullptr ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, saved_) : qunsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray saved_;
    bool had_ = false;
};

// Makes the missing parent folders and replaces a file already there. The bytes are flushed when
// the QFile goes out of scope and closes.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file reads as empty, so comparing with non-empty contents also shows that the file
// exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Paths : public testing::Test {
protected:
    Paths() : config_("XDG_CONFIG_HOME", &configHome_) {}
    QString home() const { return home_.path(); }

    // The order of these members matters: configHome_ is made from home_, and config_ sets the
    // variable from configHome_. They are destroyed the other way round, so the environment is
    // restored before the temporary home goes.
    rz::test::TempHome home_;
    QByteArray configHome_ = QFile::encodeName(home_.path() + QStringLiteral("/.config"));
    ScopedEnv config_;
};

TEST_F(Paths, FollowTheHomeWhenNothingElseIsSet) {
    EXPECT_EQ(rz::applicationSupportFolder(), home() + QStringLiteral("/.local/share/Rehearza"));
    EXPECT_EQ(rz::desktopFolder(), home() + QStringLiteral("/Desktop"));
    EXPECT_EQ(rz::musicFolder(), home() + QStringLiteral("/Music"));
}

TEST_F(Paths, FollowTheXdgFoldersTheUserSet) {
    const QByteArray dataHome = QFile::encodeName(home() + QStringLiteral("/data"));
    const ScopedEnv data("XDG_DATA_HOME", &dataHome);
    // Found through the XDG_CONFIG_HOME the fixture set, which is .config in the temporary home.
    // $HOME has to be expanded, so "$HOME/Musik" becomes the home's path with /Musik.
    writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"),
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    EXPECT_EQ(rz::applicationSupportFolder(), home() + QStringLiteral("/data/Rehearza"));
    EXPECT_EQ(rz::desktopFolder(), home() + QStringLiteral("/Schreibtisch"));
    EXPECT_EQ(rz::musicFolder(), home() + QStringLiteral("/Musik"));
}

// Starts each test with three files in the old folder, each holding "old " and its own name, such
// as "old windowposition", so a file found later tells where it came from. The move's result type
// has the same name in namespace rz, so it must be written rz::SupportFolderMove here.
class SupportFolderMove : public Paths {
protected:
    void SetUp() override {
        for (const char* name : {"Rehearza.xml", "windowposition", "Rehearza.mov"}) {
            writeFile(oldFile(name), QByteArray("old ") + name);
        }
    }
    QString oldFile(const char* name) const {
        return rz::oldApplicationSupportFolder() + u'/' + QLatin1String(name);
    }
    QString newFile(const char* name) const {
        return home_.supportFolder() + u'/' + QLatin1String(name);
    }
};

TEST_F(SupportFolderMove, MovesEveryFileOnceWithOneLine) {
    // A stranger to the move in a neighbouring folder: Library must stay because of it, while
    // Application Support, left empty, goes.
    writeFile(home() + QStringLiteral("/Library/Preferences/other"), "someone else's");
    const rz::test::StandardErrorCapture log;
    rz::moveOldSupportFolder();
    // The second call finds no old folder and must not log another move, which keeps the count of
    // log lines below at 1.
    rz::moveOldSupportFolder();
    for (const char* name : {"Rehearza.xml", "windowposition", "Rehearza.mov"}) {
        EXPECT_EQ(readFile(newFile(name)), QByteArray("old ") + name) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(rz::oldApplicationSupportFolder()));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/Library/Application Support")));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Library/Preferences/other")));
    EXPECT_EQ(log.count(QStringLiteral("Moved Rehearza's files from ")), 1) << log.text();
    EXPECT_TRUE(QDir(home_.supportFolder()).entryList({QStringLiteral("*.moving")}).isEmpty());
}

// "Rehearza.xml" kept under its dated name, as the move names it today.
QString dated(const char* stem, const char* rest) {
    // The stem and the rest come apart so that the date stands before the extension: "Tracks" and
    // ".sqlite-wal" give "Tracks (old YYYY-MM-DD).sqlite-wal".
    return QStringLiteral("%1 (old %2)%3")
        .arg(QLatin1String(stem), QDate::currentDate().toString(Qt::ISODate), QLatin1String(rest));
}

TEST_F(SupportFolderMove, AFileInBothPlacesKeepsBoth) {
    // As when an earlier version ran again after a newer one had made its own files.
    writeFile(oldFile("Tracks.sqlite"), "old loops");
    // SQLite looks for this journal under the database's own path with -wal added. No newer file
    // has its name, so a move that judged each file alone would put it next to the newer database.
    writeFile(oldFile("Tracks.sqlite-wal"), "old loops not yet checkpointed");
    writeFile(newFile("Rehearza.xml"), "new list");
    writeFile(newFile("Tracks.sqlite"), "new loops");
    writeFile(newFile("windowposition"), "old windowposition");  // the same: one copy is enough
    const rz::test::StandardErrorCapture log;
    const rz::SupportFolderMove moved = rz::moveOldSupportFolder();

    const struct {
        QString name;
        QByteArray content;
    } kept[] = {
        {QStringLiteral("Rehearza.xml"), "new list"},
        {dated("Rehearza", ".xml"), "old Rehearza.xml"},
        {QStringLiteral("Tracks.sqlite"), "new loops"},
        {dated("Tracks", ".sqlite"), "old loops"},
        // The database's journal stays with it, never beside the newer database.
        {dated("Tracks", ".sqlite-wal"), "old loops not yet checkpointed"},
        {QStringLiteral("windowposition"), "old windowposition"},
        {QStringLiteral("Rehearza.mov"), "old Rehearza.mov"},
    };
    for (const auto& file : kept) {
        EXPECT_EQ(readFile(home_.supportFolder() + u'/' + file.name), file.content)
            << file.name.toStdString();
    }
    // Five old files and three newer ones make eight, less the one windowposition that was the
    // same in both: seven. Hidden files count too, so a leftover temporary shows.
    EXPECT_EQ(QDir(home_.supportFolder()).entryList(QDir::Files | QDir::Hidden).size(),
              std::size(kept));
    EXPECT_FALSE(QFileInfo::exists(rz::oldApplicationSupportFolder()));
    EXPECT_TRUE(moved.complete);
    EXPECT_TRUE(moved.noticeDetail.contains(dated("Rehearza", ".xml")))
        << moved.noticeDetail.toStdString();
    EXPECT_TRUE(moved.noticeDetail.contains(dated("Tracks", ".sqlite")))
        << moved.noticeDetail.toStdString();
    // Only the file with no namesake or newer database is listed as moved: the colon before
    // Rehearza.mov and the full stop after it show that it stands alone.
    EXPECT_TRUE(
        log.log().contains(QStringLiteral("Moved Rehearza's files from %1 to %2: "
                                          "Rehearza.mov. Kept beside the newer ones")
                               .arg(rz::oldApplicationSupportFolder(), home_.supportFolder())))
        << log.text();
    EXPECT_TRUE(log.log().contains(QStringLiteral("Already there, the same: windowposition.")))
        << log.text();
}

TEST_F(SupportFolderMove, AMoveStoppedBeforeTheOldFilesWentKeepsNothingTwice) {
    // As a kill leaves it: every copy made under its name, dated or not, the old files still
    // there.
    writeFile(newFile("Rehearza.xml"), "new list");
    // The dated copy already holds what the old file holds, so the move must recognise it and not
    // make another under a further name.
    writeFile(home_.supportFolder() + u'/' + dated("Rehearza", ".xml"), "old Rehearza.xml");
    writeFile(newFile("windowposition"), "old windowposition");
    const rz::SupportFolderMove moved = rz::moveOldSupportFolder();
    // entryList sorts by name, and a space comes before a full stop, so the dated file is first.
    EXPECT_EQ(QDir(home_.supportFolder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{dated("Rehearza", ".xml"), QStringLiteral("Rehearza.mov"),
                           QStringLiteral("Rehearza.xml"), QStringLiteral("windowposition")}));
    EXPECT_EQ(readFile(newFile("Rehearza.xml")), QByteArray("new list"));
    EXPECT_FALSE(QFileInfo::exists(rz::oldApplicationSupportFolder()));
    // The user is still told where the older list is.
    EXPECT_TRUE(moved.noticeDetail.contains(dated("Rehearza", ".xml")))
        << moved.noticeDetail.toStdString();
}

TEST_F(SupportFolderMove, AFailedCopyLosesNothingAndIsTriedAgain) {
    // A folder where a copy's temporary must go makes that copy fail.
    writeFile(newFile("windowposition.moving") + QStringLiteral("/in-the-way"), "");
    const rz::test::StandardErrorCapture log;
    rz::moveOldSupportFolder();
    // One copy failed, yet all three old files must remain: none may go until every copy has been
    // made.
    for (const char* name : {"Rehearza.xml", "windowposition", "Rehearza.mov"}) {
        EXPECT_EQ(readFile(oldFile(name)), QByteArray("old ") + name) << name;
    }
    EXPECT_TRUE(log.log().contains(QStringLiteral("could not be copied"))) << log.text();
    EXPECT_FALSE(log.log().contains(QStringLiteral("Moved Rehearza's files"))) << log.text();

    QDir(newFile("windowposition.moving")).removeRecursively();
    rz::moveOldSupportFolder();
    EXPECT_EQ(readFile(newFile("windowposition")), QByteArray("old windowposition"));
    EXPECT_FALSE(QFileInfo::exists(rz::oldApplicationSupportFolder()));
}

TEST_F(SupportFolderMove, AnUnreadableOldFolderStaysAndIsTriedAgain) {
    const QString old = rz::oldApplicationSupportFolder();
    const QString real = home() + QStringLiteral("/real");
    // The files go aside so that the old path is free for a link; each way below then decides what
    // stands there.
    ASSERT_TRUE(QDir(old).rename(old, real));
    // A link to itself cannot be read even by root; mode 000 stops only other users, so it is
    // tried only when not running as root.
    const struct {
        const char* way;
        std::function<void()> makeUnreadable;
        std::function<void()> makeReadable;
    } ways[] = {
        {"a link that loops", [&] { QFile::link(old, old); },
         [&] {
             QFile::remove(old);
             QFile::link(real, old);
         }},
        {"no read permission",
         [&] {
             // Moved back under the old name, so that the permissions are taken from the folder
             // itself and not through a link.
             QDir().rename(real, old);
             QFile::setPermissions(old, {});
         },
         [&] {
             QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        if (std::string(way.way) == "no read permission" && ::geteuid() == 0) {
            // Printed because continue leaves no other trace; GTEST_SKIP would return from the
            // whole test and mark it all as skipped.
            std::printf("skipped \"%s\": root reads a folder of mode 000\n", way.way);
            continue;
        }
        way.makeUnreadable();
        {
            const rz::test::StandardErrorCapture log;
            EXPECT_FALSE(rz::moveOldSupportFolder().complete);
            EXPECT_TRUE(log.log().contains(QStringLiteral("cannot be read"))) << log.text();
            EXPECT_FALSE(log.log().contains(QStringLiteral("Moved"))) << log.text();
        }
        // Nothing made in its place, which a later start would take for the newer files.
        EXPECT_FALSE(QFileInfo::exists(home_.supportFolder()));
        way.makeReadable();
        EXPECT_TRUE(rz::moveOldSupportFolder().complete);
        for (const char* name : {"Rehearza.xml", "windowposition", "Rehearza.mov"}) {
            EXPECT_EQ(readFile(newFile(name)), QByteArray("old ") + name) << name;
        }
        QDir(home_.supportFolder()).removeRecursively();
        QFile::remove(old);
        // After the permission way the folder stands at the old path, if the move left it at all,
        // and QFile::remove does not take a folder. If nothing is left to rename, writeFile below
        // makes the folder anew.
        if (!QFileInfo::exists(real)) {
            QDir().rename(old, real);
        }
        for (const char* name : {"Rehearza.xml", "windowposition", "Rehearza.mov"}) {
            // The move took the three files away, so the next way gets them again.
            writeFile(real + u'/' + QLatin1String(name), QByteArray("old ") + name);
        }
    }
}

TEST_F(SupportFolderMove, ALinkedOldFolderGivesUpOnlyTheProgramsOwnFiles) {
    const QString old = rz::oldApplicationSupportFolder();
    const QString shared = home() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir(old).rename(old, shared));
    ASSERT_TRUE(QFile::link(shared, old));
    writeFile(shared + QStringLiteral("/letter.txt"), "someone else's");
    writeFile(shared + QStringLiteral("/Tracks.sqlite"), "old loops");
    const rz::test::StandardErrorCapture log;
    EXPECT_TRUE(rz::moveOldSupportFolder().complete);

    for (const char* name : {"Rehearza.xml", "windowposition", "Rehearza.mov"}) {
        EXPECT_EQ(readFile(newFile(name)), QByteArray("old ") + name) << name;
        EXPECT_FALSE(QFileInfo::exists(shared + u'/' + QLatin1String(name))) << name;
    }
    EXPECT_EQ(readFile(newFile("Tracks.sqlite")), QByteArray("old loops"));
    EXPECT_EQ(readFile(shared + QStringLiteral("/letter.txt")), QByteArray("someone else's"));
    EXPECT_FALSE(QFileInfo::exists(newFile("letter.txt")));
    // The link stays, since the folder it leads to is the user's own and still holds the letter.
    EXPECT_TRUE(QFileInfo(old).isSymLink());
    EXPECT_TRUE(log.log().contains(
        QStringLiteral("Left in the linked folder: 1 files that are not Rehearza's.")))
        << log.text();
}

}  // namespace
