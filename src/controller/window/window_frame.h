#pragma once

// The saved-frame text of a window: where it stood and on which screen, so that the next start
// puts it back in the same place. GUI thread.

#include <QString>

class QSettings;
class QWidget;

namespace rz {

// "x y width height sx sy swidth sheight ": the window's frame, then the usable area of its
// screen, whole numbers in screen points each followed by one blank.
QString savedFrameText(const QWidget* window);

// Puts the window at the frame of a text made by savedFrameText. Returns false and leaves the
// window as it was when the text is not such a frame. A frame that no longer fits any screen
// (a screen was removed or shrunk) is moved and, if it must be, shrunk into the nearest one; a
// frame smaller than the window's minimum grows to it.
bool setFrameFromString(QWidget* window, const QString& text);

// Whether the window was maximised, kept beside its frame, whose text holds the frame it has
// when it is not; restoring it maximises the window when it is next shown.
void keepMaximized(QSettings& settings, const QWidget* window);
void restoreMaximized(const QSettings& settings, QWidget* window);

}  // namespace rz
