// The list beside the waveform strip: the named loops in the user's order, then the markers in
// the order of time. A double-click recalls a loop or goes to a marker; the loops are ordered
// by dragging them; the context menu, or F2 and Delete on the current row, renames and deletes.

#include <algorithm>
#include <functional>
#include <utility>

#include <QAbstractItemModel>
#include <QAction>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include "controller/controller.h"
#include "engine/time_text.h"

using rz::media::QTMakeTime;

namespace {

constexpr int kKindRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kIdRole = Qt::UserRole + 2;

rz::MarkKind kindOf(const QListWidgetItem* item) {
    return static_cast<rz::MarkKind>(item->data(kKindRole).toInt());
}

QString markText(int64_t value, int32_t scale) {
    return rz::stringFromQTTimeMark(QTMakeTime(value, scale)).value_or(QString());
}

// The room for a mark's name on its row: the list's width less its frame, a scroll bar, the
// row's padding and the sign before the name. A longer name ends in an ellipsis; the row's
// tool tip gives it whole.
int listNameWidth(QListWidget& list) {
    list.ensurePolished();  // the style sheet's font
    constexpr int kPadding = 12;
    const QFontMetrics metrics(list.font());
    const int width = list.width() - 2 * list.frameWidth() -
                      list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - kPadding -
                      metrics.horizontalAdvance(QStringLiteral("\u27f2 "));
    return std::max(width, metrics.averageCharWidth() * 4);
}

// F2 and Delete on the list's current row rename and delete it. While the list has the focus
// they are its own: the window's Delete would remove the play list's entry instead.
class ListKeys final : public QObject {
public:
    using Act = std::function<void(QListWidgetItem*)>;
    ListKeys(QListWidget* list, Act rename, Act remove)
        : QObject(list), list_(list), rename_(std::move(rename)), remove_(std::move(remove)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool ours = (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete) &&
                          (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!ours) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // delivered to the list as a key press
            return true;
        }
        if (QListWidgetItem* item = list_->currentItem(); item != nullptr && item->isSelected()) {
            (key->key() == Qt::Key_F2 ? rename_ : remove_)(item);
        }
        return true;
    }

private:
    QListWidget* const list_;
    const Act rename_;
    const Act remove_;
};

void renameListItem(RZController& c, QListWidgetItem* item) {
    const rz::MarkKind kind = kindOf(item);
    const int index = item->data(kIndexRole).toInt();
    if (index < 0 || index >= c.trackMarks->count(kind)) {
        return;
    }
    bool accepted = false;
    const QString name =
        QInputDialog::getText(c.mainWindow,
                              kind == rz::MarkKind::kLoop ? RZController::tr("Rename Loop")
                                                          : RZController::tr("Rename Marker"),
                              RZController::tr("New name:"), QLineEdit::Normal,
                              c.trackMarks->name(kind, index), &accepted);
    if (accepted) {
        std::invoke(
            kind == rz::MarkKind::kLoop ? &RZController::renameLoop : &RZController::renameMarker,
            c, index, name);
    }
}

void deleteListItem(RZController& c, QListWidgetItem* item) {
    const int index = item->data(kIndexRole).toInt();
    std::invoke(kindOf(item) == rz::MarkKind::kLoop ? &RZController::deleteLoop
                                                    : &RZController::deleteMarker,
                c, index);
}

}  // namespace

