// Microseconds, as MPRIS counts, against a movie's units: exact where they divide, toward zero
// where they do not, and never wrapping around on a value a client may send.

#include <gtest/gtest.h>

#include <limits>

#include "desktop/mpris_track.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int32_t kMaxScale = std::numeric_limits<int32_t>::max();

// Both tests share this row and its field order: the first feeds value and expects microseconds,
// the second feeds microseconds and expects value.
struct Conversion {
    const char* name;
    int64_t value;
    int32_t scale;
    int64_t microseconds;
};

TEST(MprisTime, UnitsToMicroseconds) {
    // At scale 600 one unit is 1666.67 microseconds, so 1 gives 1666 and -1 gives -1666; rounding
    // down would give -1667.
    const Conversion cases[] = {
        {"one second at 44.1 kHz", 44100, 44100, 1'000'000},
        {"a third of a unit of 600 is cut", 1, 600, 1666},
        {"before the start", -1, 600, -1666},
        {"twelve hours at 192 kHz passes 32 bits", int64_t{192000} * 43200, 192000,
         int64_t{43200} * 1'000'000},
        {"no scale", 1000, 0, 0},
        {"the largest value stays at the end", kMax, 8000, kMax},
        {"the smallest value stays at the start", kMin, 8000, kMin},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rz::microsecondsOf(c.value, c.scale), c.microseconds);
    }
}

TEST(MprisTime, MicrosecondsToUnits) {
    // 1666 microseconds at 600 is 0.9996 of a unit and gives 0, so a cut value does not survive
    // the round trip. The extremes need a scale above 1,000,000 to leave 64 bits; kMaxScale
    // multiplies them by about 2147.
    const Conversion cases[] = {
        {"one second at 48 kHz", 48000, 48000, 1'000'000},
        {"half a second at 8 kHz", 4000, 8000, 500'000},
        {"a part of a unit is cut", 0, 600, 1666},
        {"no scale", 0, 0, 5'000'000},
        {"a client's largest offset stays at the end", kMax, kMaxScale, kMax},
        {"a client's smallest offset stays at the start", kMin, kMaxScale, kMin},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rz::unitsOf(c.microseconds, c.scale), c.value);
    }
}

TEST(MprisTrackId, IsAnObjectPathOfItsFile) {
    // The accent, spaces, hash, brackets and dot are all outside what a D-Bus object path allows.
    const QString strange = QStringLiteral("/home/ana/Étude #1 (take 2).wav");
    const QString id = rz::mprisTrackId(strange);
    EXPECT_TRUE(id.startsWith(QLatin1String("/org/rehearza/Rehearza/track/")));
    for (const QChar ch : id) {
        // isLetterOrNumber alone would accept É, hence the limit to ASCII.
        EXPECT_TRUE(ch == u'/' || ch == u'_' || (ch.isLetterOrNumber() && ch.unicode() < 128))
            << id.toStdString();
    }
    EXPECT_EQ(rz::mprisTrackId(strange), id);
    EXPECT_NE(rz::mprisTrackId(QStringLiteral("/home/ana/other.wav")), id);
}

}  // namespace
