#pragma once

// Brings a window to the front, as a desktop's "raise" asks: back from the dock when
// minimised, a maximised window staying maximised. GUI thread.

class QWidget;

namespace rz {

void raiseWindow(QWidget* window);

}  // namespace rz
