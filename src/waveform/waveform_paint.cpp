// Drawing the strip: the envelope of the view into an image kept until the view or the peaks
// change, and over it, at every repaint, the passage, the loops, the markers and the playhead.

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

#include "media/peaks/peaks.h"
#include "waveform/waveform_strip.h"

namespace rz {

namespace {

const QColor kBackground(0x0e, 0x0f, 0x11);
const QColor kLaneBackground(0x17, 0x19, 0x1c);
const QColor kCentreLine(0x26, 0x2a, 0x30);
// Raw pixel values, because fillColumn writes these two straight into the image's memory without a
// painter.
const QRgb kPeakColour = qRgb(0x5a, 0xa6, 0xe0);  // min/max
const QRgb kRmsColour = qRgb(0x2a, 0x5f, 0x8e);   // RMS over it, darker
const QColor kPassageEdge(0xf0, 0xb4, 0x3c);
const QColor kLoopBar(0x3c, 0xa0, 0x8c);
const QColor kMarker(0xe8, 0xc5, 0x47);
const QColor kPlayhead(0xff, 0xff, 0xff);
// Out of 255: about 27% opaque while looping and 16% otherwise. The band of a passage being
// dragged uses the weaker one too.
constexpr int kPassageAlphaLooping = 70;
constexpr int kPassageAlpha = 40;
// Two lanes, left above right, once each has room for a readable envelope.
constexpr int kTwoLaneHeight = 80;

// Fills pixels [y0, y1] of column x.
void fillColumn(QImage& image, int x, int y0, int y1, QRgb colour) {
    // Rows are clipped to the image, and an empty range draws nothing. The column is not checked:
    // the caller must keep x within the width.
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image.height() - 1);
    auto* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = y0; y <= y1; ++y) {
        // Indexing by QRgb relies on a format of four bytes a pixel, such as the RGB32 that
        // updateEnvelope allocates.
        reinterpret_cast<QRgb*>(bits + y * stride)[x] = colour;
    }
}

}  // namespace

// Redraws the kept image only when it was marked stale or the strip changed size; otherwise a
// repaint reuses it as it is.
void WaveformStrip::updateEnvelope() {
    const QSize size = envelopeRect().size();
    if (!envelopeStale_ && envelope_.size() == size) {
        return;
    }
    if (envelope_.size() != size) {
        envelope_ = QImage(size, QImage::Format_RGB32);
    }
    // Taken before drawing: should the peaks grow meanwhile, refresh() finds a different
    // generation and has the image redrawn. Taken afterwards, that growth could go unnoticed.
    envelopeGeneration_ = peaks_ ? peaks_->generation() : 0;
    envelopeStale_ = false;
    drawEnvelope(envelope_);
}

