/*
 * Prints a signed rate with two decimals, so -1.2 reads -1.20.
 */
#include "controls/speed_title.h"

namespace rz {

QString speedTitleText(float rate) {
    return QString::asprintf("%1.2f", static_cast<double>(rate));
}

}  // namespace rz
