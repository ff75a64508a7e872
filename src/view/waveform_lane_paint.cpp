// Drawing the waveform lane: the envelope of the view into an image kept until the zoom or
// the peaks change (a scroll by whole columns shifts it and draws only the new columns), or
// at the closest zooms the samples themselves; over it, at every repaint, the passage, the
// markers' lines and the playhead.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QPainter>
#include <QPainterPath>

#include "media/peaks/peaks.h"
#include "view/view_state.h"
#include "view/waveform_lane.h"

namespace rz {

namespace {

constexpr int kPassageAlphaLooping = 70;
constexpr int kPassageAlpha = 40;
constexpr double kSampleDot = 2.5;  // the radius of a sample's dot, in pixels
// Columns drawn together: their four reaches (16 bytes a column) fit a core's first cache.
constexpr int kStripColumns = 512;

// Moves every row of the image `by` columns to the left (to the right when negative).
void shiftColumns(QImage& image, int by) {
    const int w = image.width();
    const size_t moved = static_cast<size_t>(w - std::abs(by)) * sizeof(QRgb);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (by > 0) {
            std::memmove(row, row + by, moved);
        } else {
            std::memmove(row - by, row, moved);
        }
    }
}

}  // namespace

void WaveformLane::updateEnvelope() {
    const qreal dpr = devicePixelRatioF();
    const QSize size(static_cast<int>(std::ceil(width() * dpr)),
                     static_cast<int>(std::ceil(height() * dpr)));
    const ViewRange& view = state().range();
    const media::Peaks* peaks = state().peaks();
    const uint64_t generation = peaks != nullptr ? peaks->generation() : 0;
    const bool twoChannels = showsTwoChannels();
    const bool sameDrawing =
        !envelopeStale_ && envelope_.size() == size && envelope_.devicePixelRatio() == dpr &&
        envelopeFramesPerPixel_ == view.framesPerPixel() && envelopeTwoChannels_ == twoChannels &&
        envelopeGeneration_ == generation;
    if (sameDrawing && envelopeStart_ == view.start()) {
        return;
    }
    if (envelope_.size() != size) {
        envelope_ = QImage(size, QImage::Format_RGB32);
    }
    envelope_.setDevicePixelRatio(dpr);
    // The shift in device columns, when the view moved by whole ones.
    const double columns = (view.start() - envelopeStart_) / view.framesPerPixel() * dpr;
    const int shift = static_cast<int>(std::lround(columns));
    const bool shifts =
        sameDrawing && std::abs(columns - shift) < 1e-6 && std::abs(shift) < size.width();
    envelopeStart_ = view.start();
    envelopeFramesPerPixel_ = view.framesPerPixel();
    envelopeTwoChannels_ = twoChannels;
    envelopeGeneration_ = generation;
    envelopeStale_ = false;
    if (shifts) {
        shiftColumns(envelope_, shift);
        if (shift > 0) {
            drawColumns(envelope_, size.width() - shift, size.width());
        } else {
            drawColumns(envelope_, 0, -shift);
        }
    } else {
        drawColumns(envelope_, 0, size.width());
    }
}

