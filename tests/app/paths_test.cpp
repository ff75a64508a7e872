/*
 * Points HOME at a made-up folder, checks that the support, desktop and music folders are built
 * beneath it, then puts the old value back.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, FollowTheHomeFolder) {
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/tmp/some-home");
    EXPECT_EQ(rz::applicationSupportFolder(),
              QStringLiteral("/tmp/some-home/Library/Application Support/Rehearza"));
    EXPECT_EQ(rz::desktopFolder(), QStringLiteral("/tmp/some-home/Desktop"));
    EXPECT_EQ(rz::musicFolder(), QStringLiteral("/tmp/some-home/Music"));
    qputenv("HOME", saved);
}

}  // namespace
