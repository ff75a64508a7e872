// The two ways the program ends, and what the next start finds.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

using rz::test::InterfaceTest;

// One song whose length of 6000 at a time scale of 600 is ten seconds. A list saved from it holds
// a path to search for, unlike the `<array/>` that an empty list gives.
const QByteArray kOneEntryList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
    "<key>track</key><string>/music/a.mp3</string><key>displayName</key><string>a</string>"
    "<key>duration</key><integer>6000</integer><key>timescale</key><integer>600</integer>"
    "<key>bass</key><integer>128</integer><key>treble</key><integer>128</integer>"
    "</dict></array></plist>";

// The folder is still missing after the start, so what is found later was made by
// applicationWillTerminate(), including the folder itself.
TEST_F(InterfaceTest, FirstQuitMakesTheFolderWithTheListAndTheFrame) {
    start();
    ASSERT_FALSE(QDir(home_.supportFolder()).exists());
    c().applicationWillTerminate();
    EXPECT_TRUE(QFile::exists(listFile()));
    EXPECT_TRUE(QFile::exists(frameFile()));
    EXPECT_TRUE(readFile(listFile()).contains("<array/>"));
    EXPECT_TRUE(c().prefs->value(QStringLiteral("ToolbarOpen")).toBool());
}

TEST_F(InterfaceTest, QuitRemovesWhatEarlierKilledSavesOfTheListAndTheFrameLeft) {
    ASSERT_TRUE(QDir().mkpath(home_.supportFolder()));
    const QStringList leftovers = {listFile() + QStringLiteral(".saving-Ab12Cd"),
                                   frameFile() + QStringLiteral(".saving-Xy34Zw")};
    // Writing gives a file a fresh modification time, so each leftover is aged after its text is
    // in place, and before the program starts.
    for (const QString& leftover : leftovers) {
        writeFile(leftover, "half");
        rz::test::makeOlder(leftover.toStdString(), 2 * 60);
    }
    start();
    c().applicationWillTerminate();
    // Comparing the whole folder also catches a temporary file left by this quit itself.
    // QDir::Hidden lets dot files count, and sorting by name fixes the order that the expected
    // list relies on.
    EXPECT_EQ(QDir(home_.supportFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Rehearza.xml"), QStringLiteral("windowposition")}));
}

TEST_F(InterfaceTest, QuitRecordsWhetherTheToolbarShowed) {
    start();
    c().toolbar->hide();
    c().applicationWillTerminate();
    c().prefs->sync();
    // The default passed is the opposite of the answer expected, here and in the second half, so a
    // key that was never written fails the test instead of passing by luck.
    EXPECT_FALSE(QSettings().value(QStringLiteral("ToolbarOpen"), true).toBool());
    c().toolbar->show();
    c().applicationWillTerminate();
    c().prefs->sync();
    EXPECT_TRUE(QSettings().value(QStringLiteral("ToolbarOpen"), false).toBool());
}

TEST_F(InterfaceTest, TheWindowComesBackWhereItWas) {
    start();
    // The smallest frame the window takes, so that it fits the test screen.
    const QSize size = c().mainWindow->minimumSizeHint().expandedTo(c().mainWindow->minimumSize());
    const QRect moved(QPoint(37, 44), size);
    // A frame reaching past the screen could be moved on the next start, and the comparison at the
    // end would then fail for the wrong reason.
    ASSERT_TRUE(c().mainWindow->screen()->availableGeometry().contains(moved));
    c().mainWindow->setGeometry(moved);
    c().applicationWillTerminate();
    // The text opens with x, y, width and height. The space after the height makes the match cover
    // the whole number: a height of 300 would not pass for 3000.
    EXPECT_TRUE(
        readFile(frameFile())
            .startsWith(
                QStringLiteral("37 44 %1 %2 ").arg(size.width()).arg(size.height()).toLatin1()));
    stop();
    start();
    EXPECT_EQ(c().mainWindow->geometry(), moved);
}

TEST_F(InterfaceTest, AFrameTextThatIsNoFrameChangesNothing) {
    start();
    // Taken from a start with no frame file, this is the geometry that each bad text must leave in
    // place.
    const QRect designed = c().mainWindow->geometry();
    stop();
    QDir().mkpath(home_.supportFolder());
    // In turn: words, too few numbers, a frame of zero width and height, eight fields that are not
    // numbers, and a run of digits far too long for an integer.
    for (const QByteArray& text :
         {QByteArray("not a frame"), QByteArray("1 2 3 "), QByteArray("10 10 0 0 0 0 800 600 "),
          QByteArray("a b c d e f g h "), QByteArray(100000, '7')}) {
        writeFile(frameFile(), text);
        start();
        EXPECT_EQ(c().mainWindow->geometry(), designed) << text.left(40).toStdString();
        stop();
    }
}

TEST_F(InterfaceTest, AFrameOffEveryScreenIsBroughtBackOnOne) {
    QDir().mkpath(home_.supportFolder());
    writeFile(frameFile(), "5000 4000 600 500 2000 0 1920 1080 ");
    start();
    // The window's top-left corner, where its title bar is taken hold of, is on the screen.
    const QRect frame = c().mainWindow->geometry();
    const QRect screen = c().mainWindow->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
}

TEST_F(InterfaceTest, ClosingTheMainWindowSavesAndEndsAtOnce) {
    QDir().mkpath(home_.supportFolder());
    writeFile(listFile(), kOneEntryList);
    // Stored as hidden, then shown below: the value still being false at the end proves that
    // closing the main window does not record the toolbar, as quitting does.
    QSettings().setValue(QStringLiteral("ToolbarOpen"), false);
    start();
    c().toolbar->show();
    // The fast style forks right at the statement, so the child inherits the started window and
    // its state. The child's changes in memory are lost to this process; files and settings on
    // disk are what it can be judged by.
    testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(c().mainWindow->close(), testing::ExitedWithCode(0), "");
    // What the ended process left behind.
    EXPECT_TRUE(readFile(listFile()).contains("/music/a.mp3"));
    EXPECT_TRUE(QFile::exists(frameFile()));
    QSettings settings;
    // The child wrote in another process, so the settings are read again from disk before they are
    // looked at.
    settings.sync();
    EXPECT_FALSE(settings.value(QStringLiteral("ToolbarOpen")).toBool());
}

TEST_F(InterfaceTest, QuitFromTheMenuTakesTheQuittingRoad) {
    // The quit has to overwrite this value, so finding true at the end shows that the menu's road
    // saved the toolbar's state.
    QSettings().setValue(QStringLiteral("ToolbarOpen"), false);
    start();
    auto* quit = c().mainWindow->findChild<QAction*>(QStringLiteral("actionQuit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    testing::FLAGS_gtest_death_test_style = "fast";
    // Quitting returns from the event loop (code 42 below); had it closed the main window,
    // that road would have ended the process with 0 on the way.
    constexpr int kReturnedFromTheLoop = 42;
    // The trigger is queued for when the loop runs, because a quit asked for before exec() would
    // have no loop to end.
    EXPECT_EXIT(
        {
            QTimer::singleShot(0, quit, &QAction::trigger);
            QApplication::exec();
            // Not exit(): the forked child has none of its parent's threads, and the exit
            // handler that stops the D-Bus connection's thread would crash on it.
            std::_Exit(kReturnedFromTheLoop);
        },
        testing::ExitedWithCode(kReturnedFromTheLoop), "");
    EXPECT_TRUE(QFile::exists(listFile()));
    EXPECT_TRUE(QFile::exists(frameFile()));
    QSettings settings;
    settings.sync();
    EXPECT_TRUE(settings.value(QStringLiteral("ToolbarOpen")).toBool());
}

TEST_F(InterfaceTest, ClosingAPanelSavesNothing) {
    start();
    // A braced list in a range-for needs one type for its elements, hence the cast of the
    // preferences window.
    for (QWidget* panel : {c().aboutPanel, c().audioLevelsPanel, c().trackInfoWindow,
                           static_cast<QWidget*>(c().prefsWindow)}) {
        panel->show();
        EXPECT_TRUE(panel->close());
    }
    EXPECT_FALSE(QFile::exists(listFile()));
    EXPECT_FALSE(QFile::exists(frameFile()));
    EXPECT_TRUE(c().mainWindow->isVisible());
}

// A list or frame file reached through a symbolic link keeps the link: the quit writes the file
// it leads to, with that file's permissions.
TEST_F(InterfaceTest, QuitWritesThroughLinksToTheirFiles) {
    ASSERT_TRUE(QDir().mkpath(home_.supportFolder()));
    const QString elsewhere = home_.path() + QStringLiteral("/dotfiles");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct {
        QString link;
        QString target;
        QString linkText;  // as the user made it: one absolute, one relative
    } links[] = {
        {listFile(), elsewhere + QStringLiteral("/list.xml"),
         elsewhere + QStringLiteral("/list.xml")},
        {frameFile(), elsewhere + QStringLiteral("/frame"),
         QStringLiteral("../../../dotfiles/frame")},
    };
    // Read and write for the owner, read for the group, nothing for others: unlike the usual
    // defaults, so a file newly made in the target's place would show.
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    for (const auto& l : links) {
        // Both old texts are recognisable, so the checks at the end can tell a rewritten target
        // from an untouched one. The permissions are set after the write, on the finished file.
        writeFile(l.target, l.link == listFile() ? kOneEntryList : QByteArray("{{1, 2}, {3, 4}}"));
        ASSERT_TRUE(QFile::setPermissions(l.target, kept));
        ASSERT_TRUE(QFile::link(l.linkText, l.link));
    }
    start();
    // The one row shows that the list was read through its link. Changing its path then gives the
    // quit something new to write.
    ASSERT_EQ(c().trackArray.size(), 1);
    c().trackArray[0] = QStringLiteral("/music/b.mp3");
    c().applicationWillTerminate();
    for (const auto& l : links) {
        SCOPED_TRACE(l.link.toStdString());
        EXPECT_TRUE(QFileInfo(l.link).isSymLink());
        // symLinkTarget() answers with an absolute path for a relative link too, so one comparison
        // serves both.
        EXPECT_EQ(QFileInfo(l.link).symLinkTarget(), QFileInfo(l.target).absoluteFilePath());
        const QFile::Permissions ownerGroupOther(0x7077);  // not the "user" bits, a copy of one
        EXPECT_EQ(QFile::permissions(l.target) & ownerGroupOther, kept);
        // Looked for beside the target, since a save that follows the link may put its temporary
        // file there and not in the support folder.
        EXPECT_TRUE(QDir(QFileInfo(l.target).path())
                        .entryList({QStringLiteral("*.saving-*")}, QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
    EXPECT_TRUE(readFile(links[0].target).contains("/music/b.mp3"));
    EXPECT_FALSE(readFile(links[1].target).startsWith("{{1, 2}"));
}

}  // namespace