void RZController::showLoopList() {
    // The row that was current stays current, found by its mark's id (by its index for a mark
    // kept only for this run): a rename leaves it where it was, a delete leaves no row chosen.
    const QListWidgetItem* was = loopList->currentItem();
    const bool wasSelected = was != nullptr && was->isSelected();
    const int wasKind = was != nullptr ? was->data(kKindRole).toInt() : -1;
    const int64_t wasId = was != nullptr ? was->data(kIdRole).toLongLong() : 0;
    const int wasIndex = was != nullptr ? was->data(kIndexRole).toInt() : -1;
    loopList->clear();
    const int nameWidth = listNameWidth(*loopList);
    QListWidgetItem* current = nullptr;
    const auto add = [&](rz::MarkKind kind, int index, int64_t id, const QString& name,
                         const QString& text) {
        auto* item = new QListWidgetItem(text, loopList);
        item->setData(kKindRole, static_cast<int>(kind));
        item->setData(kIndexRole, index);
        item->setData(kIdRole, QVariant::fromValue(id));
        item->setToolTip(name);
        if (static_cast<int>(kind) == wasKind && (wasId != 0 ? id == wasId : index == wasIndex)) {
            current = item;
        }
        return item;
    };
    const QFontMetrics metrics(loopList->font());
    for (int i = 0; i < namedLoops.size(); ++i) {
        const rz::SavedLoop& l = namedLoops[i];
        const QString name = metrics.elidedText(l.name, Qt::ElideRight, nameWidth);
        add(rz::MarkKind::kLoop, i, l.id, l.name,
            QStringLiteral("\u27f2 %1\n    %2 \u2013 %3")
                .arg(name, markText(l.a, l.timeScale), markText(l.b, l.timeScale)))
            ->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    for (int i = 0; i < markers.size(); ++i) {
        const rz::SavedMarker& m = markers[i];
        const QString time = markText(m.at, m.timeScale);
        const QString name =
            metrics.elidedText(m.name, Qt::ElideRight,
                               nameWidth - metrics.horizontalAdvance(QStringLiteral("  ") + time));
        // Markers keep the order of time: they are not dragged, and nothing lands on them.
        add(rz::MarkKind::kMarker, i, m.id, m.name, QStringLiteral("\u25c6 %1  %2").arg(name, time))
            ->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    if (current != nullptr) {
        loopList->setCurrentItem(current, wasSelected ? QItemSelectionModel::ClearAndSelect
                                                      : QItemSelectionModel::NoUpdate);
    } else {
        loopList->setCurrentItem(nullptr);
    }
}

int RZController::chosenLoop() const {
    const QListWidgetItem* item = loopList->currentItem();
    if (item == nullptr || !item->isSelected() || kindOf(item) != rz::MarkKind::kLoop) {
        return -1;
    }
    const int index = item->data(kIndexRole).toInt();
    return index < namedLoops.size() ? index : -1;
}

void RZController::connectLoopList() {
    // Edit > Undo and Redo say what they would take back or make again, and are off when
    // nothing is there.
    auto* undoItem = mainWindow->findChild<QAction*>(QStringLiteral("actionUndo"));
    auto* redoItem = mainWindow->findChild<QAction*>(QStringLiteral("actionRedo"));
    if (undoItem != nullptr && redoItem != nullptr) {
        const auto showHistory = [this, undoItem, redoItem] {
            undoItem->setEnabled(markHistory->canUndo());
            undoItem->setText(markHistory->canUndo() ? tr("&Undo %1").arg(markHistory->undoText())
                                                     : tr("&Undo"));
            redoItem->setEnabled(markHistory->canRedo());
            redoItem->setText(markHistory->canRedo() ? tr("&Redo %1").arg(markHistory->redoText())
                                                     : tr("&Redo"));
        };
        connect(markHistory.get(), &rz::MarkHistory::changed, this, showHistory);
        showHistory();
    }
    connect(loopList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int index = item->data(kIndexRole).toInt();
        if (kindOf(item) == rz::MarkKind::kLoop) {
            recallLoop(index);
        } else {
            goToMarker(index);
        }
    });
    // A drag has moved a loop's row: the loops' new order is read from the rows once the drop
    // is over (the list removes the dragged row after this signal).
    connect(loopList->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QList<int64_t> ids;
        for (int row = 0; row < loopList->count(); ++row) {
            const QListWidgetItem* item = loopList->item(row);
            if (kindOf(item) == rz::MarkKind::kLoop) {
                ids.append(item->data(kIdRole).toLongLong());
            }
        }
        QTimer::singleShot(0, this, [this, ids] { orderLoops(ids); });
    });
    connect(loopList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = loopList->itemAt(at);
        if (item == nullptr) {
            return;
        }
        QMenu menu(loopList);
        QAction* rename = menu.addAction(tr("Rename\u2026"));
        QAction* remove = menu.addAction(tr("Delete"));
        QAction* chosen = menu.exec(loopList->viewport()->mapToGlobal(at));
        if (chosen == rename) {
            renameListItem(*this, item);
        } else if (chosen == remove) {
            deleteListItem(*this, item);
        }
    });
    loopList->installEventFilter(new ListKeys(
        loopList, [this](QListWidgetItem* item) { renameListItem(*this, item); },
        [this](QListWidgetItem* item) { deleteListItem(*this, item); }));
}