void WaveformStrip::drawEnvelope(QImage& image) const {
    image.fill(kBackground);
    const int w = image.width();
    const int h = image.height();
    const bool twoLanes = h >= kTwoLaneHeight;
    const int lanes = twoLanes ? 2 : 1;
    // At a height of 80 each lane gets 40 rows, with centres at 20 and 60. An odd height leaves
    // its last row as background.
    const int laneHeight = h / lanes;
    for (int lane = 0; lane < lanes; ++lane) {
        const int centre = lane * laneHeight + laneHeight / 2;
        for (int x = 0; x < w; ++x) {
            reinterpret_cast<QRgb*>(image.scanLine(centre))[x] = kCentreLine.rgb();
        }
    }
    // Without peaks the strip still shows its background and centre lines.
    if (!peaks_) {
        return;
    }
    std::vector<media::Peaks::Column> columns(static_cast<size_t>(w));
    peaks_->columns(view_.start(), view_.framesPerPixel(), columns.data(), w);
    // One row is spared at either side of a lane: with 40 rows this is 19, so full scale in the
    // upper lane runs from row 1 to row 39.
    const double half = (laneHeight - 2) / 2.0;
    for (int x = 0; x < w; ++x) {
        const media::Peaks::Column& c = columns[static_cast<size_t>(x)];
        if (!c.known) {
            continue;  // not decoded yet
        }
        for (int lane = 0; lane < lanes; ++lane) {
            // One lane: the two channels together, their extremes and their mean power.
            float lo = twoLanes ? c.min[lane] : std::min(c.min[0], c.min[1]);
            float hi = twoLanes ? c.max[lane] : std::max(c.max[0], c.max[1]);
            const float rms =
                twoLanes ? c.rms[lane] : std::sqrt((c.rms[0] * c.rms[0] + c.rms[1] * c.rms[1]) / 2);
            const int centre = lane * laneHeight + laneHeight / 2;
            // Rows grow downwards, so the highest sample gives the top row and the sign is turned
            // by subtracting.
            const int top = centre - static_cast<int>(std::lround(hi * half));
            const int bottom = centre - static_cast<int>(std::lround(lo * half));
            fillColumn(image, x, top, bottom, kPeakColour);
            // The RMS bar is symmetric about the centre but is cut to the peak bar, so it cannot
            // stick out of a lopsided wave. With half = 19, hi = 0.5, lo = -0.1 and rms = 0.3, the
            // peaks span centre-10 to centre+2; r is 6, and the dark bar spans centre-6 to
            // centre+2.
            const int r = static_cast<int>(std::lround(std::min(rms, std::max(hi, -lo)) * half));
            fillColumn(image, x, std::max(top, centre - r), std::min(bottom, centre + r),
                       kRmsColour);
        }
    }
}

// The widget is set to paint opaquely, so Qt erases nothing beforehand: the top lane, the envelope
// and the overview must together cover it all. The image is brought up to date first, and the
// marks go over it.
void WaveformStrip::render(QPainter& painter) {
    updateEnvelope();
    const QRect area = envelopeRect();
    painter.fillRect(QRect(0, 0, width(), area.top()), kLaneBackground);
    painter.drawImage(area.topLeft(), envelope_);
    drawMarks(painter);
    drawOverview(painter);
}

void WaveformStrip::drawMarks(QPainter& painter) const {
    const QRect area = envelopeRect();
    // The font, pen and brush changed below must not leak into drawOverview or the caller's
    // painter.
    painter.save();
    QFont small = painter.font();
    small.setPixelSize(10);
    painter.setFont(small);

    // The named loops, each a bar along the top with its name.
    for (const Loop& loop : loops_) {
        const int x0 = columnOf(std::min(loop.a, loop.b));
        // The ends may come in either order, and a loop narrower than a pixel still gets one
        // column.
        const int x1 = std::max(x0 + 1, columnOf(std::max(loop.a, loop.b)));
        if (x1 < 0 || x0 > width()) {
            continue;
        }
        const QRect bar(x0, 2, x1 - x0, area.top() - 4);
        painter.fillRect(bar, kLoopBar);
        painter.setPen(Qt::white);
        painter.drawText(bar.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, loop.name);
    }

    // The passage from A to B, stronger while it loops; edges that can be taken.
    if (marksShown_) {
        int xa = columnOf(markA_);
        int xb = columnOf(markB_);
        // While an edge is dragged its line follows the pointer; the stored mark changes only when
        // the owner calls setMarks. The dragged edge may cross the other, hence the min and max in
        // the fill.
        if (drag_ == Drag::EdgeA) {
            xa = dragX_;
        } else if (drag_ == Drag::EdgeB) {
            xb = dragX_;
        }
        QColor fill = kPassageEdge;
        fill.setAlpha(looping_ ? kPassageAlphaLooping : kPassageAlpha);
        painter.fillRect(
            QRect(QPoint(std::min(xa, xb), area.top()), QPoint(std::max(xa, xb), area.bottom())),
            fill);
        painter.setPen(QPen(kPassageEdge, 2));
        painter.drawLine(xa, area.top(), xa, area.bottom());
        painter.drawLine(xb, area.top(), xb, area.bottom());
        painter.drawText(xa + 3, area.top() + 11, QStringLiteral("A"));
        painter.drawText(xb + 3, area.top() + 11, QStringLiteral("B"));
    }
    // The stretch being dragged out, from the press to the pointer. It is drawn apart from A and
    // B, which stay where they are until the owner accepts the new passage.
    if (drag_ == Drag::Passage) {
        QColor band(Qt::white);
        band.setAlpha(kPassageAlpha);
        painter.fillRect(QRect(QPoint(std::min(pressX_, dragX_), area.top()),
                               QPoint(std::max(pressX_, dragX_), area.bottom())),
                         band);
    }

    // Markers: a line, a flag and the name.
    for (const Marker& marker : markers_) {
        const int mx = columnOf(marker.at);
        // One column off the left edge is still let through, since the flag reaches to the right
        // into view.
        if (mx < -1 || mx > width()) {
            continue;
        }
        painter.setPen(QPen(kMarker, 1));
        painter.drawLine(mx, area.top(), mx, area.bottom());
        const QPolygon flag(
            {QPoint(mx, area.top()), QPoint(mx + 6, area.top() + 4), QPoint(mx, area.top() + 8)});
        painter.setBrush(kMarker);
        painter.drawPolygon(flag);
        painter.drawText(mx + 8, area.bottom() - 3, marker.name);
    }

    // Drawn last, so that no mark hides the playhead.
    const int px = columnOf(playhead_.position);
    if (px >= 0 && px < width()) {
        painter.setPen(QPen(kPlayhead, 1));
        painter.drawLine(px, area.top(), px, area.bottom());
    }
    painter.restore();
}

