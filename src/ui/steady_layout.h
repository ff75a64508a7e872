#pragma once

// Controls that hold still whatever is written into them: a title in the value font, a format
// text of several lines, a count that grows a digit. Their size is fixed once, at window set-up,
// for every text they will show, so that nothing under the mouse moves when a track loads.
// GUI thread.

#include <QString>
#include <QStringList>

#include "ui/text_attributes.h"

class QAbstractButton;
class QLabel;

namespace rz {

// The button keeps one size for every one of `titles`, shown in its design font (a plain title)
// or in `valueTitle` (an attributed one). Its current title stays.
void holdButtonSize(QAbstractButton* button, const QStringList& titles,
                    const TextAttributes& valueTitle);

// The label keeps the height of `lines` lines of its font and the width its layout gives it,
// whatever its text; a longer text is cut at its edge.
void holdLabelLines(QLabel* label, int lines);

// The label keeps the width of the widest of `texts` in its font.
void holdLabelWidth(QLabel* label, const QStringList& texts);

// The label keeps that width and the height of one line: held in both, a new text never asks
// the window to lay itself out again, which matters for a text that changes ten times a second.
void holdLabelSize(QLabel* label, const QStringList& texts);

}  // namespace rz