void WaveformLane::drawColumns(QImage& image, int x0, int x1) const {
    if (x1 <= x0) {
        return;
    }
    const ViewColours c = colours();
    const QRgb background = c.background.rgb();
    const QRgb line = c.line.rgb();
    const QRgb peak = c.peak.rgb();
    const QRgb power = c.rms.rgb();
    const qreal dpr = image.devicePixelRatio();
    const int h = image.height();
    const int lanes = envelopeTwoChannels_ ? 2 : 1;
    const int laneHeight = h / lanes;
    const int count = x1 - x0;
    // Each column's reach in each lane, the extremes and the power inside them, kept as arrays
    // so that the rows below are filled many pixels at a time. A column not decoded yet
    // reaches nowhere (its top below its bottom).
    const auto cells = static_cast<size_t>(count) * lanes;
    std::vector<int> top(cells, 1);
    std::vector<int> bottom(cells, 0);
    std::vector<int> powerTop(cells, 1);
    std::vector<int> powerBottom(cells, 0);
    const media::Peaks* peaks = state().peaks();
    const ViewRange& view = state().range();
    if (peaks != nullptr && view.framesPerPixel() >= kSampleFramesPerPixel) {
        const double perColumn = view.framesPerPixel() / dpr;
        std::vector<media::Peaks::Column> columns(static_cast<size_t>(count));
        peaks->columns(view.start() + x0 * perColumn, perColumn, columns.data(), count);
        const double half = (laneHeight - 2 * dpr) / 2.0;
        for (int i = 0; i < count; ++i) {
            const media::Peaks::Column& col = columns[static_cast<size_t>(i)];
            if (!col.known) {
                continue;
            }
            for (int lane = 0; lane < lanes; ++lane) {
                // Mixed: the two channels together, their extremes and their mean power.
                const bool two = lanes == 2;
                const float lo = two ? col.min[lane] : std::min(col.min[0], col.min[1]);
                const float hi = two ? col.max[lane] : std::max(col.max[0], col.max[1]);
                const float rms =
                    two ? col.rms[lane]
                        : std::sqrt((col.rms[0] * col.rms[0] + col.rms[1] * col.rms[1]) / 2);
                const int centre = lane * laneHeight + laneHeight / 2;
                const auto at = static_cast<size_t>(lane * count + i);
                top[at] = centre - static_cast<int>(std::lround(hi * half));
                bottom[at] = centre - static_cast<int>(std::lround(lo * half));
                const int p =
                    static_cast<int>(std::lround(std::min(rms, std::max(hi, -lo)) * half));
                powerTop[at] = std::max(top[at], centre - p);
                powerBottom[at] = std::min(bottom[at], centre + p);
            }
        }
    }
    // Row by row within strips of columns, so that a strip's reaches stay in the cache while
    // its rows are filled: every pixel written once, without branches. Rows that no column of
    // the strip reaches are the ground alone.
    for (int strip = 0; strip < count; strip += kStripColumns) {
        const int end = std::min(count, strip + kStripColumns);
        for (int lane = 0; lane < lanes; ++lane) {
            const size_t from = static_cast<size_t>(lane) * count;
            const int* __restrict t = top.data() + from;
            const int* __restrict b = bottom.data() + from;
            const int* __restrict pt = powerTop.data() + from;
            const int* __restrict pb = powerBottom.data() + from;
            int reachTop = h;
            int reachBottom = -1;
            for (int i = strip; i < end; ++i) {
                if (t[i] <= b[i]) {
                    reachTop = std::min(reachTop, t[i]);
                    reachBottom = std::max(reachBottom, b[i]);
                }
            }
            const int y0 = lane * laneHeight;
            const int y1 = lane + 1 == lanes ? h : y0 + laneHeight;
            const int centre = y0 + laneHeight / 2;
            for (int y = y0; y < y1; ++y) {
                const QRgb ground = y == centre ? line : background;
                // Nothing here overlaps the image, which lets the compiler fill several at once.
                QRgb* __restrict row = reinterpret_cast<QRgb*>(image.scanLine(y)) + x0;
                if (y < reachTop || y > reachBottom) {
                    std::fill(row + strip, row + end, ground);
                    continue;
                }
                for (int i = strip; i < end; ++i) {
                    const bool inPeak = (y >= t[i]) & (y <= b[i]);
                    const bool inPower = (y >= pt[i]) & (y <= pb[i]);
                    row[i] = inPower ? power : (inPeak ? peak : ground);
                }
            }
        }
    }
}

