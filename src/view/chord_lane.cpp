/*
 * Maps chord times to pixel columns and uses those same columns for painting, hit testing and
 * placing the edit field. A chord stores no end: it runs to the next one's start, the last to the
 * lane's right edge, so the list must be in order of time. Typed corrections leave through
 * signals, and the stored names stay as they are until setChords is called again. At most one
 * field is open at a time.
 */
#include "view/chord_lane.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "view/view_state.h"

namespace rz {
namespace {

constexpr int kPad = 3;          // between a box's edge and its name
constexpr int kLeastField = 60;  // wide enough to type "C#maj7" into a chord seen far out

}  // namespace

ChordLane::ChordLane(ViewState* state, QWidget* parent) : ViewLane(state, parent) {
    setObjectName(QStringLiteral("chordLane"));
    setFixedHeight(kHeight);
    hide();
}

void ChordLane::setChords(const QList<ViewChord>& chords, const QString& key) {
    if (chords == chords_ && key == key_) {
        return;
    }
    chords_ = chords;
    key_ = key;
    setVisible(!chords_.isEmpty() || !key_.isEmpty());
    update();
}

int ChordLane::xOf(double seconds) const {
    return columnOf(static_cast<int64_t>(std::llround(seconds * state().timeScale())));
}

QRect ChordLane::keyRect() const {
    if (key_.isEmpty()) {
        return {};
    }
    return {0, 0, fontMetrics().horizontalAdvance(key_) + 2 * kPad, height()};
}

bool ChordLane::onKey(int x) const {
    return keyRect().contains(x, height() / 2);
}

int ChordLane::chordAt(int x) const {
    // From the end, the first start column at or left of `x` decides. With starts at columns 10,
    // 50 and 50, x = 60 gives index 2, x = 49 gives 0 and x = 5 gives -1. Of chords that share a
    // column the later wins, as in paintEvent, which skips those without width.
    for (qsizetype i = chords_.size() - 1; i >= 0; --i) {
        if (xOf(chords_[i].start) <= x) {
            return i + 1 < chords_.size() && xOf(chords_[i + 1].start) <= x ? -1
                                                                            : static_cast<int>(i);
        }
    }
    return -1;
}

void ChordLane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ViewColours c = colours();
    painter.fillRect(rect(), c.laneBackground);
    const int h = height();
    const QFontMetrics metrics = fontMetrics();
    for (qsizetype i = 0; i < chords_.size(); ++i) {
        const int from = xOf(chords_[i].start);
        const int to = i + 1 < chords_.size() ? xOf(chords_[i + 1].start) : width();
        if (to < 0 || from > width() || to <= from) {
            continue;
        }
        painter.setPen(QPen(c.line, 1));
        painter.drawLine(from, 0, from, h);
        // Only a change is named, so that a chord held for bars reads once.
        if (i > 0 && chords_[i].name == chords_[i - 1].name && from > 0) {
            // A repeat that starts at or before column 0 is still named, because the chord it
            // repeats lies off the left edge.
            continue;
        }
        painter.setPen(c.text);
        const int left = std::max(from, 0) + kPad;
        painter.drawText(QRect(left, 0, std::max(0, to - left - kPad), h),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(chords_[i].name, Qt::ElideRight, to - left - kPad));
    }
    // Painted last, so it covers the chords beneath; editAt tests the key first for the same
    // reason.
    if (!key_.isEmpty()) {
        const QRect box = keyRect();
        painter.fillRect(box, mixed(c.laneBackground, c.text, 0.15));
        painter.setPen(c.text);
        painter.drawText(box, Qt::AlignCenter, key_);
    }
}

void ChordLane::resizeEvent(QResizeEvent* event) {
    // Hidden, the lane is out of the layout and its size is not the view's: a drawing of the
    // window (grab) still sends it its pending resize, which must not narrow every lane.
    if (isHidden()) {
        QWidget::resizeEvent(event);
        return;
    }
    ViewLane::resizeEvent(event);
}

void ChordLane::editAt(int x) {
    if (onKey(x)) {
        editKey();
    } else if (const int chord = chordAt(x); chord >= 0) {
        editChord(chord);
    }
}

void ChordLane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        editAt(static_cast<int>(event->position().x()));
    }
}

void ChordLane::contextMenuEvent(QContextMenuEvent* event) {
    editAt(event->pos().x());
}

void ChordLane::editChord(int index) {
    if (index < 0 || index >= chords_.size()) {
        return;
    }
    const int from = std::max(xOf(chords_[index].start), 0);
    const int to = index + 1 < chords_.size() ? xOf(chords_[index + 1].start) : width();
    // A chord from column 100 to 120 gets a field 60 wide, which overlaps what follows it.
    openEditor(QRect(from, 0, std::max(to - from, kLeastField), height()), chords_[index].name,
               index);
}

void ChordLane::editKey() {
    const QRect box = keyRect();
    openEditor(QRect(0, 0, std::max(box.width(), 2 * kLeastField), height()), key_, -1);
}

void ChordLane::openEditor(const QRect& over, const QString& text, int chord) {
    delete editor_;
    editor_ = new QLineEdit(text, this);
    editor_->setObjectName(QStringLiteral("chordField"));
    editor_->setGeometry(over);
    editor_->selectAll();
    // Kept by value: setChords may replace the list while the field is open, so the signal
    // identifies the chord by its time, not by its index.
    const double start = chord >= 0 ? chords_[chord].start : 0.0;
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::returnPressed, this, [this, chord, start] {
        // Read before closeEditor clears `editor_`. The field closes before the signal goes out,
        // so a handler may open another.
        const QString typed = editor_->text().trimmed();
        closeEditor();
        if (typed.isEmpty()) {
            return;
        }
        if (chord >= 0) {
            emit chordCorrected(start, typed);
        } else {
            emit keyCorrected(typed);
        }
    });
    // Return fires this signal too, after returnPressed; by then `editor_` is null or a newer
    // field, and the comparison fails.
    connect(editor_, &QLineEdit::editingFinished, this, [this, field = editor_] {
        // Leaving the field (or Escape's loss of focus) drops what was typed.
        if (editor_ == field && !field->hasFocus()) {
            closeEditor();
        }
    });
    editor_->show();
    editor_->setFocus();
}

void ChordLane::closeEditor() {
    if (editor_ != nullptr) {
        editor_->removeEventFilter(this);
        // Deferred because this runs inside the field's own signals and key events, where an
        // immediate delete would destroy an object still in use.
        editor_->deleteLater();
        editor_ = nullptr;
    }
}

bool ChordLane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeEditor();
        return true;
    }
    return ViewLane::eventFilter(watched, event);
}

}  // namespace rz
