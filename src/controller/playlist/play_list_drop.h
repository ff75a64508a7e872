#pragma once

// Files dragged from the desktop or a file manager onto the play-list table. The table's
// viewport hands every drag event to the controller, its data source, and shows where the drop
// lands: an insertion mark that the controller places with setDropRow. GUI thread.

#include <QObject>
#include <QPoint>
#include <QString>

class QFrame;
class QTableView;
class QWidget;
class RZController;

// True when the path may be added by dropping: it exists (a link counts as its target), is
// not a folder, and its own name ends in one of the twelve accepted extensions, in any case.
bool isValidFileForDrop(const QString& path);

namespace rz {

// Where a drop lands against a row: on it, or in the gap above or below it; None shows no mark.
enum class TableViewDropOperation : int { On = 0, Above = 1, Below = 2, None = 3 };

class PlayListDropTarget : public QObject {
    Q_OBJECT

public:
    // Takes the drops of `table` (whose child it becomes) for the controller.
    PlayListDropTarget(RZController& controller, QTableView* table);

    // Puts the insertion mark at `row`: above it, below it, or on it.
    void setDropRow(int row, TableViewDropOperation operation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowAt(QPoint position) const;

    RZController& controller_;
    QTableView* table_;
    QWidget* viewport_;
    QFrame* mark_;
};

// The drop target of `table`, whose mark is moved (the table's setDropRow:dropOperation:).
void setDropRow(QTableView* table, int row, TableViewDropOperation operation);

}  // namespace rz
