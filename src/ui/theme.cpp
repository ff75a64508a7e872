/*
 * Switches the whole application to the Fusion style, then gives it a palette of dark surfaces and
 * light text, filled in completely before it is set once.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace rz {

void applyDarkTheme() {
    // If the style cannot be created, the present one stays and the palette still applies. The
    // application takes ownership of the new style.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QPalette palette;
    const QColor window(32, 34, 38);
    const QColor text(228, 230, 234);
    const QColor muted(120, 125, 132);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(21, 23, 26));
    palette.setColor(QPalette::AlternateBase, QColor(27, 30, 34));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(48, 51, 57));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(47, 99, 146));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(44, 47, 52));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    // Setting a colour without a group writes it for all groups, so these lines come after the
    // general ones, which would otherwise make disabled text light again.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    QApplication::setPalette(palette);
}

}  // namespace rz
