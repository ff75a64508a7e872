#include "controller/playlist/play_list_drop.h"

#include <algorithm>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QTableView>

#include "controller/controller.h"

namespace rz {
namespace {

constexpr int kMarkHeight = 2;  // a line the width of the table, thin enough not to hide a row

}  // namespace

PlayListDropTarget::PlayListDropTarget(RZController& controller, QTableView* table)
    : QObject(table),
      controller_(controller),
      table_(table),
      viewport_(table->viewport()),
      mark_(new QFrame(table->viewport())) {
    setObjectName(QStringLiteral("playListDropTarget"));
    mark_->setObjectName(QStringLiteral("dropMark"));
    mark_->setStyleSheet(QStringLiteral("background: #5aa0e6;"));
    mark_->hide();
    // The drag events go to the data source, never to the view's own reordering.
    table->setAcceptDrops(true);
    table->viewport()->setAcceptDrops(true);
    table->setDropIndicatorShown(false);
    table->viewport()->installEventFilter(this);
}

int PlayListDropTarget::rowAt(QPoint position) const {
    const int row = table_->rowAt(position.y());
    return row < 0 ? table_->model()->rowCount() : row;
}

void PlayListDropTarget::setDropRow(int row, TableViewDropOperation operation) {
    if (operation == TableViewDropOperation::None) {
        mark_->hide();
        return;
    }
    const int rows = table_->model() != nullptr ? table_->model()->rowCount() : 0;
    int y = 0;
    if (row >= 0 && row < rows) {
        const int top = table_->rowViewportPosition(row);
        y = operation == TableViewDropOperation::Below ? top + table_->rowHeight(row) : top;
    } else if (rows > 0) {
        y = table_->rowViewportPosition(rows - 1) + table_->rowHeight(rows - 1);
    }
    // Above the first row the line would sit half outside the viewport.
    y = std::max(0, y - kMarkHeight / 2);
    mark_->setGeometry(0, y, table_->viewport()->width(), kMarkHeight);
    mark_->show();
    mark_->raise();
}

bool PlayListDropTarget::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the viewport kept at the start: while the table is being destroyed its
    // viewport can no longer be asked for, and events still pass.
    if (watched != viewport_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // The table takes file names only; any other drag passes it by.
            if (!drag->mimeData()->hasUrls()) {
                drag->ignore();
                return true;
            }
            const Qt::DropAction action = controller_.validateDrop(
                table_, drag->mimeData(), rowAt(drag->position().toPoint()),
                TableViewDropOperation::On);
            if (action == Qt::IgnoreAction) {
                mark_->hide();
                drag->ignore();
            } else {
                drag->setDropAction(action);
                drag->accept();
            }
            return true;
        }
        case QEvent::DragLeave:
            mark_->hide();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            mark_->hide();
            const bool taken =
                controller_.acceptDrop(table_, drop->mimeData(), rowAt(drop->position().toPoint()),
                                       TableViewDropOperation::On);
            if (taken) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

void setDropRow(QTableView* table, int row, TableViewDropOperation operation) {
    if (auto* target =
            table->findChild<PlayListDropTarget*>(QString(), Qt::FindDirectChildrenOnly)) {
        target->setDropRow(row, operation);
    }
}

}  // namespace rz
