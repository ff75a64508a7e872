#pragma once

// Titles written on buttons, either in given text attributes (the value titles of the reset
// buttons) or plain, in the button's own font and colour. GUI thread.

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;

namespace rz {

struct TextAttributes {
    QFont font;
    QColor foregroundColor;
};

void setAttributedTitle(QAbstractButton* button, const QString& title,
                        const TextAttributes& attributes);
void setPlainTitle(QAbstractButton* button, const QString& title);

}  // namespace rz
