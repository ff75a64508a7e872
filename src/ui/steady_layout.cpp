/*
 * Measures controls with the texts they will show, then fixes their size. Fonts have to be in
 * place beforehand, since a later change is not measured. Buttons are measured by writing each
 * title into them and reading the size hint, labels from font metrics and their own hint.
 */
#include "ui/steady_layout.h"

#include <algorithm>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QSizePolicy>

namespace rz {

void holdButtonSize(QAbstractButton* button, const QStringList& titles,
                    const TextAttributes& valueTitle) {
    const QString shown = button->text();
    // Read before the loop changes the font; it decides how the shown title is written back.
    const bool attributed = button->font() == valueTitle.font;
    // Starting from the minimum size, the fixed size never falls below it, even with no titles.
    QSize size = button->minimumSize();
    for (const QString& title : titles) {
        // A title equal to the one shown would not be laid out again.
        button->setText(QString());
        setPlainTitle(button, title);
        size = size.expandedTo(button->sizeHint());
        button->setText(QString());
        setAttributedTitle(button, title, valueTitle);
        size = size.expandedTo(button->sizeHint());
    }
    button->setText(QString());
    if (attributed) {
        setAttributedTitle(button, shown, valueTitle);
    } else {
        setPlainTitle(button, shown);
    }
    button->setFixedSize(size);
}

void holdLabelLines(QLabel* label, int lines) {
    const QMargins margins = label->contentsMargins();
    // With a line spacing of 16, no contents margins and a margin of 2, three lines give 48 + 4 =
    // 52.
    label->setFixedHeight(lines * QFontMetrics(label->font()).lineSpacing() + margins.top() +
                          margins.bottom() + 2 * label->margin());
    // Its width is the layout's, not the text's: a long summary is cut, not spread.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void holdLabelWidth(QLabel* label, const QStringList& texts) {
    const QFontMetrics metrics(label->font());
    // The present text counts too, so an empty list keeps its width.
    int width = label->sizeHint().width();
    for (const QString& text : texts) {
        width =
            std::max(width, metrics.horizontalAdvance(text) + 2 * label->margin() +
                                label->contentsMargins().left() + label->contentsMargins().right());
    }
    label->setFixedWidth(width);
}

void holdLabelSize(QLabel* label, const QStringList& texts) {
    holdLabelWidth(label, texts);
    label->setFixedHeight(label->sizeHint().height());
}

}  // namespace rz
