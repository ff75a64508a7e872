// The folders the program keeps its files in, where the XDG base directories and xdg-user-dirs
// put them, and the one-time move of the files earlier versions kept elsewhere.

#include "base/paths.h"

#include <gtest/gtest.h>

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
    ScopedEnv(const char* name, const QByteArray* value) : name_(name), saved_(qgetenv(name)) {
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

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Paths : public testing::Test {
protected:
    Paths() : config_("XDG_CONFIG_HOME", &configHome_) {}
    QString home() const { return home_.path(); }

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
    writeFile(home() + QStringLiteral("/.config/user-dirs.dirs"),
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    EXPECT_EQ(rz::applicationSupportFolder(), home() + QStringLiteral("/data/Rehearza"));
    EXPECT_EQ(rz::desktopFolder(), home() + QStringLiteral("/Schreibtisch"));
    EXPECT_EQ(rz::musicFolder(), home() + QStringLiteral("/Musik"));
}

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
    writeFile(home() + QStringLiteral("/Library/Preferences/other"), "someone else's");
    const rz::test::StandardErrorCapture log;
    rz::moveOldSupportFolder();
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

TEST_F(SupportFolderMove, KeepsWhatTheNewFolderAlreadyHolds) {
    // As after a move that stopped between its copies and its removals.
    writeFile(newFile("Rehearza.xml"), "new list");
    rz::moveOldSupportFolder();
    EXPECT_EQ(readFile(newFile("Rehearza.xml")), QByteArray("new list"));
    EXPECT_EQ(readFile(newFile("windowposition")), QByteArray("old windowposition"));
    EXPECT_FALSE(QFileInfo::exists(rz::oldApplicationSupportFolder()));
}

TEST_F(SupportFolderMove, AFailedCopyLosesNothingAndIsTriedAgain) {
    // A folder where a copy's temporary must go makes that copy fail.
    writeFile(newFile("windowposition.moving") + QStringLiteral("/in-the-way"), "");
    const rz::test::StandardErrorCapture log;
    rz::moveOldSupportFolder();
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

}  // namespace
