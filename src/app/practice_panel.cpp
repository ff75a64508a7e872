/*
 * Gives the play list's slot in the main window to a splitter, with the practice view and loop
 * list in the upper pane and the play list in the lower one, and adds the menu items that go with
 * them. addPracticePanel finds the play list's slot first, builds both panes, then runs the menu
 * helpers, which look up their menus by object name and skip what they cannot find. The items made
 * here are not connected to any slot; they carry the selector they send in their "action"
 * property. PracticeSplitter then governs how the two panes share a shrinking window.
 */
#include "app/practice_panel.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableView>

#include "app/beat_menus.h"
#include "view/practice_view.h"
#include "view/practice_window.h"

namespace rz {

namespace {

constexpr int kViewShare = 3;  // of the room below the controls, at first
constexpr int kPlayListShare = 1;
constexpr int kListWidth = 220;  // a loop's name and its two marks to the hundredth
// Beyond what the view and the play list need at the least, the splitter asks for this much,
// so that its divider moves even when the window is at its smallest.
constexpr int kDividerRoom = 24;
constexpr int kLeastPlayListHeight = 50;  // its header and a row

// One row of a menu table. The name becomes the action's object name, which a later row may give
// as its own `after`, so a row must stand below the one it follows.
struct Item {
    const char* menu;
    const char* after;  // the item it follows; null: at the end
    const char* name;
    // Only marked for translation in the table; makeItem looks the translation up at run time.
    const char* text;
    // An empty string, not null, means no shortcut: makeItem reads its first character.
    const char* shortcut;
    const char* action;
};

// The new items, and where they go. Their keys are free in every menu of the window.
const Item kItems[] = {
    {"menuFile", "actionExport", "actionExportLoop",
     QT_TRANSLATE_NOOP("WaveformPanel", "Export &Loop\u2026"), "Ctrl+Shift+E", "exportLoop:"},
    {"menuControls", "actionLoop", "actionSaveLoop",
     QT_TRANSLATE_NOOP("WaveformPanel", "Sa&ve Loop\u2026"), "Ctrl+Shift+L", "saveLoop:"},
    {"menuControls", "actionSaveLoop", "actionAddMarker",
     QT_TRANSLATE_NOOP("WaveformPanel", "Add &Marker"), "M", "addMarker:"},
    {"menuControls", "actionAddMarker", "actionPreviousMarker",
     QT_TRANSLATE_NOOP("WaveformPanel", "Previous Marker"), "Shift+Left", "previousMarker:"},
    {"menuControls", "actionPreviousMarker", "actionNextMarker",
     QT_TRANSLATE_NOOP("WaveformPanel", "Next Marker"), "Shift+Right", "nextMarker:"},
    {"menuControls", "actionNormalPitch", "actionTuneToA440",
     QT_TRANSLATE_NOOP("WaveformPanel", "&Tune to A440"), "", "tuneToA440:"},
    {"menuWindow", nullptr, "waveformMenuItem", QT_TRANSLATE_NOOP("WaveformPanel", "&Waveform"),
     "Ctrl+Shift+W", "displayWaveform:"},
};

// The View menu: the view's window, its zoom and how it follows the playhead.
const Item kViewItems[] = {
    {"menuView", nullptr, "practiceViewMenuItem",
     QT_TRANSLATE_NOOP("PracticePanel", "&Practice View"), "Ctrl+Shift+P", "displayPracticeView:"},
    {"menuView", nullptr, "actionZoomIn", QT_TRANSLATE_NOOP("PracticePanel", "Zoom &In"), "+",
     "zoomIn:"},
    {"menuView", nullptr, "actionZoomOut", QT_TRANSLATE_NOOP("PracticePanel", "Zoom &Out"), "-",
     "zoomOut:"},
    {"menuView", nullptr, "actionZoomToLoop", QT_TRANSLATE_NOOP("PracticePanel", "Zoom to &Loop"),
     "Z", "zoomToLoop:"},
    {"menuView", nullptr, "followMenuItem", QT_TRANSLATE_NOOP("PracticePanel", "&Follow Playhead"),
     "F", "toggleFollow:"},
    {"menuView", nullptr, "keepCentredMenuItem",
     QT_TRANSLATE_NOOP("PracticePanel", "Keep &Centred"), "", "keepCentred:"},
    {"menuView", nullptr, "pageByPageMenuItem", QT_TRANSLATE_NOOP("PracticePanel", "Page by P&age"),
     "", "pageByPage:"},
    {"menuView", nullptr, "mixChannelsMenuItem",
     QT_TRANSLATE_NOOP("PracticePanel", "&Mix the Channels"), "", "toggleMixedChannels:"},
    {"menuView", nullptr, "chordsPerBeatMenuItem",
     QT_TRANSLATE_NOOP("PracticePanel", "Chords per &Beat"), "", "chordsPerBeat:"},
    {"menuView", nullptr, "chordsPerBarMenuItem",
     QT_TRANSLATE_NOOP("PracticePanel", "Chords per Ba&r"), "", "chordsPerBar:"},
};

// The window owns the action. The context must be the one the table's texts are marked with,
// "WaveformPanel" for kItems and "PracticePanel" for kViewItems, or the lookup finds no
// translation and the source text is shown.
QAction* makeItem(QMainWindow* window, const Item& item, const char* context) {
    auto* action = new QAction(QCoreApplication::translate(context, item.text), window);
    action->setObjectName(QString::fromLatin1(item.name));
    if (*item.shortcut != '\0') {
        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    }
    action->setProperty("action", QString::fromLatin1(item.action));
    return action;
}

// Works through kItems from top to bottom and reads the menu's actions afresh for each row, so
// that a row can follow an item which an earlier row has just inserted.
void addMenuItems(QMainWindow* window) {
    for (const Item& item : kItems) {
        auto* menu = window->findChild<QMenu*>(QString::fromLatin1(item.menu));
        if (menu == nullptr) {
            continue;  // the loader names what is missing when it fills the outlets
        }
        QAction* action = makeItem(window, item, "WaveformPanel");
        const QList<QAction*> actions = menu->actions();
        QAction* before = actions.isEmpty() ? nullptr : actions.constFirst();
        if (item.after != nullptr) {
            // Null makes insertAction append, so an item whose predecessor is not in the menu, or
            // is the last one there, goes to the end.
            before = nullptr;
            for (qsizetype i = 0; i < actions.size(); ++i) {
                if (actions[i]->objectName() == QLatin1String(item.after)) {
                    before = i + 1 < actions.size() ? actions[i + 1] : nullptr;
                    // The separator becomes the insertion point, so the new item lands between
                    // actionLoop and the separator. The rows that follow chain on from there:
                    // Loop, Save Loop, Add Marker, Previous Marker, Next Marker, separator, then
                    // whatever stood after Loop.
                    if (QLatin1String(item.after) == QLatin1String("actionLoop")) {
                        before = menu->insertSeparator(before);
                    }
                }
            }
        }
        menu->insertAction(before, action);
        // Without a predecessor `before` is still the menu's old first action: the item goes to
        // the top, checked, and the separator comes between it and that action. In an empty menu
        // both are appended.
        if (item.after == nullptr) {
            action->setCheckable(true);
            action->setChecked(true);
            menu->insertSeparator(before);
        }
    }
}

// Inserts the View menu just before the Window menu in the menu bar; without a Window menu there
// is no View menu either. The check marks set here are the starting state of the items.
void addViewMenu(QMainWindow* window) {
    auto* windowMenu = window->findChild<QMenu*>(QStringLiteral("menuWindow"));
    if (windowMenu == nullptr) {
        return;
    }
    auto* view = new QMenu(QCoreApplication::translate("PracticePanel", "&View"), window);
    view->setObjectName(QStringLiteral("menuView"));
    window->menuBar()->insertMenu(windowMenu->menuAction(), view);
    // Action groups are exclusive by default, so checking one item of a group unchecks the other.
    // One group holds Keep Centred and Page by Page, the other the two chord items.
    auto* follow = new QActionGroup(view);
    auto* chords = new QActionGroup(view);
    for (const Item& item : kViewItems) {
        QAction* action = makeItem(window, item, "PracticePanel");
        const QLatin1String name(item.name);
        if (name == QLatin1String("actionZoomIn")) {
            // "=" is "+" without Shift on many keyboards.
            action->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
        }
        // Independent switches, in no group. Of these only Follow Playhead starts checked.
        if (name == QLatin1String("practiceViewMenuItem") ||
            name == QLatin1String("followMenuItem") ||
            name == QLatin1String("mixChannelsMenuItem")) {
            action->setCheckable(true);
            action->setChecked(name == QLatin1String("followMenuItem"));
        }
        if (name == QLatin1String("keepCentredMenuItem") ||
            name == QLatin1String("pageByPageMenuItem")) {
            action->setCheckable(true);
            action->setChecked(name == QLatin1String("keepCentredMenuItem"));
            follow->addAction(action);
        }
        if (name == QLatin1String("chordsPerBeatMenuItem") ||
            name == QLatin1String("chordsPerBarMenuItem")) {
            action->setCheckable(true);
            action->setChecked(name == QLatin1String("chordsPerBarMenuItem"));
            chords->addAction(action);
        }
        // The separator goes in ahead of the named item, which splits the menu into five runs: the
        // view's window, the three zoom items, the three follow items, the channel mix and the two
        // chord items.
        if (name == QLatin1String("actionZoomIn") || name == QLatin1String("followMenuItem") ||
            name == QLatin1String("mixChannelsMenuItem") ||
            name == QLatin1String("chordsPerBeatMenuItem")) {
            view->addSeparator();
        }
        view->addAction(action);
    }
}

// The saved loops 1 to 9 in the list's order, each on its digit: a submenu after the loops.
void addSavedLoopItems(QMainWindow* window) {
    constexpr int kKeyedLoops = 9;  // one a digit key
    auto* controls = window->findChild<QMenu*>(QStringLiteral("menuControls"));
    auto* after = window->findChild<QAction*>(QStringLiteral("actionNextLoop"));
    if (controls == nullptr || after == nullptr) {
        return;
    }
    auto* loops = new QMenu(QCoreApplication::translate("WaveformPanel", "Saved &Loops"), window);
    loops->setObjectName(QStringLiteral("menuSavedLoops"));
    for (int i = 0; i < kKeyedLoops; ++i) {
        auto* action =
            new QAction(QCoreApplication::translate("WaveformPanel", "Loop %1").arg(i + 1), window);
        action->setObjectName(QStringLiteral("actionSavedLoop%1").arg(i + 1));
        // The Qt key codes of the digits are consecutive: i = 0 gives Ctrl+1 and i = 8 gives
        // Ctrl+9.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        action->setProperty("action", QStringLiteral("recallSavedLoop:"));
        // All nine items send the same selector, so this zero-based index is what tells them
        // apart: "Loop 1" carries 0.
        action->setProperty("loopIndex", i);
        loops->addAction(action);
    }
    const QList<QAction*> actions = controls->actions();
    // When actionNextLoop is the menu's last action, next equals the size and the submenu is
    // appended.
    const qsizetype next = actions.indexOf(after) + 1;
    controls->insertMenu(next < actions.size() ? actions[next] : nullptr, loops);
}

// A splitter whose least height leaves its divider room to move, and which, as the window
// shrinks, takes the room from the play list before the view.
class PracticeSplitter final : public QSplitter {
public:
    using QSplitter::QSplitter;
    QSize minimumSizeHint() const override {
        return QSplitter::minimumSizeHint() + QSize(0, kDividerRoom);
    }

protected:
    // Lets the base class share out the new height first, then hands the view back what it lost,
    // as far as the play list can spare it. With panes of 300 and 150 that the base class makes
    // 200 and 150, the list can spare 100 above its least height of 50, so the result is 300 and
    // 50.
    void resizeEvent(QResizeEvent* event) override {
        const QList<int> before = sizes();
        QSplitter::resizeEvent(event);
        const QList<int> after = sizes();
        // Acts only when the splitter got lower and the upper pane lost height. Growing, a change
        // of width alone, or an event without a valid old size (height -1) leaves the base class's
        // result as it is.
        if (count() != 2 || before.size() != 2 || after.size() != 2 ||
            event->size().height() >= event->oldSize().height() || before[0] <= after[0]) {
            return;
        }
        // Pane 1 is the play list, whose minimum height addPracticePanel sets. When it is already
        // at that height or below, `back` is not positive and nothing moves.
        const int spare = after[1] - std::max(widget(1)->minimumHeight(), 0);
        const int back = std::min(before[0] - after[0], spare);
        if (back > 0) {
            // What one pane gains the other gives, so the sum of the sizes stays the same.
            setSizes({after[0] + back, after[1] - back});
        }
    }
};

}  // namespace

void addPracticePanel(QMainWindow* window) {
    auto* playList = window->findChild<QTableView*>(QStringLiteral("playList"));
    auto* layout = window->centralWidget() != nullptr
                       ? qobject_cast<QBoxLayout*>(window->centralWidget()->layout())
                       : nullptr;
    // Taken while the play list is still in the layout, because the splitter is to go into this
    // same slot once the list has left it.
    const int index = layout != nullptr && playList != nullptr ? layout->indexOf(playList) : -1;
    if (index < 0) {
        return;  // no place for it: the missing outlets stop the start-up
    }
    auto* splitter = new PracticeSplitter(Qt::Vertical, window->centralWidget());
    splitter->setObjectName(QStringLiteral("waveformSplitter"));
    // Stops the divider at a pane's least size instead of letting a drag hide the pane altogether.
    splitter->setChildrenCollapsible(false);

    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("waveformPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* view = new PracticeView(panel);
    view->setAccessibleName(QCoreApplication::translate("WaveformPanel", "Waveform"));
    row->addWidget(view, 1);
    auto* list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("loopList"));
    list->setFixedWidth(kListWidth);
    list->setMinimumHeight(0);
    // With the move action below, a drag inside the list reorders its rows instead of copying
    // them.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    // A right click makes the list emit customContextMenuRequested; the list shows no menu of its
    // own.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setAccessibleName(QCoreApplication::translate("WaveformPanel", "Loops and markers"));
    list->setToolTip(QCoreApplication::translate(
        "WaveformPanel",
        "Double-click a loop to play it, a marker to go there; drag the loops into your order; "
        "right-click, or F2 and Delete, to rename or delete"));
    row->addWidget(list);

    // The order of the two addWidget calls counts: the panel must be pane 0 and the play list pane
    // 1, since the stretch factors, the sizes and PracticeSplitter::resizeEvent go by these
    // indexes.
    layout->removeWidget(playList);
    playList->setMinimumHeight(kLeastPlayListHeight);
    splitter->addWidget(panel);
    splitter->addWidget(playList);
    // The view takes the room a larger window gives; the play list keeps what it has.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Shared out in this proportion at the first layout: most of the room to the view.
    splitter->setSizes({kViewShare, kPlayListShare});
    layout->insertWidget(index, splitter, 1);

    addMenuItems(window);
    addSavedLoopItems(window);
    addViewMenu(window);
    addBeatMenus(window);
}

// Made without a parent, so the returned pointer is its only owner.
std::unique_ptr<QWidget> makePracticeWindow() {
    return std::make_unique<PracticeWindow>();
}

}  // namespace rz
