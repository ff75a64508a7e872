#pragma once

// The saved-frame text of a window: where it stood and on which screen, so that the next start
// puts it back in the same place. GUI thread.

#include <QString>

class QWidget;

namespace rz {

// "x y width height sx sy swidth sheight ": the window's frame, then the usable area of its
// screen, whole numbers in screen points each followed by one blank.
QString savedFrameText(const QWidget* window);

// Puts the window at the frame of a text made by savedFrameText. Returns false and leaves the
// window as it was when the text is not such a frame. A frame that no longer fits any screen
// (a screen was removed or shrunk) is moved and, if it must be, shrunk into the nearest one.
bool setFrameFromString(QWidget* window, const QString& text);

}  // namespace rz
