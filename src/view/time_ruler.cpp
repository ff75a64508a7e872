/*
 * Chooses a labelled step that suits the zoom and paints the ticks and times of the stretch in
 * view. rulerSteps() and rulerLabel() work on plain numbers; steps() feeds the first from the
 * view's zoom, the time scale and the font. paintEvent() places ticks at whole multiples of the
 * step from time zero, so they keep to the same times while the view scrolls. Seconds become
 * frames through the time scale, and frames become columns through columnOf().
 */
#include "view/time_ruler.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "view/view_state.h"

namespace rz {

namespace {

// Labelled steps a musician reads easily, from a hundredth of a second to ten minutes, each
// with the small step between its labels.
constexpr RulerSteps kSteps[] = {
    {0.01, 0.002}, {0.02, 0.005}, {0.05, 0.01}, {0.1, 0.02}, {0.2, 0.05}, {0.5, 0.1},
    {1, 0.2},      {2, 0.5},      {5, 1},       {10, 2},     {15, 5},     {30, 5},
    {60, 10},      {120, 30},     {300, 60},    {600, 120},  {1800, 300}, {3600, 600},
};
constexpr int kTickHeight = 4;
constexpr int kMinorTickHeight = 2;
constexpr double kLeastMinorPixels = 4;  // closer than this the small ticks are left out

}  // namespace

// The table rises, so the first step wide enough is the smallest that fits. At 0.01 seconds a
// pixel and 80 pixels a label, 0.5 gives only 50 pixels and 1 gives 100, so labels stand a second
// apart with small ticks at 0.2. When none is wide enough the last entry serves.
RulerSteps rulerSteps(double secondsPerPixel, double labelPixels) {
    for (const RulerSteps& steps : kSteps) {
        if (steps.major / secondsPerPixel >= labelPixels) {
            return steps;
        }
    }
    return std::end(kSteps)[-1];
}

// Times below zero read as zero, and hours appear only when there are some: 3725.5 with a step of
// 0.5 reads 1:02:05.50. Rounding comes before the split, so 59.996 with a step of 1 reads 1:00 and
// not 0:59.
QString rulerLabel(double seconds, double step) {
    // In hundredths, so that 0.1 + 0.2 is 30 of them and not 29.
    const auto hundredths = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 100));
    const long long whole = hundredths / 100;
    const long long h = whole / 3600;
    const long long m = whole / 60 % 60;
    const long long s = whole % 60;
    QString text = h > 0 ? QStringLiteral("%1:%2:%3")
                               .arg(h)
                               .arg(m, 2, 10, QLatin1Char('0'))
                               .arg(s, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    if (step < 1) {
        text += QStringLiteral(".%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    }
    return text;
}

TimeRuler::TimeRuler(ViewState* state, QWidget* parent) : ViewLane(state, parent) {
    setObjectName(QStringLiteral("timeRuler"));
    // The labels a little smaller than the window's text, so that the lanes keep the room.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    // Taken after setFont(), so that the height follows the smaller text; the rest is room for the
    // tall ticks and the line below them.
    setFixedHeight(fontMetrics().height() + kTickHeight + 1);
}

RulerSteps TimeRuler::steps() const {
    // At 441 frames a pixel and 44100 units a second this is 0.01 seconds.
    const double secondsPerPixel = state().range().framesPerPixel() / state().timeScale();
    // Room for the longest label and a gap.
    const double label = fontMetrics().horizontalAdvance(QStringLiteral("00:00.00")) * 1.6;
    return rulerSteps(secondsPerPixel, label);
}

void TimeRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ViewColours c = colours();
    painter.fillRect(rect(), c.laneBackground);
    painter.setPen(c.line);
    painter.drawLine(0, height() - 1, width(), height() - 1);
    if (state().length() <= 0) {
        return;
    }
    const ViewRange& view = state().range();
    const double scale = state().timeScale();
    const RulerSteps steps = this->steps();
    const double first = view.start() / scale;
    const double last = (view.start() + view.span()) / scale;
    const int h = height();
    // The distance between small ticks on screen: a step of 0.2 at 44100 units a second and 441
    // frames a pixel is 20 pixels.
    const double minorPixels = steps.minor * scale / view.framesPerPixel();
    if (minorPixels >= kLeastMinorPixels) {
        painter.setPen(c.line);
        // Counted in whole steps and multiplied, as adding the step up would gather rounding
        // errors along the track.
        for (auto k = static_cast<long long>(std::floor(first / steps.minor));
             k * steps.minor <= last; ++k) {
            const int x = columnOf(static_cast<int64_t>(std::llround(k * steps.minor * scale)));
            painter.drawLine(x, h - 1 - kMinorTickHeight, x, h - 1);
        }
    }
    painter.setPen(c.text);
    // Text is placed by its baseline, so the ascent puts it at the top edge with the ticks below.
    const int baseline = fontMetrics().ascent();
    // Rounding down starts at or before the left edge, so a label whose tick has scrolled out
    // still shows its end: from 12.3 seconds with a step of 5 the first is 10.
    for (auto k = static_cast<long long>(std::floor(first / steps.major)); k * steps.major <= last;
         ++k) {
        const double seconds = k * steps.major;
        const int x = columnOf(static_cast<int64_t>(std::llround(seconds * scale)));
        painter.drawLine(x, h - 1 - kTickHeight, x, h - 1);
        painter.drawText(x + 3, baseline, rulerLabel(seconds, steps.major));
    }
}

}  // namespace rz
