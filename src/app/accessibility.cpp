/*
 * Walks the finished windows once and gives their controls names, descriptions, keyboard focus and
 * a Tab order. Two tables pair object names with translatable texts; the place of an entry in the
 * main window's table also decides when Tab reaches that control. For each window, makeAccessible
 * first names the controls of the general table, then chains the toolbar buttons and after them
 * the main table's controls, and last adjusts the table views. Controls are found by object name
 * alone, so a widget renamed without its entry is passed over without any message.
 */
#include "app/accessibility.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCoreApplication>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "app/accessible_values.h"

namespace rz {
namespace {

// One row of either table. The texts are the untranslated sources, marked with QT_TRANSLATE_NOOP
// so that the translation tools collect them, and are translated only when a widget is described.
struct Described {
    // Must equal the widget's objectName() exactly, case included, as the lookup compares nothing
    // else.
    const char* objectName;
    // Empty where the widget's existing name is to stay. Both texts may be empty: "practiceView"
    // and "loopList" have rows only for their place in the Tab order.
    const char* name;
    const char* description;  // empty where the name says it all
};

// The context has to be the same "Accessibility" that the tables' QT_TRANSLATE_NOOP uses, or the
// lookup finds no translation and the English source is shown. The result is the text in the
// language loaded at the call; a translator installed afterwards does not change names already
// set.
QString tr(const char* text) {
    return QCoreApplication::translate("Accessibility", text);
}

// In the order Tab goes through the main window.
const Described kMainWindow[] = {
    {"goToStartButton", QT_TRANSLATE_NOOP("Accessibility", "Go to Start"),
     QT_TRANSLATE_NOOP("Accessibility",
                       "Goes to the start of the track, or to mark A while looping")},
    {"skipBack60Button", QT_TRANSLATE_NOOP("Accessibility", "Back 60 Seconds"), ""},
    {"skipBack10Button", QT_TRANSLATE_NOOP("Accessibility", "Back 10 Seconds"), ""},
    {"skipBack1Button", QT_TRANSLATE_NOOP("Accessibility", "Back 1 Second"), ""},
    {"playBackwardButton", QT_TRANSLATE_NOOP("Accessibility", "Play Backward"),
     QT_TRANSLATE_NOOP("Accessibility", "Plays the selected track backwards")},
    {"pauseButton", QT_TRANSLATE_NOOP("Accessibility", "Pause"), ""},
    {"playForwardButton", QT_TRANSLATE_NOOP("Accessibility", "Play"),
     QT_TRANSLATE_NOOP("Accessibility", "Plays the selected track, or pauses it while it plays")},
    {"skip1Button", QT_TRANSLATE_NOOP("Accessibility", "Forward 1 Second"), ""},
    {"skip10Button", QT_TRANSLATE_NOOP("Accessibility", "Forward 10 Seconds"), ""},
    {"skip30Button", QT_TRANSLATE_NOOP("Accessibility", "Forward 30 Seconds"), ""},
    {"skip60Button", QT_TRANSLATE_NOOP("Accessibility", "Forward 60 Seconds"), ""},
    {"skip300Button", QT_TRANSLATE_NOOP("Accessibility", "Forward 5 Minutes"), ""},
    {"cueSlider", QT_TRANSLATE_NOOP("Accessibility", "Position"),
     QT_TRANSLATE_NOOP("Accessibility", "Where in the track it plays")},
    {"markAButton", QT_TRANSLATE_NOOP("Accessibility", "Set Mark A"),
     QT_TRANSLATE_NOOP("Accessibility", "Marks the start of the passage to repeat here")},
    {"markBButton", QT_TRANSLATE_NOOP("Accessibility", "Set Mark B"),
     QT_TRANSLATE_NOOP("Accessibility", "Marks the end of the passage to repeat here")},
    {"loopButton", QT_TRANSLATE_NOOP("Accessibility", "Loop A to B"),
     QT_TRANSLATE_NOOP("Accessibility", "Repeats the passage from mark A to mark B")},
    {"resetMarksButton", QT_TRANSLATE_NOOP("Accessibility", "Reset A/B"),
     QT_TRANSLATE_NOOP("Accessibility", "Puts the marks back at the start and the end")},
    {"speedDownButton", QT_TRANSLATE_NOOP("Accessibility", "Slower"), ""},
    {"speedSlider", QT_TRANSLATE_NOOP("Accessibility", "Speed"),
     QT_TRANSLATE_NOOP("Accessibility", "0.35 to 2.5 times normal speed; the pitch stays")},
    {"speedUpButton", QT_TRANSLATE_NOOP("Accessibility", "Faster"), ""},
    {"speedResetButton", QT_TRANSLATE_NOOP("Accessibility", "Reset Speed"),
     QT_TRANSLATE_NOOP("Accessibility", "Shows the speed; sets it back to normal")},
    {"speed05Button", QT_TRANSLATE_NOOP("Accessibility", "Half Speed"), ""},
    {"speed075Button", QT_TRANSLATE_NOOP("Accessibility", "Three-Quarter Speed"), ""},
    {"speed150Button", QT_TRANSLATE_NOOP("Accessibility", "One and a Half Times Speed"), ""},
    {"speed20Button", QT_TRANSLATE_NOOP("Accessibility", "Double Speed"), ""},
    {"semiToneDownButton", QT_TRANSLATE_NOOP("Accessibility", "Semitone Down"), ""},
    {"pitchSlider", QT_TRANSLATE_NOOP("Accessibility", "Pitch"),
     QT_TRANSLATE_NOOP("Accessibility",
                       "Shifts the pitch by semitones and cents; the speed stays")},
    {"semiToneUpButton", QT_TRANSLATE_NOOP("Accessibility", "Semitone Up"), ""},
    {"pitchResetButton", QT_TRANSLATE_NOOP("Accessibility", "Reset Pitch"),
     QT_TRANSLATE_NOOP("Accessibility", "Shows the pitch shift; sets it back to none")},
    {"bassMinButton", QT_TRANSLATE_NOOP("Accessibility", "Least Bass"), ""},
    {"bassSlider", QT_TRANSLATE_NOOP("Accessibility", "Bass"),
     QT_TRANSLATE_NOOP("Accessibility", "0 to 256; 128 is flat")},
    {"bassMaxButton", QT_TRANSLATE_NOOP("Accessibility", "Most Bass"), ""},
    {"bassResetButton", QT_TRANSLATE_NOOP("Accessibility", "Reset Bass"),
     QT_TRANSLATE_NOOP("Accessibility", "Shows the bass; sets it back to flat")},
    {"trebleMinButton", QT_TRANSLATE_NOOP("Accessibility", "Least Treble"), ""},
    {"trebleSlider", QT_TRANSLATE_NOOP("Accessibility", "Treble"),
     QT_TRANSLATE_NOOP("Accessibility", "0 to 256; 128 is flat")},
    {"trebleMaxButton", QT_TRANSLATE_NOOP("Accessibility", "Most Treble"), ""},
    {"trebleResetButton", QT_TRANSLATE_NOOP("Accessibility", "Reset Treble"),
     QT_TRANSLATE_NOOP("Accessibility", "Shows the treble; sets it back to flat")},
    {"balanceLeftMaxButton", QT_TRANSLATE_NOOP("Accessibility", "Balance Full Left"), ""},
    {"balanceSlider", QT_TRANSLATE_NOOP("Accessibility", "Balance"),
     QT_TRANSLATE_NOOP("Accessibility", "-1 is the left channel only, 1 the right only")},
    {"balanceRightMaxButton", QT_TRANSLATE_NOOP("Accessibility", "Balance Full Right"), ""},
    {"balanceResetButton", QT_TRANSLATE_NOOP("Accessibility", "Reset Balance"),
     QT_TRANSLATE_NOOP("Accessibility", "Shows the balance; sets it back to the centre")},
    {"volumeMinButton", QT_TRANSLATE_NOOP("Accessibility", "Silence"), ""},
    {"gainSlider", QT_TRANSLATE_NOOP("Accessibility", "Gain"),
     QT_TRANSLATE_NOOP("Accessibility", "How loud it plays, 0 to 1")},
    {"volumeMaxButton", QT_TRANSLATE_NOOP("Accessibility", "Full Gain"), ""},
    {"gainResetButton", QT_TRANSLATE_NOOP("Accessibility", "Reset Gain"),
     QT_TRANSLATE_NOOP("Accessibility", "Shows the gain; sets it back to half")},
    {"resetAudioButton", QT_TRANSLATE_NOOP("Accessibility", "Reset All Sound Settings"),
     QT_TRANSLATE_NOOP(
         "Accessibility",
         "Gain, bass, treble, balance, speed and pitch back to their starting values")},
    // The strip and the loops list above the play list keep the names they were made with.
    {"practiceView", "", ""},
    {"loopList", "", ""},
    {"playList", QT_TRANSLATE_NOOP("Accessibility", "Play List"),
     QT_TRANSLATE_NOOP("Accessibility", "The tracks to practise; a double-click plays one")},
    {"addFilesButton", QT_TRANSLATE_NOOP("Accessibility", "Add Files to the Play List"), ""},
    {"removeListEntryButton", QT_TRANSLATE_NOOP("Accessibility", "Remove from Play List"), ""},
};

// The other windows' controls whose title does not say what they do; their order is the
// designed one.
const Described kOtherWindows[] = {
    {"audioRecordButton", QT_TRANSLATE_NOOP("Accessibility", "Record"),
     QT_TRANSLATE_NOOP("Accessibility", "Starts and stops recording the sound input")},
    {"recordingStartStopButton", QT_TRANSLATE_NOOP("Accessibility", "Start or Stop Recording"), ""},
    {"colorMatrix", QT_TRANSLATE_NOOP("Accessibility", "Text Colour"), ""},
    {"movieName", QT_TRANSLATE_NOOP("Accessibility", "Name"), ""},
    {"duration", QT_TRANSLATE_NOOP("Accessibility", "Duration"), ""},
    {"formatInInfo", QT_TRANSLATE_NOOP("Accessibility", "Format"), ""},
    {"copyright", QT_TRANSLATE_NOOP("Accessibility", "Copyright"), ""},
    {"movieSize", QT_TRANSLATE_NOOP("Accessibility", "Size"), ""},
    // The level meters: each channel's bands, lowest first, and its level in decibels, which
    // keeps the number it shows as its name.
    {"meterView1", QT_TRANSLATE_NOOP("Accessibility", "Left Channel Bands"), ""},
    {"meterView1Band3", QT_TRANSLATE_NOOP("Accessibility", "Left, Lowest Band"), ""},
    {"meterView1Band2", QT_TRANSLATE_NOOP("Accessibility", "Left, Lower Middle Band"), ""},
    {"meterView1Band1", QT_TRANSLATE_NOOP("Accessibility", "Left, Upper Middle Band"), ""},
    {"meterView1Band0", QT_TRANSLATE_NOOP("Accessibility", "Left, Highest Band"), ""},
    {"meterView2", QT_TRANSLATE_NOOP("Accessibility", "Right Channel Bands"), ""},
    {"meterView2Band3", QT_TRANSLATE_NOOP("Accessibility", "Right, Lowest Band"), ""},
    {"meterView2Band2", QT_TRANSLATE_NOOP("Accessibility", "Right, Lower Middle Band"), ""},
    {"meterView2Band1", QT_TRANSLATE_NOOP("Accessibility", "Right, Upper Middle Band"), ""},
    {"meterView2Band0", QT_TRANSLATE_NOOP("Accessibility", "Right, Highest Band"), ""},
    {"audioLevelLeft", "", QT_TRANSLATE_NOOP("Accessibility", "Left channel level in dB")},
    {"audioLevelRight", "", QT_TRANSLATE_NOOP("Accessibility", "Right channel level in dB")},
    // Qt's own: the buttons that show what does not fit, and the table's select-all corner.
    {"qt_menubar_ext_button", QT_TRANSLATE_NOOP("Accessibility", "More Menus"), ""},
    {"qt_toolbar_ext_button", QT_TRANSLATE_NOOP("Accessibility", "More Toolbar Items"), ""},
};

// An empty name keeps the one the widget has (its own, or the text it shows).
void describe(QWidget* widget, const Described& entry) {
    // Only the first character is looked at, so a row states a missing text as "" and never as a
    // null pointer.
    if (*entry.name != '\0') {
        widget->setAccessibleName(tr(entry.name));
    }
    // Judged apart from the name, so a row can give either without the other: "audioLevelLeft"
    // keeps the number it shows as its name and gains only a description.
    if (*entry.description != '\0') {
        widget->setAccessibleDescription(tr(entry.description));
    }
}

}  // namespace

// Each window is handled by itself, with a Tab chain of its own. The rows of both tables are tried
// in each window, and those that match nothing there have no effect, so the list may hold the
// windows in any order.
void makeAccessible(const QList<QWidget*>& windows) {
    // Goes before the naming: with a screen reader running, setting a name can already make Qt
    // create the control's accessible interface, and that interface is kept, so the factory has to
    // be there first.
    installAccessibleValues();
    for (QWidget* window : windows) {
        // Not limited to the secondary windows, despite the table's name: Qt's own extension
        // buttons, for instance, turn up wherever there is a menu bar or a toolbar.
        for (const Described& entry : kOtherWindows) {
            // All matches are taken, not just the first, since a name can occur more than once in
            // a window: with two toolbars there are two widgets called "qt_toolbar_ext_button",
            // and both need the name.
            for (QWidget* widget :
                 window->findChildren<QWidget*>(QLatin1String(entry.objectName))) {
                // Texts only; focus and Tab order are left alone for this table.
                describe(widget, entry);
            }
        }
        // A toolbar's buttons, at the top of their window, come first; Qt makes them take no
        // focus at all.
        QWidget* previous = nullptr;
        // The search goes through all levels below the window. Several toolbars are chained one
        // after another in the order findChildren returns them.
        for (auto* bar : window->findChildren<QToolBar*>()) {
            // Going by the actions gives the buttons in the order the toolbar shows them, and
            // leaves out its extension button, which belongs to no action.
            for (QAction* action : bar->actions()) {
                // Null when the toolbar has no widget for the action.
                QWidget* button = bar->widgetForAction(action);
                // The cast gives null both for a missing widget and for one of another kind, such
                // as a separator, so one test keeps both out of the chain.
                if (qobject_cast<QToolButton*>(button) == nullptr) {
                    continue;
                }
                // Set without looking at the old policy, unlike for the main table's controls
                // below. TabFocus lets Tab reach the button while a click on it leaves the focus
                // where it was.
                button->setFocusPolicy(Qt::TabFocus);
                // The first button has nothing to follow; it only becomes the start of the chain.
                if (previous != nullptr) {
                    // setTabOrder(a, b) moves b to directly after a, so the pairs must be given
                    // from front to back: for three buttons first 1 and 2, then 2 and 3. Another
                    // order of calls would pull finished links apart.
                    QWidget::setTabOrder(previous, button);
                }
                // Still set after the toolbars are done, which is how the first control of the
                // main table comes to follow the last toolbar button.
                previous = button;
            }
        }
        // The order of the rows is the Tab order, so moving a row moves the control for keyboard
        // users, and a new control belongs at the place where it is read on screen.
        for (const Described& entry : kMainWindow) {
            // Only the first match is used, as a control can have just one place in the chain.
            QWidget* widget = window->findChild<QWidget*>(QLatin1String(entry.objectName));
            if (widget == nullptr) {
                // `previous` stays as it was, so the chain closes over the gap: if the second of
                // three rows is not found, the third is put directly after the first.
                continue;
            }
            // Rows with two empty texts change nothing here and go on to the focus and order
            // steps.
            describe(widget, entry);
            // Only a control that takes no focus at all is changed. One that already has a policy
            // keeps it, so a view that accepts focus by click goes on doing so.
            if (widget->focusPolicy() == Qt::NoFocus) {
                widget->setFocusPolicy(Qt::TabFocus);
            }
            // Null here means that the window has no toolbar button and that no earlier row was
            // found in it.
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, widget);
            }
            // The next row found is linked behind this one; a skipped row never gets this far.
            previous = widget;
        }
        // Covers all table views in the window, named in the tables above or not.
        for (auto* table : window->findChildren<QTableView*>()) {
            // Tab leaves the table for the next control instead of walking its cells.
            table->setTabKeyNavigation(false);
            // The corner button is a class private to Qt's own source, so there is no type to cast
            // to. All buttons inside the table are gone through and the right one is known by its
            // meta-object's class name.
            for (auto* corner : table->findChildren<QAbstractButton*>()) {
                if (QLatin1String(corner->metaObject()->className()) ==
                    QLatin1String("QTableCornerButton")) {
                    // QT_TRANSLATE_NOOP leaves the text as it is and only marks it for the
                    // translation tools, which would not see it through this file's own tr().
                    corner->setAccessibleName(
                        tr(QT_TRANSLATE_NOOP("Accessibility", "Select All Tracks")));
                }
            }
        }
    }
}

}  // namespace rz
