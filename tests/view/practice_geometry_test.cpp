// The practice view's geometry at the desktop's scale 1.

#include "support/test_screens.h"

namespace {
constexpr double kScale = 1;
}  // namespace

#include "practice_geometry.h"
