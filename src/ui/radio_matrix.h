#pragma once

#include <QWidget>

class QAbstractButton;

namespace rz {

// A group of radio cells told apart by their "tag" property, one of them selected.
class RadioMatrix : public QWidget {
    Q_OBJECT

public:
    explicit RadioMatrix(QWidget* parent = nullptr);

    // The selected cell's tag, or -1 when none is selected.
    int selectedTag() const;
    // Selects the cell of that tag; a tag no cell has leaves the selection as it was.
    void selectCellWithTag(int tag);
    QList<QAbstractButton*> cells() const;

signals:
    // The user chose a cell.
    void activated();

protected:
    void childEvent(QChildEvent* event) override;

private:
    void takeCells();
};

}  // namespace rz
