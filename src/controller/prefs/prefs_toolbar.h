#pragma once

// Filling a toolbar from its delegate, the controller: which items it shows, in which order,
// which of them select like tabs, and what each does. GUI thread.

class QToolBar;
class RZController;

namespace rz {

// Adds the delegate's default items that it also allows, each prepared by toolbarWillAddItem
// first. The selectable ones become checkable, one of them checked at a time.
void loadToolbarItems(QToolBar* toolbar, RZController& delegate);

}  // namespace rz
