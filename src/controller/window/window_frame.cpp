#include "controller/window/window_frame.h"

#include <algorithm>
#include <array>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace rz {
namespace {

constexpr int kFields = 8;  // the frame's four numbers and the screen's four

QRect frameOf(const QWidget* window) {
    return window->isMaximized() || window->isFullScreen() ? window->normalGeometry()
                                                           : window->geometry();
}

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
    if (const QScreen* screen = screenFor(frame, savedScreen); screen != nullptr) {
        const QRect area = screen->availableGeometry();
        if (!area.isEmpty()) {
            frame.setWidth(std::min(frame.width(), area.width()));
            frame.setHeight(std::min(frame.height(), area.height()));
            frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
            frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
        }
    }
    window->setGeometry(frame);
    return true;
}

}  // namespace rz
