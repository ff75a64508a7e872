#pragma once

// The waveform panel of the main window, added to the window its interface file built: the
// strip and the list of named loops and markers beside it, between the controls and the play
// list (the two share a splitter, so that the strip's height can be changed), and the menu
// items of the loops and markers. Every part carries the object name its outlet is filled by
// and every item the action it sends. GUI thread.

class QMainWindow;

namespace rz {

void addWaveformPanel(QMainWindow* mainWindow);

}  // namespace rz