void WaveformLane::drawSamples(QPainter& painter) const {
    const media::Peaks* peaks = state().peaks();
    const ViewRange& view = state().range();
    if (peaks == nullptr) {
        return;
    }
    const auto first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(view.start())) - 1);
    const auto last = std::min<int64_t>(
        state().length(), static_cast<int64_t>(std::ceil(view.start() + view.span())) + 1);
    const int count = static_cast<int>(last - first);
    if (count <= 0) {
        return;
    }
    std::vector<media::Peaks::Column> frames(static_cast<size_t>(count));
    peaks->columns(static_cast<double>(first), 1.0, frames.data(), count);
    const ViewColours c = colours();
    const int lanes = showsTwoChannels() ? 2 : 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int lane = 0; lane < lanes; ++lane) {
        QPainterPath line;
        std::vector<QPointF> dots;
        for (int i = 0; i < count; ++i) {
            const media::Peaks::Column& f = frames[static_cast<size_t>(i)];
            if (!f.known) {
                continue;
            }
            const float v = lanes == 2 ? f.max[lane] : (f.max[0] + f.max[1]) / 2;
            const QPointF at(view.xOf(static_cast<double>(first + i)),
                             centreOf(lane) - v * halfHeight());
            if (line.elementCount() == 0) {
                line.moveTo(at);
            } else {
                line.lineTo(at);
            }
            dots.push_back(at);
        }
        painter.setPen(QPen(c.peak, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.rms);
        for (const QPointF& dot : dots) {
            painter.drawEllipse(dot, kSampleDot, kSampleDot);
        }
    }
    painter.restore();
}

void WaveformLane::render(QPainter& painter) {
    updateEnvelope();
    painter.drawImage(QPointF(0, 0), envelope_);
    if (state().range().framesPerPixel() < kSampleFramesPerPixel) {
        drawSamples(painter);
    }
    drawMarks(painter);
}

void WaveformLane::drawMarks(QPainter& painter) const {
    const ViewColours c = colours();
    const int h = height();
    painter.save();

    // The passage from A to B, stronger while it loops; edges that can be taken.
    const ViewPassage& passage = state().passage();
    if (passage.shown) {
        int xa = columnOf(passage.a);
        int xb = columnOf(passage.b);
        if (drag_ == Drag::EdgeA) {
            xa = dragX_;
        } else if (drag_ == Drag::EdgeB) {
            xb = dragX_;
        }
        QColor fill = c.passage;
        fill.setAlpha(passage.looping ? kPassageAlphaLooping : kPassageAlpha);
        painter.fillRect(QRect(QPoint(std::min(xa, xb), 0), QPoint(std::max(xa, xb), h - 1)), fill);
        painter.setPen(QPen(c.passage, 2));
        painter.drawLine(xa, 0, xa, h);
        painter.drawLine(xb, 0, xb, h);
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
        const int ascent = painter.fontMetrics().ascent();
        painter.drawText(xa + 4, ascent + 2, QStringLiteral("A"));
        painter.drawText(xb + 4, ascent + 2, QStringLiteral("B"));
    }
    if (drag_ == Drag::Passage) {
        QColor band = c.text;
        band.setAlpha(kPassageAlpha);
        painter.fillRect(
            QRect(QPoint(std::min(pressX_, dragX_), 0), QPoint(std::max(pressX_, dragX_), h - 1)),
            band);
    }

    // Each marker's place, as a thin line below its flag in the marker lane.
    QPen markerPen(c.marker, 1, Qt::DashLine);
    painter.setPen(markerPen);
    for (const ViewMarker& marker : state().markers()) {
        const int mx = columnOf(marker.at);
        if (mx >= -1 && mx <= width()) {
            painter.drawLine(mx, 0, mx, h);
        }
    }

    const int px = columnOf(state().playhead().position);
    if (px >= 0 && px < width()) {
        painter.setPen(QPen(c.playhead, 1));
        painter.drawLine(px, 0, px, h);
    }
    painter.restore();
}

}  // namespace rz
