// The Keys pane and its wiring to the menus' items and their stored keys.

#include "controller/prefs/keys_pane.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "controller/controls/continuous_controls.h"
#include "controller/features/key_bindings.h"
#include "controller/prefs/midi_pane.h"
#include "ui/key_capture.h"

namespace rz {
namespace {

constexpr int kActionRole = Qt::UserRole;  // a row's item, by its object name
constexpr int kKeyColumn = 1;

// Walks depth first, so a submenu's items take the submenu's place in the order. The visibility
// test comes before the descent: a hidden submenu drops out with everything in it.
void addMenuActions(const QMenu* menu, QList<QAction*>& into) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        if (action->menu() != nullptr) {
            addMenuActions(action->menu(), into);
        } else {
            into.append(action);
        }
    }
}

// The menu path of an item: "Controls ▸ Saved Loops ▸ Loop 1".
QString pathOf(const QAction* action, const QMenuBar* menus) {
    // Looks for the top menu that holds the item at any depth, through the same walk that lists
    // the items. A hidden item is therefore not found here and gets its bare text from the last
    // line.
    for (QAction* top : menus->actions()) {
        if (top->menu() == nullptr) {
            continue;
        }
        QList<QAction*> within;
        addMenuActions(top->menu(), within);
        if (!within.contains(action)) {
            continue;
        }
        QString path = plainMenuText(top->text());
        for (QAction* sub : top->menu()->actions()) {
            // Names a submenu only when it holds the item directly. For "Loop 1" in "Saved Loops"
            // this adds the middle part of the path; an item lying straight in the top menu gets
            // no middle part.
            if (sub->menu() != nullptr && sub->menu()->actions().contains(action)) {
                path += QStringLiteral(" \u25b8 ") + plainMenuText(sub->text());
            }
        }
        return path + QStringLiteral(" \u25b8 ") + plainMenuText(action->text());
    }
    return plainMenuText(action->text());
}

QString keyText(const QAction* action) {
    return action->shortcut().toString(QKeySequence::NativeText);
}

// Finds a widget of the pane by its object name, at any depth. The assertion is compiled out of
// builds without assertions, where a wrong name or type gives null, so names here and in the pane
// must change together.
template <typename T>
T* child(QWidget* pane, const char* name) {
    auto* found = pane->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT_X(found != nullptr, "KeysPane", name);
    return found;
}

}  // namespace

// The list reflects what is visible at the time of the call; connectKeys hands it to the key
// bindings once, before the pane is made.
QList<QAction*> menuActions(const QMenuBar* menus) {
    QList<QAction*> actions;
    for (QAction* top : menus->actions()) {
        if (top->menu() != nullptr && top->isVisible()) {
            addMenuActions(top->menu(), actions);
        }
    }
    return actions;
}

// A single mark is dropped and a doubled one stands for a real ampersand: "Cut && &Paste" reads
// "Cut & Paste". A mark at the very end is dropped too.
QString plainMenuText(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                // Steps over the second mark of the pair, which would otherwise be taken for the
                // start of a mnemonic.
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// The pane widget becomes the parent and deletes this object, so the caller keeps no pointer. The
// bindings must already hold their items, because the table is filled from them here.
KeysPane::KeysPane(QWidget* pane, const QMenuBar* menus, KeyBindings& keys)
    : QObject(pane),
      menus_(menus),
      keys_(keys),
      table_(child<QTreeWidget>(pane, "keysTable")),
      capture_(child<KeyCapture>(pane, "keyCaptureButton")),
      clear_(child<QPushButton>(pane, "clearKeyButton")),
      restore_(child<QPushButton>(pane, "restoreKeysButton")),
      clash_(child<QLabel>(pane, "keyClashLabel")),
      useAnyway_(child<QPushButton>(pane, "useKeyAnywayButton")) {
    table_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->header()->setStretchLastSection(false);
    fill();
    hideClash();
    showChoice();
    // The code that sets a key does not write to the table; the new text arrives through this
    // signal, whoever made the change.
    connect(&keys_, &KeyBindings::keysChanged, this, &KeysPane::showKeys);
    // Another row ends a capture under way and drops a pending clash, so a key pressed for one
    // item cannot land on the next.
    connect(table_, &QTreeWidget::currentItemChanged, this, [this] {
        capture_->setCapturing(false);
        hideClash();
        showChoice();
    });
    connect(capture_, &KeyCapture::captured, this, &KeysPane::takeKey);
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (QAction* action = chosenAction()) {
            hideClash();
            keys_.setKey(action, QKeySequence());
        }
    });
    connect(restore_, &QPushButton::clicked, this, [this] {
        hideClash();
        keys_.restoreDefaults();
    });
    connect(useAnyway_, &QPushButton::clicked, this, [this] {
        // The pointer clears itself if the item is destroyed while the question is open; then
        // there is nothing left to give the key to.
        if (clashFor_.isNull()) {
            hideClash();
            return;
        }
        // The holder is looked up again because the bindings may have changed since the clash was
        // shown. It loses the key before the new item gets it, so the two do not share it in
        // between.
        if (QAction* holder = keys_.holderOf(clashKey_, clashFor_)) {
            keys_.setKey(holder, QKeySequence());
        }
        keys_.setKey(clashFor_, clashKey_);
        // Comes last because it wipes the item and the key used just above.
        hideClash();
    });
}

