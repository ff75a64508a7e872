/*
 * Builds the beat grid's menu items in code and adds them to two menus that the window already
 * has, found by object name. An item carries its selector in the dynamic property "action" and,
 * where the command needs a number, a second property such as "bars" or "beats". Nothing is
 * connected here: MainInterface::connectActions later walks the window's children, reads "action"
 * and connects what it finds. The items must therefore be in the window before that walk runs.
 */
#include "app/beat_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>

namespace rz {

namespace {

// The items run from 1 to 16 bars; the key given to some of them is a digit, which works only up
// to 9.
constexpr int kMostBars = 16;

// All four point at string literals. `text` is the untranslated source, and an empty `shortcut`
// means no key; it must not be null, because makeItem reads its first character.
struct Item {
    const char* name;
    const char* text;
    const char* shortcut;
    const char* action;
};

// QT_TRANSLATE_NOOP only marks a text for extraction. The lookup waits for makeItem, when a
// translator can be installed, and both must name the same context, "BeatMenus".
const Item kLoopItems[] = {
    {"actionHalveLoop", QT_TRANSLATE_NOOP("BeatMenus", "&Halve Loop"), "Ctrl+Alt+H", "halveLoop:"},
    {"actionDoubleLoop", QT_TRANSLATE_NOOP("BeatMenus", "&Double Loop"), "Ctrl+Alt+D",
     "doubleLoop:"},
    {"actionLoopEarlier", QT_TRANSLATE_NOOP("BeatMenus", "Move Loop &Earlier"), "Ctrl+Alt+Left",
     "loopEarlier:"},
    {"actionLoopLater", QT_TRANSLATE_NOOP("BeatMenus", "Move Loop &Later"), "Ctrl+Alt+Right",
     "loopLater:"},
};

// Listed in menu order. These items share a window with kLoopItems, so a key may appear once
// across both tables: Qt treats a doubled shortcut as ambiguous and triggers neither action.
const Item kGridItems[] = {
    {"actionSetGridTempo", QT_TRANSLATE_NOOP("BeatMenus", "Set &Tempo\u2026"), "", "setGridTempo:"},
    {"actionTapGridTempo", QT_TRANSLATE_NOOP("BeatMenus", "T&ap Tempo"), "Ctrl+Alt+T",
     "tapGridTempo:"},
    {"actionHalveGridTempo", QT_TRANSLATE_NOOP("BeatMenus", "&Halve Tempo"), "", "halveGridTempo:"},
    {"actionDoubleGridTempo", QT_TRANSLATE_NOOP("BeatMenus", "&Double Tempo"), "",
     "doubleGridTempo:"},
    {"actionFirstBarHere", QT_TRANSLATE_NOOP("BeatMenus", "The &First Bar Starts Here"),
     "Ctrl+Alt+F", "firstBarHere:"},
};

// `parent` owns the action, since QMenu::addAction does not take ownership; it also makes the
// action turn up in the window's findChildren.
QAction* makeItem(QObject* parent, const Item& item) {
    auto* action = new QAction(QCoreApplication::translate("BeatMenus", item.text), parent);
    action->setObjectName(QString::fromLatin1(item.name));
    if (*item.shortcut != '\0') {
        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    }
    action->setProperty("action", QString::fromLatin1(item.action));
    return action;
}

// The group is exclusive by default, so checking one item unchecks the others. All three send
// chooseSnap: and differ only in "snap": 0 for off, 1 for beats, 2 for bars.
void addSnapItems(QMainWindow* window, QMenu* view) {
    view->addSeparator();
    auto* group = new QActionGroup(view);
    const char* texts[] = {QT_TRANSLATE_NOOP("BeatMenus", "S&nap Off"),
                           QT_TRANSLATE_NOOP("BeatMenus", "Snap to &Beats"),
                           QT_TRANSLATE_NOOP("BeatMenus", "Snap to Ba&rs")};
    // Parallel to `texts`: the index is also the "snap" value, so reordering either array changes
    // what an item means.
    const char* names[] = {"snapOffMenuItem", "snapBeatsMenuItem", "snapBarsMenuItem"};
    for (int snap = 0; snap < 3; ++snap) {
        auto* action = makeItem(window, {names[snap], texts[snap], "", "chooseSnap:"});
        action->setProperty("snap", snap);
        action->setCheckable(true);
        // Setting the initial check does not emit triggered(), the signal that connectActions
        // uses, so it sends no chooseSnap:.
        action->setChecked(snap == 0);
        group->addAction(action);
        view->addAction(action);
    }
}

void addGridMenu(QMainWindow* window, QMenu* view) {
    auto* grid = view->addMenu(QCoreApplication::translate("BeatMenus", "Beat &Grid"));
    grid->setObjectName(QStringLiteral("menuBeatGrid"));
    for (const Item& item : kGridItems) {
        grid->addAction(makeItem(window, item));
    }
    auto* meter = grid->addMenu(QCoreApplication::translate("BeatMenus", "Time &Signature"));
    meter->setObjectName(QStringLiteral("menuTimeSignature"));
    // Only the count of beats is sent: "6/8" sends 6 and is named actionMeter6. A second meter
    // with the same count, such as 3/8 beside 3/4, would get the same name and send the same
    // value.
    const std::pair<int, const char*> meters[] = {
        {2, "2/4"}, {3, "3/4"}, {4, "4/4"}, {6, "6/8"}, {7, "7/8"}};
    for (const auto& [beats, text] : meters) {
        auto* action = new QAction(QString::fromLatin1(text), window);
        action->setObjectName(QStringLiteral("actionMeter%1").arg(beats));
        action->setProperty("action", QStringLiteral("setGridMeter:"));
        action->setProperty("beats", beats);
        meter->addAction(action);
    }
    QAction* other = makeItem(
        window,
        {"actionMeterOther", QT_TRANSLATE_NOOP("BeatMenus", "&Other\u2026"), "", "setGridMeter:"});
    // No listed meter has 0 beats, so the receiver of setGridMeter: can tell this item from the
    // fixed ones.
    other->setProperty("beats", 0);
    meter->addAction(other);
}

void addBarLoopItems(QMainWindow* window, QMenu* controls) {
    controls->addSeparator();
    auto* bars =
        controls->addMenu(QCoreApplication::translate("BeatMenus", "Loop &Bars From Here"));
    bars->setObjectName(QStringLiteral("menuLoopBars"));
    for (int n = 1; n <= kMostBars; ++n) {
        auto* action =
            new QAction(n == 1 ? QCoreApplication::translate("BeatMenus", "1 Bar")
                               : QCoreApplication::translate("BeatMenus", "%1 Bars").arg(n),
                        window);
        action->setObjectName(QStringLiteral("actionLoopBars%1").arg(n));
        action->setProperty("action", QStringLiteral("loopBarsFromHere:"));
        action->setProperty("bars", n);
        // The common lengths on keys: one, two, four and eight bars.
        if (n == 1 || n == 2 || n == 4 || n == 8) {
            // The digit keys have consecutive codes, so n = 4 gives Ctrl+Alt+4.
            action->setShortcut(
                QKeySequence(Qt::CTRL | Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + n)));
        }
        bars->addAction(action);
    }
    // These go into the Controls menu itself, below the submenu of bar counts.
    for (const Item& item : kLoopItems) {
        controls->addAction(makeItem(window, item));
    }
}

}  // namespace

// Both menus are looked up before anything is added, so if either is missing the window stays as
// it was. A second call would add every item again.
void addBeatMenus(QMainWindow* window) {
    auto* view = window->findChild<QMenu*>(QStringLiteral("menuView"));
    auto* controls = window->findChild<QMenu*>(QStringLiteral("menuControls"));
    if (view == nullptr || controls == nullptr) {
        return;
    }
    addSnapItems(window, view);
    addGridMenu(window, view);
    addBarLoopItems(window, controls);
}

}  // namespace rz
