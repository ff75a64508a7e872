#include "ui/text_attributes.h"

#include <QAbstractButton>
#include <QVariant>

namespace rz {
namespace {

// The design's font and style, kept the first time attributes replace them, so a plain title
// can go back to them.
const char* const kDesignFont = "rzDesignFont";
const char* const kDesignStyle = "rzDesignStyle";

void keepDesign(QAbstractButton* button) {
    if (!button->property(kDesignFont).isValid()) {
        button->setProperty(kDesignFont, button->font());
        button->setProperty(kDesignStyle, button->styleSheet());
    }
}

}  // namespace

void setAttributedTitle(QAbstractButton* button, const QString& title,
                        const TextAttributes& attributes) {
    keepDesign(button);
    button->setFont(attributes.font);
    // The window's style sheet colours its buttons; the button's own sheet wins over it.
    button->setStyleSheet(button->property(kDesignStyle).toString() +
                          QStringLiteral("color: %1; font-family: \"%2\"; font-size: %3pt;")
                              .arg(attributes.foregroundColor.name(), attributes.font.family())
                              .arg(attributes.font.pointSizeF()));
    button->setText(title);
}

void setPlainTitle(QAbstractButton* button, const QString& title) {
    if (button->property(kDesignFont).isValid()) {
        button->setFont(button->property(kDesignFont).value<QFont>());
        button->setStyleSheet(button->property(kDesignStyle).toString());
    }
    button->setText(title);
}

}  // namespace rz
