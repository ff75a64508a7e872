// The preferences toolbar: its items and what each of them shows.

#include "controller/prefs/prefs_toolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>

#include "controller/controller.h"

namespace rz {

// Asks the delegate for its three lists once and adds the items in the order of the default list.
// A toolbar the delegate does not answer for gets empty lists and so stays as it was.
void loadToolbarItems(QToolBar* toolbar, RZController& delegate) {
    const QStringList shown =
        delegate.toolbarDefaultItemIdentifiers(toolbar).value_or(QStringList());
    const QStringList allowed =
        delegate.toolbarAllowedItemIdentifiers(toolbar).value_or(QStringList());
    const QStringList selectable =
        delegate.toolbarSelectableItemIdentifiers(toolbar).value_or(QStringList());
    QActionGroup* selection = nullptr;
    for (const QString& identifier : shown) {
        QAction* item = allowed.contains(identifier)
                            ? delegate.itemForItemIdentifier(toolbar, identifier, true)
                            : nullptr;
        // Passes over an identifier that is not allowed or that the delegate has no item for; the
        // rest are still added.
        if (item == nullptr) {
            continue;
        }
        if (selectable.contains(identifier)) {
            // Made at the first selectable item and owned by the toolbar, so a toolbar with none
            // has no group.
            if (selection == nullptr) {
                selection = new QActionGroup(toolbar);  // exclusive: one selected item
            }
            item->setCheckable(true);
            selection->addAction(item);
        }
        // Prepared before it is added, so the item has its tip and its action by the time the
        // toolbar shows it.
        delegate.toolbarWillAddItem(item);
        toolbar->addAction(item);
    }
}

}  // namespace rz

std::optional<QStringList> RZController::toolbarDefaultItemIdentifiers(
    const QToolBar* asking) const {
    // The answer holds for the preferences toolbar alone, so prefsToolbar must be set before the
    // items are loaded.
    if (asking != prefsToolbar) {
        return std::nullopt;
    }
    // With no update check to start, the Update item is left out and the other three keep their
    // order.
    if (!startUpdateCheck) {
        return QStringList{QStringLiteral("GeneralItem"), QStringLiteral("VolumeItem"),
                           QStringLiteral("KeysItem")};
    }
    return QStringList{QStringLiteral("GeneralItem"), QStringLiteral("UpdateItem"),
                       QStringLiteral("VolumeItem"), QStringLiteral("KeysItem")};
}

// The same list as the default one, so the allowed test in loadToolbarItems turns none of these
// items away.
std::optional<QStringList> RZController::toolbarAllowedItemIdentifiers(
    const QToolBar* asking) const {
    return toolbarDefaultItemIdentifiers(asking);
}

// Again the same list: all the items behave like tabs, one checked at a time.
std::optional<QStringList> RZController::toolbarSelectableItemIdentifiers(
    const QToolBar* asking) const {
    return toolbarDefaultItemIdentifiers(asking);
}

// Whether the item is about to be inserted makes no difference: the item is made once.
QAction* RZController::itemForItemIdentifier(const QToolBar* asking, const QString& identifier,
                                             bool /*willBeInsertedIntoToolbar*/) const {
    if (asking != prefsToolbar) {
        return nullptr;
    }
    // The identifiers must match those of the default list; an unknown one ends in null, which
    // loadToolbarItems skips.
    if (identifier == QLatin1String("GeneralItem")) {
        return generalToolbarItem;
    }
    if (identifier == QLatin1String("UpdateItem")) {
        return updateToolbarItem;
    }
    if (identifier == QLatin1String("VolumeItem")) {
        return audioDefaultToolbarItem;
    }
    if (identifier == QLatin1String("KeysItem")) {
        return keysToolbarItem;
    }
    return nullptr;
}

// Goes by the item's object name, not by the identifier it was asked for with, so the two have to
// be equal. An item with another name returns early, with its tip and connections untouched.
void RZController::toolbarWillAddItem(QAction* item) {
    void (RZController::*action)(QObject*) = nullptr;
    const QString identifier = item->objectName();
    if (identifier == QLatin1String("GeneralItem")) {
        item->setToolTip(tr("Turn on/off the audio level indicators."));
        action = &RZController::toggleGeneralPreferenceView;
    } else if (identifier == QLatin1String("UpdateItem")) {
        item->setToolTip(tr("Turn on/off the automatic software update check."));
        action = &RZController::toggleUpdatePreferenceView;
    } else if (identifier == QLatin1String("VolumeItem")) {
        item->setToolTip(tr("Set the audio level used when Rehearza starts up."));
        action = &RZController::toggleAudioDefaultPreferenceView;
    } else if (identifier == QLatin1String("KeysItem")) {
        item->setToolTip(tr("Choose the keys and the MIDI pedals of the menu items."));
        action = &RZController::toggleKeysPreferenceView;
    } else {
        return;
    }
    // An item has one target and one action: a second preparation replaces the first.
    disconnect(item, &QAction::triggered, this, nullptr);
    // The item is passed on as the sender. Naming the controller as context ends the connection
    // with it, and lets the disconnect above find this lambda the next time.
    connect(item, &QAction::triggered, this, [this, item, action] { (this->*action)(item); });
}
