/*
 * Draws a bar of segments in which those below the rounded value are bright and the others are
 * dark shades of the same colours. A new value is clamped and stored, and a repaint is requested
 * only if the count of lit segments changes. Orientation swaps the axes in both the size hints and
 * the painting.
 */
#include "ui/level_indicator.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace rz {
namespace {

// The last segments warn: yellow from 70 % of full scale, red for the top 10 %.
constexpr int kYellowFrom = 14;
constexpr int kRedFrom = 18;
constexpr int kThickness = 12;     // across the bar, in points
constexpr int kSegmentLength = 5;  // along the bar, gap included

// Rounds to the nearest segment: 13.4 lights 13 and 13.5 lights 14.
int litSegments(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

LevelIndicator::LevelIndicator(QWidget* parent) : QWidget(parent) {}

void LevelIndicator::setDoubleValue(double value) {
    // NaN is caught first because clamp would let it through, and rounding it gives no usable
    // count.
    const double shown = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, double{kMaxValue});
    // Drawn again only when another segment lights or goes dark.
    const bool relit = litSegments(shown) != litSegments(value_);
    value_ = shown;
    if (relit) {
        update();
    }
}

void LevelIndicator::setOrientation(Qt::Orientation orientation) {
    orientation_ = orientation;
    // The size hints swap width and height with the orientation, so the layout has to ask for them
    // again.
    updateGeometry();
    update();
}

QSize LevelIndicator::sizeHint() const {
    const int length = kMaxValue * kSegmentLength;
    return orientation_ == Qt::Horizontal ? QSize(length, kThickness) : QSize(kThickness, length);
}

QSize LevelIndicator::minimumSizeHint() const {
    return orientation_ == Qt::Horizontal ? QSize(kMaxValue * 2, kThickness / 2)
                                          : QSize(kThickness / 2, kMaxValue * 2);
}

void LevelIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool upright = orientation_ == Qt::Vertical;
    const double length = upright ? height() : width();
    const double across = upright ? width() : height();
    const double segment = length / kMaxValue;
    const int lit = litSegments(value_);
    for (int i = 0; i < kMaxValue; ++i) {
        QColor colour = i >= kRedFrom      ? QColor(235, 64, 52)
                        : i >= kYellowFrom ? QColor(240, 200, 40)
                                           : QColor(60, 220, 110);
        if (i >= lit) {
            colour = colour.darker(420);
        }
        const double start = i * segment + 0.5;
        // With 5 points a segment, number 3 starts at 15.5 and is 3.5 long, which leaves a gap of
        // 1.5. At 2 points a segment only 0.5 would remain, so the minimum of 1 takes over.
        const double extent = std::max(1.0, segment - 1.5);
        // Upright, the meter fills from the bottom.
        const QRectF box = upright ? QRectF(1.0, length - start - extent, across - 2.0, extent)
                                   : QRectF(start, 1.0, extent, across - 2.0);
        painter.fillRect(box, colour);
    }
}

}  // namespace rz