// The result may lie outside the strip, so callers test it or leave the clipping to the painter.
// playheadRegion and drawMarks both round here, which keeps the repainted columns in line with the
// drawn one.
int WaveformStrip::columnOf(int64_t frame) const {
    return static_cast<int>(std::lround(view_.xOf(static_cast<double>(frame))));
}

int WaveformStrip::overviewColumnOf(double frame) const {
    // At least 1, so that an empty track does not divide by zero. Frame 48000 of 192000 on a strip
    // 800 pixels wide lands in column 200.
    const double length = static_cast<double>(std::max<int64_t>(view_.length(), 1));
    return static_cast<int>(std::lround(frame / length * overviewRect().width()));
}

// refresh() compares the regions of the old and new positions to see whether a column changed,
// then repaints both. They must therefore cover whatever drawMarks and drawOverview paint for the
// playhead.
QRegion WaveformStrip::playheadRegion(int64_t position) const {
    const QRect area = envelopeRect();
    const QRect bar = overviewRect();
    // A pixel either side: a pen of one pixel may touch its neighbours.
    return QRegion(columnOf(position) - 1, area.top(), 3, area.height()) +
           QRegion(overviewColumnOf(static_cast<double>(position)) - 1, bar.top(), 3, bar.height());
}

void WaveformStrip::drawOverview(QPainter& painter) const {
    const QRect bar = overviewRect();
    painter.fillRect(bar, kLaneBackground);
    if (!view_.isWhole()) {
        const int x0 = overviewColumnOf(view_.start());
        // At least two pixels wide, so that the shown stretch stays visible when zoomed far in:
        // 1000 frames of a million on 800 pixels would round to one.
        const int x1 = std::max(x0 + 2, overviewColumnOf(view_.start() + view_.span()));
        painter.fillRect(QRect(x0, bar.top() + 1, x1 - x0, bar.height() - 2),
                         kCentreLine.lighter(180));
    }
    if (marksShown_) {
        // These are the stored marks, so the bar stays put while an edge is dragged in the
        // envelope.
        const int xa = overviewColumnOf(static_cast<double>(std::min(markA_, markB_)));
        const int xb = overviewColumnOf(static_cast<double>(std::max(markA_, markB_)));
        painter.fillRect(QRect(xa, bar.bottom() - 2, std::max(1, xb - xa), 2), kPassageEdge);
    }
    painter.fillRect(QRect(overviewColumnOf(static_cast<double>(playhead_.position)), bar.top(), 1,
                           bar.height()),
                     kPlayhead);
}

}  // namespace rz
