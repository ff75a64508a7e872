#pragma once

// What a screen reader and a keyboard need of the windows: every control named (its title is a
// value, a sign or nothing, so the name says what it does), described where that helps, and
// reached with Tab in the order the main window reads, from the toolbar and the transport down
// through the waveform and the loops to the play list, which Tab leaves as any other control. The
// controls take focus by Tab only: a click leaves the focus where it was, and Space and the arrow
// keys, which the menus' items hold, act as the menus say whatever has focus. GUI thread, once the
// windows and their toolbars are built.

#include <QList>

class QWidget;

namespace rz {

void makeAccessible(const QList<QWidget*>& windows);

}  // namespace rz
