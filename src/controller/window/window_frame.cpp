/*
 * Turns a window's place into one line of eight numbers and back. Saving pairs the frame with its
 * screen's usable area; restoring checks the whole text before it touches the window, picks a
 * screen from both rectangles and leaves the fitting to placeWithin. The maximised state travels
 * separately through the settings and is restored after the frame.
 */
#include "controller/window/window_frame.h"

#include <array>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QWidget>

#include "base/settings_keys.h"
#include "ui/window_placement.h"

namespace rz {
namespace {

constexpr int kFields = 8;  // the frame's four numbers and the screen's four

// A maximised or full-screen window gives its normal geometry, so the text never holds the
// screen-filling size.
QRect frameOf(const QWidget* window) {
    return window->isMaximized() || window->isFullScreen() ? window->normalGeometry()
                                                           : window->geometry();
}

// An exact match of the usable area wins, then the screen holding the frame's centre, then the
// primary one, which is null when there is no screen.
QScreen* screenFor(const QRect& frame, const QRect& savedScreen) {
    const auto screens = QGuiApplication::screens();
    for (auto* screen : screens) {
        if (screen->availableGeometry() == savedScreen) {
            return screen;
        }
    }
    for (auto* screen : screens) {
        if (screen->availableGeometry().contains(frame.center())) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

QString savedFrameText(const QWidget* window) {
    const QRect frame = frameOf(window);
    const QScreen* screen = window->screen();
    // Without a screen the last four numbers are 0 0 0 0, which still makes eight fields.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    QString text;
    for (const int number : {frame.x(), frame.y(), frame.width(), frame.height(), area.x(),
                             area.y(), area.width(), area.height()}) {
        text += QString::number(number) + QLatin1Char(' ');
    }
    return text;
}

bool setFrameFromString(QWidget* window, const QString& text) {
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The closing blank shows the last number is whole: a text cut from "1080 " to "108" still has
    // eight fields.
    if (fields.size() != kFields || !text.endsWith(QLatin1Char(' '))) {
        return false;
    }
    std::array<int, kFields> numbers{};
    for (int i = 0; i < kFields; ++i) {
        bool isNumber = false;
        numbers[i] = fields[i].toInt(&isNumber);
        if (!isNumber) {
            return false;
        }
    }
    QRect frame(numbers[0], numbers[1], numbers[2], numbers[3]);
    const QRect savedScreen(numbers[4], numbers[5], numbers[6], numbers[7]);
    if (frame.width() <= 0 || frame.height() <= 0) {
        return false;
    }
    const QScreen* screen = screenFor(frame, savedScreen);
    rz::placeWithin(window, frame, screen != nullptr ? screen->availableGeometry() : QRect());
    return true;
}

void keepMaximized(QSettings& settings, const QWidget* window) {
    settings.setValue(settings::kWindowMaximized, window->isMaximized());
}

void restoreMaximized(const QSettings& settings, QWidget* window) {
    if (settings.value(settings::kWindowMaximized, false).toBool()) {
        // Adding the flag to the current state keeps the others; a false or absent setting changes
        // nothing.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}

}  // namespace rz
