/*
 * Rebuilds part of an already loaded main window: the play list leaves its slot in the central
 * layout and comes back as the lower part of a splitter, with a waveform strip and a list above
 * it. Menu items made from a table follow, then a submenu of nine keyed entries. That submenu is
 * placed behind an action the table creates, so the table must be worked through first. If the
 * play list has no slot in a box layout, nothing is added, menu items included.
 */
#include "app/waveform_panel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QTableView>

#include "waveform/waveform_strip.h"

namespace rz {

namespace {

constexpr int kStripHeight = 140;  // two lanes of envelope with the loop names and overview
constexpr int kListWidth = 220;    // a loop's name and its two marks to the hundredth
// The selectors name the object, so they match only while the list is called loopList; rename both
// together.
const char* const kListStyle =
    "QListWidget#loopList { background: #15171a; color: #e4e6ea; border: 1px solid #2c3036;"
    " font-size: 9pt; }"
    "QListWidget#loopList::item:selected { background: #2a5580; }";

// One row of the menu table. `menu`, `after` and `name` are object names, not visible titles;
// `text` is the untranslated source, looked up when the item is made.
struct Item {
    const char* menu;
    const char* after;  // the item it follows; null: at the top
    const char* name;
    const char* text;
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
    {"menuWindow", nullptr, "waveformMenuItem", QT_TRANSLATE_NOOP("WaveformPanel", "&Waveform"),
     "Ctrl+Shift+W", "displayWaveform:"},
};

// Takes the rows in order and reads the menu's actions afresh for each, since a row may follow an
// item that an earlier row made, as actionAddMarker follows actionSaveLoop. An `after` that the
// menu lacks leaves `before` null, which appends the item at the end.
void addMenuItems(QMainWindow* window) {
    for (const Item& item : kItems) {
        auto* menu = window->findChild<QMenu*>(QString::fromLatin1(item.menu));
        if (menu == nullptr) {
            continue;  // the loader names what is missing when it fills the outlets
        }
        auto* action = new QAction(QCoreApplication::translate("WaveformPanel", item.text), window);
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        action->setProperty("action", QString::fromLatin1(item.action));
        const QList<QAction*> actions = menu->actions();
        QAction* before = actions.isEmpty() ? nullptr : actions.constFirst();
        if (item.after != nullptr) {
            before = nullptr;
            for (qsizetype i = 0; i < actions.size(); ++i) {
                if (actions[i]->objectName() == QLatin1String(item.after)) {
                    before = i + 1 < actions.size() ? actions[i + 1] : nullptr;
                    if (QLatin1String(item.after) == QLatin1String("actionLoop")) {
                        // The separator goes in behind actionLoop and becomes `before`, so the new
                        // item lands between the two. Later rows then find that separator as their
                        // next action, and the group ends up as actionLoop, Save Loop, Add Marker,
                        // Previous Marker, Next Marker, separator.
                        before = menu->insertSeparator(before);
                    }
                }
            }
        }
        menu->insertAction(before, action);
        if (item.after == nullptr) {
            action->setCheckable(true);
            action->setChecked(true);
            menu->insertSeparator(before);
        }
    }
}

// The saved loops 1 to 9 in the list's order, each on its digit: a submenu after the markers.
void addSavedLoopItems(QMainWindow* window) {
    constexpr int kKeyedLoops = 9;  // one a digit key
    auto* controls = window->findChild<QMenu*>(QStringLiteral("menuControls"));
    auto* after = window->findChild<QAction*>(QStringLiteral("actionNextMarker"));
    if (controls == nullptr || after == nullptr) {
        return;
    }
    auto* loops = new QMenu(QCoreApplication::translate("WaveformPanel", "Saved &Loops"), window);
    loops->setObjectName(QStringLiteral("menuSavedLoops"));
    for (int i = 0; i < kKeyedLoops; ++i) {
        auto* action =
            new QAction(QCoreApplication::translate("WaveformPanel", "Loop %1").arg(i + 1), window);
        action->setObjectName(QStringLiteral("actionSavedLoop%1").arg(i + 1));
        // The codes of the digit keys are consecutive: i = 0 gives Ctrl+1 and i = 8 gives Ctrl+9.
        // `loopIndex` counts from 0, while the names and texts count from 1.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        action->setProperty("action", QStringLiteral("recallSavedLoop:"));
        action->setProperty("loopIndex", i);
        loops->addAction(action);
    }
    const QList<QAction*> actions = controls->actions();
    // If `after` is the last action, `next` equals the size and the null appends the submenu.
    const qsizetype next = actions.indexOf(after) + 1;
    controls->insertMenu(next < actions.size() ? actions[next] : nullptr, loops);
}

}  // namespace

void addWaveformPanel(QMainWindow* window) {
    auto* playList = window->findChild<QTableView*>(QStringLiteral("playList"));
    auto* layout = window->centralWidget() != nullptr
                       ? qobject_cast<QBoxLayout*>(window->centralWidget()->layout())
                       : nullptr;
    // indexOf gives -1 when the play list is not directly in this layout, so one check covers
    // every missing piece. The slot is noted now because removing the list loses it.
    const int index = layout != nullptr && playList != nullptr ? layout->indexOf(playList) : -1;
    if (index < 0) {
        return;  // no place for it: the missing outlets stop the start-up
    }
    auto* splitter = new QSplitter(Qt::Vertical, window->centralWidget());
    splitter->setObjectName(QStringLiteral("waveformSplitter"));
    splitter->setChildrenCollapsible(false);

    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("waveformPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* strip = new WaveformStrip(panel);
    strip->setAccessibleName(QCoreApplication::translate("WaveformPanel", "Waveform"));
    strip->setMinimumHeight(kStripHeight / 2);
    row->addWidget(strip, 1);
    auto* list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("loopList"));
    list->setFixedWidth(kListWidth);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    // A right-click only emits customContextMenuRequested; the menu has to come from a slot
    // connected to it.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setAccessibleName(QCoreApplication::translate("WaveformPanel", "Loops and markers"));
    list->setToolTip(QCoreApplication::translate(
        "WaveformPanel",
        "Double-click a loop to play it, a marker to go there; drag the loops into your order; "
        "right-click, or F2 and Delete, to rename or delete"));
    list->setStyleSheet(QString::fromLatin1(kListStyle));
    row->addWidget(list);

    layout->removeWidget(playList);
    // The order of these two calls fixes the indices used next: 0 is the panel, 1 the play list,
    // which takes the extra height when the window grows.
    splitter->addWidget(panel);
    splitter->addWidget(playList);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kStripHeight, playList->minimumHeight()});
    layout->insertWidget(index, splitter, 1);

    addMenuItems(window);
    addSavedLoopItems(window);
}

}  // namespace rz
