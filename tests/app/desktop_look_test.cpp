// The window follows the desktop's look: the style it names, its light or dark palette and its
// high contrast, while the black panels keep light texts on black.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>

#include "support/interface_fixture.h"
#include "ui/background_view_black.h"

namespace {

// What a desktop hands the application, put back after each case.
class DesktopLook : public rz::test::InterfaceTest {
protected:
    DesktopLook() : style_(QApplication::style()->name()), palette_(QApplication::palette()) {}
    ~DesktopLook() override {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
    }

    static QPalette desktopPalette(const QColor& window, const QColor& text) {
        QPalette palette;
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            palette.setColor(role, window);
        }
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, text);
        }
        return palette;
    }
    QWidget* controlPanel() const { return c().mainWindow->findChild<BackgroundViewBlack*>(); }
    // The lightest pixel of a control as drawn.
    static int lightest(QWidget* widget) {
        const QImage image = widget->grab().toImage();
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                most = std::max(most, qGray(image.pixel(x, y)));
            }
        }
        return most;
    }

    // The mean grey of what an icon draws, its transparent background left out.
    static int inkOf(const QIcon& icon) {
        const QImage image = icon.pixmap(QSize(24, 24)).toImage();
        long sum = 0;
        long count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 200) {
                    sum += qGray(image.pixel(x, y));
                    ++count;
                }
            }
        }
        return count > 0 ? static_cast<int>(sum / count) : -1;
    }

private:
    QString style_;
    QPalette palette_;
};

TEST_F(DesktopLook, TheDesktopsStyleIsKept) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    start();
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("windows"));
}

TEST_F(DesktopLook, TheDesktopsPaletteIsKeptOutsideTheBlackPanels) {
    const struct {
        const char* what;
        QColor window;
        QColor text;
    } desktops[] = {
        {"light", QColor(246, 245, 244), QColor(46, 52, 54)},
        {"dark", QColor(53, 53, 53), QColor(238, 238, 236)},
    };
    for (const auto& desktop : desktops) {
        SCOPED_TRACE(desktop.what);
        QApplication::setPalette(desktopPalette(desktop.window, desktop.text));
        start();
        c().mainWindow->show();
        EXPECT_EQ(c().prefsWindow->palette().color(QPalette::Window), desktop.window);
        EXPECT_EQ(c().playList->palette().color(QPalette::Base), desktop.window);
        EXPECT_EQ(c().playList->palette().color(QPalette::Text), desktop.text);
        // The plain artwork of the list's buttons stands out from the desktop's window.
        auto* add = c().mainWindow->findChild<QAbstractButton*>(QStringLiteral("addFilesButton"));
        ASSERT_NE(add, nullptr);
        EXPECT_GT(std::abs(inkOf(add->icon()) - qGray(desktop.window.rgb())), 100);
        // The black panels: light texts, whatever the desktop's.
        ASSERT_NE(controlPanel(), nullptr);
        for (QWidget* text : {static_cast<QWidget*>(c().timecode), controlPanel(),
                              static_cast<QWidget*>(c().levelsBox), c().trackInfoWindow}) {
            EXPECT_GT(qGray(text->palette().color(QPalette::WindowText).rgb()), 200)
                << text->objectName().toStdString();
        }
        stop();
    }
}

TEST_F(DesktopLook, HighContrastMakesTheBlackPanelsPureWhiteOnBlack) {
    start();
    c().mainWindow->show();
    auto* button = c().mainWindow->findChild<QPushButton*>(QStringLiteral("speed05Button"));
    ASSERT_NE(button, nullptr);
    EXPECT_LT(lightest(button), 250);  // grey texts and lines on a grey button
    stop();

    QApplication::setPalette(desktopPalette(Qt::white, Qt::black));
    start();
    c().mainWindow->show();
    EXPECT_EQ(c().prefsWindow->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(c().timecode->palette().color(QPalette::WindowText), QColor(Qt::white));
    button = c().mainWindow->findChild<QPushButton*>(QStringLiteral("speed05Button"));
    EXPECT_GE(lightest(button), 250);
}

}  // namespace
