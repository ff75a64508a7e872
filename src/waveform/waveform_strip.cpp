#include "waveform/waveform_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "media/peaks/peaks.h"

namespace rz {

namespace {

constexpr int kTickMs = 33;            // the playhead moves about thirty times a second
constexpr int kStillTickMs = 250;      // standing, only a seek or the decoding can change it
constexpr int kLoopLane = 14;          // the named loops' names along the top
constexpr int kOverviewHeight = 10;    // the whole track, with the stretch shown, along the bottom
constexpr int kDragThreshold = 3;      // a press that moves less than this is a click
constexpr int kEdgeGrab = 4;           // pixels either side of a mark that take hold of it
constexpr double kWheelStep = 120.0;   // one notch of a mouse wheel
constexpr double kZoomPerNotch = 0.8;  // closer by a fifth a notch
constexpr double kScrollPerNotch = 0.1;  // a tenth of the view a notch

}  // namespace

WaveformStrip::WaveformStrip(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("waveformStrip"));
    setMinimumHeight(kLoopLane + kOverviewHeight + 24);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("Click to go there, drag to set A and B; wheel to zoom, Shift+wheel to scroll"));
    connect(timer_, &QTimer::timeout, this, &WaveformStrip::refresh);
    view_.reset(0, 1, width());
}

WaveformStrip::~WaveformStrip() = default;

void WaveformStrip::setTrack(std::shared_ptr<const media::Peaks> peaks, int64_t length,
                             int timeScale) {
    peaks_ = std::move(peaks);
    timeScale_ = std::max(timeScale, 1);
    view_.reset(length, timeScale_, envelopeRect().width());
    playhead_ = {};
    following_ = true;
    markers_.clear();
    loops_.clear();
    marksShown_ = false;
    looping_ = false;
    viewChanged();
}

void WaveformStrip::setPeaks(std::shared_ptr<const media::Peaks> peaks) {
    peaks_ = std::move(peaks);
    viewChanged();
}

void WaveformStrip::setPlayheadSource(std::function<std::optional<Playhead>()> source) {
    playheadSource_ = std::move(source);
}

void WaveformStrip::setMarks(int64_t a, int64_t b, bool shown, bool looping) {
    markA_ = a;
    markB_ = b;
    marksShown_ = shown;
    looping_ = looping;
    update();
}

void WaveformStrip::setMarkers(const QList<Marker>& markers) {
    markers_ = markers;
    update();
}

void WaveformStrip::setLoops(const QList<Loop>& loops) {
    loops_ = loops;
    update();
}

QRect WaveformStrip::envelopeRect() const {
    return {0, kLoopLane, width(), std::max(1, height() - kLoopLane - kOverviewHeight)};
}

QRect WaveformStrip::overviewRect() const {
    return {0, height() - kOverviewHeight, width(), kOverviewHeight};
}

void WaveformStrip::refresh() {
    if (peaks_) {
        // The decoded length grows while the track decodes, and the picture with it.
        if (peaks_->lengthFrames() > view_.length()) {
            view_.setLength(peaks_->lengthFrames());
            envelopeStale_ = true;
        }
        if (peaks_->generation() != envelopeGeneration_) {
            envelopeStale_ = true;
        }
    }
    bool moved = false;
    if (playheadSource_) {
        if (const std::optional<Playhead> now = playheadSource_()) {
            moved = now->position != playhead_.position;
            const int64_t before = playhead_.position;
            playhead_ = *now;
            if (moved && following_ && view_.follow(playhead_.position, playhead_.direction)) {
                envelopeStale_ = true;
            }
            // Only the columns the playhead leaves and enters, and only when it changes column:
            // at 1x across a whole track that is a few times a second.
            const QRegion left = playheadRegion(before);
            const QRegion entered = playheadRegion(playhead_.position);
            if (!envelopeStale_ && left != entered) {
                update(left + entered);
            }
        }
    }
    if (envelopeStale_) {
        update();
    }
    const bool busy = moved || envelopeStale_ || playhead_.direction != 0;
    const int interval = busy ? kTickMs : kStillTickMs;
    if (timer_->interval() != interval) {
        timer_->setInterval(interval);
    }
}

