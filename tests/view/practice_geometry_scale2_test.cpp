// The practice view's geometry at the desktop's scale 2: a screen of 3200 x 2000 device pixels,
// 1600 x 1000 at that scale, set up before main makes the application.

#include <QByteArray>

namespace {

constexpr double kScale = 2;

const bool kScaledScreen = [] {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" REHEARZA_SOURCE_DIR "/tests/view/screens_scale2.json");
    }
    return true;
}();

}  // namespace

#include "practice_geometry.h"
