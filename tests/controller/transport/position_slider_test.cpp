// The position slider of the real window takes the movie to the point clicked on its groove,
// as the platform's sliders do, not a page towards it.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"

namespace {

using rz::test::InterfaceTest;

constexpr int kRate = 8000;
constexpr double kSeconds = 40.0;

class PositionSlider : public InterfaceTest {};

TEST_F(PositionSlider, AClickMovesTheMovieToThePointClicked) {
    rz::test::TempDir media;
    rz::test::makeTone(media.file("long.wav"), 440, kSeconds, kRate, 1);
    start();
    c().loadFile(QString::fromStdString(media.file("long.wav")), true);
    ASSERT_NE(c().qtMovie, nullptr);
    rz::FloatSlider* slider = c().cueSlider;
    ASSERT_TRUE(slider->isVisible());

    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderGroove, slider);
    // Both ways, far from the handle: the point clicked is where the movie goes, within the
    // few pixels by which the handle's own width is left out of its travel.
    for (const double fraction : {0.75, 0.25}) {
        SCOPED_TRACE(fraction);
        const QPoint at(groove.x() + static_cast<int>(fraction * groove.width()),
                        groove.center().y());
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at);
        const double heard = static_cast<double>(c().qtMovie->timeValue()) / kRate;
        const double pixel = kSeconds / groove.width();
        EXPECT_NEAR(heard, fraction * kSeconds, 20 * pixel) << "groove " << groove.width() << " px";
    }
}

}  // namespace
