#pragma once

// How the detail view follows the playhead while it plays: kept in the middle, or left to
// cross the view and then brought back to the side it comes from. Either way the view glides:
// in one step it moves no further than the playhead did plus a few pixels, so that the music
// under the eye never jumps. A playhead that is out of the view (a seek, the loop's wrap) is
// met at once, as a seek is. Pure arithmetic; GUI thread.

#include <cstdint>
#include <optional>

#include "view/view_range.h"

namespace rz {

enum class FollowMode { kKeepCentred, kPageByPage };

class ViewFollow {
public:
    // The most the view moves in one step beyond what the playhead moved.
    static constexpr double kCatchUpPixels = 4.0;

    void setMode(FollowMode mode);
    FollowMode mode() const { return mode_; }

    // One step of following: the playhead moved from `before` to `now`, playing in
    // `direction` (-1 backwards). True when the view moved.
    bool step(ViewRange& view, int64_t before, int64_t now, int direction);
    // The view was moved by other means (a zoom, a seek): a page turn under way is forgotten.
    void forget() { pageTarget_.reset(); }

private:
    FollowMode mode_ = FollowMode::kKeepCentred;
    std::optional<double> pageTarget_;  // the start a page turn glides to
};

}  // namespace rz
