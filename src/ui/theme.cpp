#include "ui/theme.h"

#include <QApplication>
#include <QWidget>

namespace rz {
namespace {

bool pure(const QColor& colour) {
    const QRgb rgb = colour.rgb() & RGB_MASK;
    return rgb == 0x000000 || rgb == 0xffffff;
}

bool pureOpposites(const QPalette& palette, QPalette::ColorRole back, QPalette::ColorRole text) {
    const QColor background = palette.color(back);
    const QColor foreground = palette.color(text);
    return pure(background) && pure(foreground) && background != foreground;
}

// Drawn over a panel's own style: plain white lines and texts on black.
const char* const kHighContrastPanel =
    "QPushButton { color: #ffffff; background: #000000; border: 1px solid #ffffff; }"
    "QPushButton:pressed { background: #ffffff; color: #000000; }"
    "QPushButton:disabled { color: #a0a0a0; border-color: #a0a0a0; }"
    "QSlider::groove:horizontal { background: #000000; border: 1px solid #ffffff; }"
    "QSlider::sub-page:horizontal { background: #ffffff; border: 1px solid #ffffff; }"
    "QSlider::handle:horizontal { background: #ffffff; border: 1px solid #000000; }";

}  // namespace

bool desktopWantsHighContrast() {
    const QPalette desktop = QGuiApplication::palette();
    return pureOpposites(desktop, QPalette::Window, QPalette::WindowText) &&
           pureOpposites(desktop, QPalette::Button, QPalette::ButtonText);
}

QPalette blackPanelPalette() {
    const QPalette desktop = QGuiApplication::palette();
    const bool contrast = desktopWantsHighContrast();
    QPalette palette = desktop;
    const QColor text = contrast ? QColor(Qt::white) : QColor(228, 230, 234);
    const QColor muted = contrast ? QColor(160, 160, 160) : QColor(120, 125, 132);
    palette.setColor(QPalette::Window, contrast ? QColor(Qt::black) : QColor(32, 34, 38));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, contrast ? QColor(Qt::black) : QColor(21, 23, 26));
    palette.setColor(QPalette::AlternateBase, contrast ? QColor(Qt::black) : QColor(27, 30, 34));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, contrast ? QColor(Qt::black) : QColor(48, 51, 57));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, muted);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    return palette;
}

void darkenPanel(QWidget* panel) {
    // The style first: a new style sheet gives each widget under it the palette it had before.
    if (desktopWantsHighContrast()) {
        panel->setStyleSheet(panel->styleSheet() + QLatin1String(kHighContrastPanel));
    }
    // Then the palette, on each widget it holds too: a widget under a style sheet keeps the
    // palette it had when it was first laid out, and would not take its panel's.
    const QPalette palette = blackPanelPalette();
    panel->setPalette(palette);
    for (QWidget* inside : panel->findChildren<QWidget*>()) {
        inside->setPalette(palette);
    }
}

}  // namespace rz
