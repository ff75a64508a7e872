#pragma once

#include <QString>

namespace rz {

// The speed reset button's title for a rate: "%1.2f", so 0.75 reads 0.75, 1 reads 1.00 and
// -1.2 reads -1.20. GUI thread.
QString speedTitleText(float rate);

}  // namespace rz
