// What a start does with the files an earlier version left in its old folder, seen from the
// program itself: while they cannot be moved, it saves nothing in their place.

#include "desktop/running_program.h"

namespace {

using rz::test::kWaitMs;

class StartUp : public rz::test::RunningProgram {};

TEST_F(StartUp, AnOldFolderThatCannotBeReadIsNotShadowedByNewFiles) {
    // A link to itself cannot be read, even by root.
    const QString old = home_.path() + QStringLiteral("/Library/Application Support/Rehearza");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(old).path()));
    ASSERT_TRUE(QFile::link(old, old));
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.wav")});
    ASSERT_TRUE(onBus(rz::test::kBusName)) << log_.toStdString();
    ASSERT_TRUE(logged(QStringLiteral("loadFile: 3"))) << log_.toStdString();
    callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    ASSERT_TRUE(program_.waitForFinished(kWaitMs));
    log_ += QString::fromUtf8(program_.readAllStandardError());
    EXPECT_EQ(program_.exitCode(), 0) << log_.toStdString();
    EXPECT_TRUE(log_.contains(QStringLiteral("cannot be read"))) << log_.toStdString();
    // The next start, with the old folder readable, finds its list the only one.
    EXPECT_FALSE(QFileInfo::exists(home_.supportFolder() + QStringLiteral("/Rehearza.xml")));
    EXPECT_FALSE(QFileInfo::exists(home_.supportFolder() + QStringLiteral("/windowposition")));
}

}  // namespace
