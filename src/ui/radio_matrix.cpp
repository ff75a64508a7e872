#include "ui/radio_matrix.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QVariant>

namespace rz {

RadioMatrix::RadioMatrix(QWidget* parent) : QWidget(parent) {}

QList<QAbstractButton*> RadioMatrix::cells() const {
    QList<QAbstractButton*> result;
    for (auto* button : findChildren<QAbstractButton*>()) {
        if (button->property("tag").isValid()) {
            result.append(button);
        }
    }
    return result;
}

int RadioMatrix::selectedTag() const {
    for (auto* cell : cells()) {
        if (cell->isChecked()) {
            return cell->property("tag").toInt();
        }
    }
    return -1;
}

void RadioMatrix::selectCellWithTag(int tag) {
    for (auto* cell : cells()) {
        if (cell->property("tag").toInt() == tag) {
            cell->setChecked(true);
        }
    }
}

void RadioMatrix::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // Cells are complete only once polished; a cell added by an interface file is polished
    // before the window is first shown, which is before anyone can click it.
    if (event->type() == QEvent::ChildPolished) {
        takeCells();
    }
}

void RadioMatrix::takeCells() {
    for (auto* cell : cells()) {
        if (!cell->property("rzMatrixCell").toBool()) {
            cell->setProperty("rzMatrixCell", true);
            cell->setAutoExclusive(true);
            connect(cell, &QAbstractButton::clicked, this, &RadioMatrix::activated);
        }
    }
}

}  // namespace rz
