#pragma once

// Two screens for a test program on the offscreen platform (test_screens.json): "wide", 1600 ×
// 1000, the primary, and "small", 800 × 600, to its right. Included by a test source, it sets
// the platform up before main makes the application.

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

namespace rz::test {

inline const bool kTestScreens = [] {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" REHEARZA_SOURCE_DIR "/tests/support/test_screens.json");
    }
    return true;
}();

inline QScreen* screenNamed(const char* name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name)) {
            return screen;
        }
    }
    return nullptr;
}

}  // namespace rz::test
