#pragma once

#include <QPalette>

class QWidget;

namespace rz {

// The player follows the desktop's look: its style (QT_STYLE_OVERRIDE, or the one its platform
// theme names) and its light or dark palette, which the application is given unchanged. Only
// the black panels keep a dark palette of their own, so that their texts read on black; where
// the desktop asks for high contrast they are pure white on black. GUI thread.

// The desktop's palette is one of high contrast: its window and text colours, and its buttons',
// are pure black and pure white, which no ordinary theme uses for a window's background.
bool desktopWantsHighContrast();

// The palette of a black panel: light texts on black, in the desktop's highlight colour.
QPalette blackPanelPalette();

// Gives a black panel and what it holds that palette; in high contrast its buttons and sliders
// are drawn in pure white on black too.
void darkenPanel(QWidget* panel);

}  // namespace rz