void WaveformStrip::viewChanged() {
    envelopeStale_ = true;
    update();
}

int64_t WaveformStrip::frameAtX(int x) const {
    return view_.frameAt(x);
}

void WaveformStrip::scrollOverviewTo(int x) {
    // The overview shows the whole track: the view is centred on the place under the pointer.
    const double frame = static_cast<double>(view_.length()) * x / std::max(1, width());
    view_.scrollTo(frame - view_.span() / 2);
    following_ = false;
    viewChanged();
}

void WaveformStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_.setWidth(envelopeRect().width());
    viewChanged();
}

void WaveformStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start(kTickMs);
}

void WaveformStrip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

void WaveformStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || view_.length() <= 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = static_cast<int>(event->position().x());
    pressX_ = dragX_ = x;
    if (overviewRect().contains(event->position().toPoint())) {
        drag_ = Drag::Overview;
        scrollOverviewTo(x);
        return;
    }
    drag_ = Drag::Pending;
    if (marksShown_) {
        const double ax = view_.xOf(static_cast<double>(markA_));
        const double bx = view_.xOf(static_cast<double>(markB_));
        if (std::abs(x - bx) <= kEdgeGrab) {
            drag_ = Drag::EdgeB;
        } else if (std::abs(x - ax) <= kEdgeGrab) {
            drag_ = Drag::EdgeA;
        }
    }
}

void WaveformStrip::mouseMoveEvent(QMouseEvent* event) {
    const int x = std::clamp(static_cast<int>(event->position().x()), 0, width() - 1);
    if (drag_ == Drag::None) {
        // Over a mark's edge the pointer says it can be taken.
        const bool overEdge = marksShown_ && envelopeRect().contains(event->position().toPoint()) &&
                              (std::abs(x - view_.xOf(static_cast<double>(markA_))) <= kEdgeGrab ||
                               std::abs(x - view_.xOf(static_cast<double>(markB_))) <= kEdgeGrab);
        setCursor(overEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    dragX_ = x;
    if (drag_ == Drag::Overview) {
        scrollOverviewTo(x);
        return;
    }
    if (drag_ == Drag::Pending && std::abs(x - pressX_) >= kDragThreshold) {
        drag_ = Drag::Passage;
    }
    update();
}

void WaveformStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Drag drag = drag_;
    drag_ = Drag::None;
    const int x = std::clamp(static_cast<int>(event->position().x()), 0, width() - 1);
    switch (drag) {
        case Drag::Pending:
            following_ = true;
            emit seekRequested(frameAtX(x));
            refresh();  // the playhead where the click put it, not at the next tick
            break;
        case Drag::Passage:
            emit passageSelected(frameAtX(std::min(pressX_, x)), frameAtX(std::max(pressX_, x)));
            break;
        case Drag::EdgeA:
            emit markAMoved(frameAtX(x));
            break;
        case Drag::EdgeB:
            emit markBMoved(frameAtX(x));
            break;
        case Drag::None:
        case Drag::Overview:
            break;
    }
    update();
}

void WaveformStrip::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const bool scroll = (event->modifiers() & Qt::ShiftModifier) != 0 || delta.x() != 0;
    // With Shift some platforms turn the vertical wheel into a horizontal one.
    const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / kWheelStep;
    if (notches == 0 || view_.length() <= 0) {
        return;
    }
    if (scroll) {
        view_.scrollBy(-notches * kScrollPerNotch * view_.span());
        following_ = false;
    } else {
        view_.zoomAround(event->position().x(), std::pow(kZoomPerNotch, notches));
        following_ = view_.shows(playhead_.position);
    }
    viewChanged();
    event->accept();
}

void WaveformStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

}  // namespace rz
