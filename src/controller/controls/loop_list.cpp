// The list beside the waveform strip: the named loops in the user's order, then the markers in
// the order of time. A double-click recalls a loop or goes to a marker; the loops are ordered
// by dragging them; the context menu, or F2 and Delete on the current row, renames and deletes.

#include <functional>
#include <utility>

#include <QAbstractItemModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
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
        c.trackMarks->rename(kind, index, name, c.trackStore.get());
    }
}

void deleteListItem(RZController& c, QListWidgetItem* item) {
    c.trackMarks->remove(kindOf(item), item->data(kIndexRole).toInt(), c.trackStore.get());
}

}  // namespace

void RZController::showLoopList() {
    loopList->clear();
    for (int i = 0; i < namedLoops.size(); ++i) {
        const rz::SavedLoop& l = namedLoops[i];
        auto* item = new QListWidgetItem(
            QStringLiteral("\u27f2 %1\n    %2 \u2013 %3")
                .arg(l.name, markText(l.a, l.timeScale), markText(l.b, l.timeScale)),
            loopList);
        item->setData(kKindRole, static_cast<int>(rz::MarkKind::kLoop));
        item->setData(kIndexRole, i);
        item->setData(kIdRole, QVariant::fromValue(l.id));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    for (int i = 0; i < markers.size(); ++i) {
        const rz::SavedMarker& m = markers[i];
        auto* item = new QListWidgetItem(
            QStringLiteral("\u25c6 %1  %2").arg(m.name, markText(m.at, m.timeScale)), loopList);
        item->setData(kKindRole, static_cast<int>(rz::MarkKind::kMarker));
        item->setData(kIndexRole, i);
        // Markers keep the order of time: they are not dragged, and nothing lands on them.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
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
