#pragma once

namespace rz {

// True while the user holds a slider down or a modal dialog is up: the moments in which a
// timer of the default run-loop mode lets its ticks pass. GUI thread.
bool userIsTrackingOrModal();

}  // namespace rz
