#pragma once

// The practice view in the main window, added to the window its interface file built: the
// view and the list of named loops and markers beside it take the room below the controls,
// sharing a splitter with the play list, so that the divider between them moves at any size of
// the window; the view's window of its own; the View menu and the menu items of the loops and
// markers. Every part carries the object name its outlet is filled by and every item the
// action it sends. GUI thread.

#include <memory>

class QMainWindow;
class QWidget;

namespace rz {

void addPracticePanel(QMainWindow* mainWindow);
// The practice view's window of its own, hidden until asked for.
std::unique_ptr<QWidget> makePracticeWindow();

}  // namespace rz
