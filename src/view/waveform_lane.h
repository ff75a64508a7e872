#pragma once

// The waveform lane of the practice view: the track's sound as a min/max envelope over a
// darker RMS envelope, both channels (left above right) where there is room or mixed, and at
// the closest zooms the samples themselves; over it the A-B passage and the playhead. It fills
// in while the track decodes. It only shows and asks: a click asks for a seek, a drag for a
// passage, a drag of A's or B's edge for a new mark; whoever owns the marks decides.
//
// GUI thread only. Drawing reads the peaks (never the audio thread's state) and keeps the
// envelope of the view as an image, shifted when the view scrolls by whole columns, so that a
// repaint while following draws only the columns that came into view.

#include <cstdint>

#include <QImage>
#include <QRegion>

#include "view/view_lane.h"

namespace rz {

class WaveformLane : public ViewLane {
    Q_OBJECT

public:
    explicit WaveformLane(ViewState* state, QWidget* parent = nullptr);

    // Two channels, left above right, once each has this much height for a readable envelope.
    static constexpr int kTwoChannelHeight = 80;
    // Finer than this many frames a pixel, the samples themselves are drawn, each a dot.
    static constexpr double kSampleFramesPerPixel = 0.25;

    // Left above right, or the two mixed; both only where there is room.
    void setMixed(bool mixed);
    bool showsTwoChannels() const;
    // The vertical extent of channel `lane` (0 or 1; 0 alone when mixed): its centre line and
    // the half-height that full scale reaches.
    int centreOf(int lane) const;
    double halfHeight() const;
    // Draws what the lane shows now, as paintEvent does (also for benchmarks and tests).
    void render(QPainter& painter);

signals:
    void seekRequested(int64_t position);
    void passageSelected(int64_t a, int64_t b);
    void markAMoved(int64_t position);
    void markBMoved(int64_t position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Drag { None, Pending, Passage, EdgeA, EdgeB };

    void playheadMoved(int64_t before, int64_t now);
    // Where the playhead at `position` is drawn.
    QRegion playheadRegion(int64_t position) const;
    void updateEnvelope();
    // Columns [x0, x1) of the image, in device pixels.
    void drawColumns(QImage& image, int x0, int x1) const;
    void drawSamples(QPainter& painter) const;
    void drawMarks(QPainter& painter) const;
    bool nearEdge(int x, int64_t mark) const;

    bool mixed_ = false;
    // The envelope as drawn last, and what it was drawn from.
    QImage envelope_;
    uint64_t envelopeGeneration_ = 0;
    double envelopeFramesPerPixel_ = 0;
    double envelopeStart_ = 0;
    bool envelopeTwoChannels_ = false;
    bool envelopeStale_ = true;

    Drag drag_ = Drag::None;
    int pressX_ = 0;
    int dragX_ = 0;
};

}  // namespace rz
