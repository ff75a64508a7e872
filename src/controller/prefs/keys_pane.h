#pragma once

// The Keys pane of the preferences window: every menu item with its key, grouped by menu. The
// user picks an item and presses its new key, or clears it, or gives every item its default
// key back; a key that another item has is not taken until the user says so, naming that item.
// GUI thread.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace rz {

class KeyBindings;
class KeyCapture;

// The items of the menus of `menus`, their submenus' included, in the menus' order; separators,
// submenus themselves and hidden items left out.
QList<QAction*> menuActions(const QMenuBar* menus);
// A menu item's text as the user reads it, without its mnemonic marks.
QString plainMenuText(const QString& text);

class KeysPane : public QObject {
    Q_OBJECT

public:
    KeysPane(QWidget* pane, const QMenuBar* menus, KeyBindings& keys);

    // The table's row of `action`, or none.
    QTreeWidgetItem* rowOf(const QAction* action) const;

private:
    void fill();
    void showKeys();
    void showChoice();
    QAction* chosenAction() const;
    void takeKey(const QKeySequence& key);
    void hideClash();

    const QMenuBar* menus_;
    KeyBindings& keys_;
    QTreeWidget* table_;
    KeyCapture* capture_;
    QPushButton* clear_;
    QPushButton* restore_;
    QLabel* clash_;
    QPushButton* useAnyway_;
    // The key pressed for an item while another has it, until the user gives it or not.
    QPointer<QAction> clashFor_;
    QKeySequence clashKey_;
};

}  // namespace rz
