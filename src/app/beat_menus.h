#pragma once

// The menu items of the beat grid: View > Snap and View > Beat Grid (its corrections), and
// Controls > Loop Bars From Here with the edits of the loop by its length.

class QMainWindow;

namespace rz {

void addBeatMenus(QMainWindow* window);

}  // namespace rz