// Builds a two-level table: a heading for each menu, and below it one row for each item the
// bindings know. Clearing removes all rows, including those the MIDI half adds, so this has to run
// before that half is built.
void KeysPane::fill() {
    table_->clear();
    QTreeWidgetItem* menuRow = nullptr;
    const QMenu* menuOfRow = nullptr;
    const QList<QAction*> bound = keys_.actions();
    for (QAction* top : menus_->actions()) {
        if (top->menu() == nullptr || !top->isVisible()) {
            continue;
        }
        QList<QAction*> within;
        addMenuActions(top->menu(), within);
        for (QAction* action : within) {
            if (!bound.contains(action)) {
                continue;
            }
            // The heading is made when the first bound item of a menu turns up, so a menu without
            // any gets no empty heading.
            if (menuOfRow != top->menu()) {
                menuOfRow = top->menu();
                menuRow = new QTreeWidgetItem(table_, {plainMenuText(top->text())});
                // Enabled but not selectable: a heading is no choice. It also carries no object
                // name, so chosenAction finds nothing for it.
                menuRow->setFlags(Qt::ItemIsEnabled);
                menuRow->setExpanded(true);
            }
            // Drops the top menu, which the heading already shows: "Controls ▸ Saved Loops ▸ Loop
            // 1" becomes "Saved Loops ▸ Loop 1".
            const QString name = pathOf(action, menus_).section(QStringLiteral(" \u25b8 "), 1);
            auto* row = new QTreeWidgetItem(menuRow, {name, keyText(action)});
            // The object name is the link from row to item that rowOf and chosenAction follow, so
            // it has to be unique among the items.
            row->setData(0, kActionRole, action->objectName());
        }
    }
    table_->expandAll();
}

// Rewrites the key column in place instead of refilling, which keeps the current row and the MIDI
// rows.
void KeysPane::showKeys() {
    for (QAction* action : keys_.actions()) {
        if (QTreeWidgetItem* row = rowOf(action)) {
            row->setText(kKeyColumn, keyText(action));
        }
    }
    showChoice();
}

// Searches exactly the two levels that fill builds, comparing object names.
QTreeWidgetItem* KeysPane::rowOf(const QAction* action) const {
    for (int m = 0; m < table_->topLevelItemCount(); ++m) {
        QTreeWidgetItem* menu = table_->topLevelItem(m);
        for (int i = 0; i < menu->childCount(); ++i) {
            if (menu->child(i)->data(0, kActionRole).toString() == action->objectName()) {
                return menu->child(i);
            }
        }
    }
    return nullptr;
}

QAction* KeysPane::chosenAction() const {
    const QTreeWidgetItem* row = table_->currentItem();
    if (row == nullptr) {
        return nullptr;
    }
    const QString name = row->data(0, kActionRole).toString();
    for (QAction* action : keys_.actions()) {
        // A heading or a continuous control's row gives an empty name; without this test it would
        // match an item that has no object name.
        if (!name.isEmpty() && action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

// Capturing needs a chosen item, clearing needs one that has a key. Has to run after a change of
// row or of keys.
void KeysPane::showChoice() {
    const bool chosen = chosenAction() != nullptr;
    capture_->setEnabled(chosen);
    clear_->setEnabled(chosen && !chosenAction()->shortcut().isEmpty());
}

// Gives the captured key to the chosen item unless another item holds it. In that case no binding
// changes yet: the item and key are remembered, and the button beside the message completes the
// exchange.
void KeysPane::takeKey(const QKeySequence& key) {
    QAction* action = chosenAction();
    if (action == nullptr) {
        return;
    }
    if (QAction* holder = keys_.holderOf(key, action)) {
        clashFor_ = action;
        clashKey_ = key;
        //: A key the user pressed for a menu item, already the key of another item.
        clash_->setText(tr("%1 is already the key of \u201c%2\u201d.")
                            .arg(key.toString(QKeySequence::NativeText), pathOf(holder, menus_)));
        clash_->show();
        useAnyway_->show();
        return;
    }
    hideClash();
    keys_.setKey(action, key);
    showChoice();
}

void KeysPane::hideClash() {
    clashFor_.clear();
    clashKey_ = QKeySequence();
    clash_->clear();
    clash_->hide();
    useAnyway_->hide();
}

}  // namespace rz

// Brings the Keys pane to the front; calling it again does not hide it.
void RZController::toggleKeysPreferenceView(QObject*) {
    setActivePrefView(keysPrefView, true);
}

// The order matters. The bindings get their items before KeysPane fills its table from them, and
// MidiPane comes after KeysPane because it adds rows to that same table. The stored MIDI bindings
// are loaded before MidiPane, whose constructor shows them.
void RZController::connectKeys() {
    const QMenuBar* menus = mainWindow->menuBar();
    keyBindings->attach(*prefs, rz::menuActions(menus));
    new rz::KeysPane(keysPrefView, menus, *keyBindings);

    // A bound pedal sends its item's action, as the item's key does.
    connect(midiInputs.get(), &rz::MidiInputs::received, midiBindings.get(),
            &rz::MidiBindings::handle);
    connect(midiBindings.get(), &rz::MidiBindings::actionTriggered, this,
            [this](const QString& name) {
                for (QAction* action : keyBindings->actions()) {
                    if (action->objectName() == name && action->isEnabled()) {
                        action->trigger();
                    }
                }
            });
    connect(midiBindings.get(), &rz::MidiBindings::controlMoved, this,
            [this](const QString& id, int value) {
                // The temporary byte array lives until the call returns, so the pointer is good
                // for the length of the call.
                rz::moveContinuousControl(mainWindow, id.toLatin1().constData(), value);
            });
    midiBindings->load(*prefs);
    new rz::MidiPane(keysPrefView, *midiInputs, *midiBindings, *prefs);
    // Set last, when the receivers are connected and the bindings loaded, so that the first
    // message from the input already meets them.
    midiInputs->setChoice(prefs->value(rz::settings::kMidiInput).toString());
}
