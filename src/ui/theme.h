#pragma once

namespace rz {

// The player's dark look for every window: the Fusion style with a dark palette, so that the
// controls read well on the black panels. GUI thread; call before the windows are made.
void applyDarkTheme();

}  // namespace rz
