/*
 * Shows the main window on its own and, once it is exposed, checks its title text.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

TEST(MainWindow, OpensWithTheProgramTitle) {
    rz::MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Rehearza"));
}

}  // namespace
