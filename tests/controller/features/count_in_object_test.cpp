// The count-in on its own: new settings are said once and handed to the loaded movie, and the
// tap-tempo presses give the tempo of the latest run only.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "controller/features/count_in.h"
#include "media/movie/qt_movie.h"

namespace {

using rz::CountIn;
using rz::media::QTCountIn;

TEST(CountInObject, NewSettingsAreSaidOnce) {
    CountIn countIn([] { return nullptr; });  // no movie loaded: kept all the same
    QSignalSpy changed(&countIn, &CountIn::settingsChanged);
    QTCountIn clicks;
    clicks.kind = QTCountIn::Kind::kClicks;
    clicks.clicks = 2;
    countIn.apply(clicks);
    countIn.apply(clicks);  // a field's action with nothing changed
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QTCountIn>().clicks, 2);
    EXPECT_EQ(countIn.settings().kind, QTCountIn::Kind::kClicks);
    clicks.gapSeconds = 1.0;
    countIn.apply(clicks);
    EXPECT_EQ(changed.count(), 2);
}

TEST(CountInObject, TheTempoIsThatOfTheLatestTaps) {
    struct Case {
        const char* what;
        std::vector<int64_t> taps;   // steady-clock milliseconds
        std::vector<double> tempos;  // said after each press that gives one
    };
    const std::vector<Case> cases{
        {"one press gives none", {1000}, {}},
        {"two presses half a second apart", {1000, 1500}, {120}},
        // Only the last presses count: a run that speeds up follows the speed of its end.
        {"a run that speeds up",
         {0, 1000, 2000, 3000, 4000, 4500, 5000, 5500, 6000},
         {60, 60, 60, 60, 60000.0 / 875, 80, 96, 120}},
        {"a pause starts again", {0, 500, 5000, 5250}, {120, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountIn countIn([] { return nullptr; });
        QSignalSpy tapped(&countIn, &CountIn::tempoTapped);
        for (const int64_t at : c.taps) {
            countIn.tap(at);
        }
        ASSERT_EQ(size_t(tapped.count()), c.tempos.size());
        for (size_t i = 0; i < c.tempos.size(); ++i) {
            EXPECT_NEAR(tapped[int(i)][0].toDouble(), c.tempos[i], 1e-9) << "press " << i;
        }
    }
}

}  // namespace
