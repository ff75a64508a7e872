// The window, the About box and the launcher show one icon: the one the desktop installs.

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>

#include "support/interface_fixture.h"

namespace {

constexpr int kSide = 64;

QImage rendered(const QIcon& icon, QSize size = {kSide, kSide}) {
    // QImage equality also compares formats, so both sides are brought to the same one first.
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

class OneIcon : public rz::test::InterfaceTest {};

TEST_F(OneIcon, WindowAboutBoxAndLauncherShowTheSameDesign) {
    start();
    const QIcon installed(
        QStringLiteral(REHEARZA_SOURCE_DIR "/data/icons/org.rehearza.Rehearza.svg"));
    const QImage launcher = rendered(installed);
    // Two null images compare equal, so a missing icon file could otherwise let the next check
    // pass.
    ASSERT_FALSE(launcher.isNull());
    EXPECT_EQ(rendered(c().mainWindow->windowIcon()), launcher);

    QLabel* about = nullptr;
    for (QLabel* label : c().aboutPanel->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            about = label;
        }
    }
    ASSERT_NE(about, nullptr);
    const QPixmap shown = about->pixmap();
    // The installed icon is drawn again at the size of the label's pixmap, since images of
    // different sizes do not compare equal.
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32),
              rendered(installed, shown.size()));
}

}  // namespace
