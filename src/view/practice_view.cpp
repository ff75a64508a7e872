/*
 * Stacks the overview and the lanes over one shared ViewState and stands between them and the
 * owner. Values go down through the setters into the state; requests come up as lane signals
 * connected straight to this widget's own, so no mark is changed here on a lane's request. While
 * the view shows, a timer calls refresh(), which asks for the peaks' progress and the playhead,
 * passes changes to the state and sets the pace of the next tick.
 */
#include "view/practice_view.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "media/peaks/peaks.h"
#include "view/loop_lane.h"
#include "view/marker_lane.h"
#include "view/overview_bar.h"
#include "view/time_ruler.h"
#include "view/waveform_lane.h"

namespace rz {

namespace {

constexpr int kTickMs = 33;        // the playhead and a followed view move thirty times a second
constexpr int kStillTickMs = 250;  // standing, only a seek or the decoding can change it
constexpr double kZoomStep = 0.5;  // + and - halve and double the stretch in view
constexpr int kHintMs = 3000;      // long enough to read a sentence
constexpr int kOverviewGap = 2;    // between the overview and the detail view

}  // namespace

// The state is made in the initialiser list because each lane takes it in its constructor. State,
// timers and lanes are children of this widget, so Qt deletes them with it.
PracticeView::PracticeView(QWidget* parent)
    : QWidget(parent), state_(new ViewState(this)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("practiceView"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    overview_ = new OverviewBar(state_, this);
    column->addWidget(overview_);
    column->addSpacing(kOverviewGap);
    // A layout of its own, so that addLane() can insert by index among the lanes while the
    // overview and its gap stay outside.
    lanes_ = new QVBoxLayout;
    lanes_->setSpacing(1);
    column->addLayout(lanes_, 1);
    ruler_ = new TimeRuler(state_, this);
    loops_ = new LoopLane(state_, this);
    waveform_ = new WaveformLane(state_, this);
    markers_ = new MarkerLane(state_, this);
    lanes_->addWidget(ruler_);
    lanes_->addWidget(loops_);
    // The waveform alone has a stretch factor here, so spare height goes to it.
    lanes_->addWidget(waveform_, 1);
    lanes_->addWidget(markers_);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("practiceViewHint"));
    hint_->setAutoFillBackground(true);
    hint_->setMargin(6);
    hint_->setBackgroundRole(QPalette::ToolTipBase);
    hint_->setForegroundRole(QPalette::ToolTipText);
    hint_->hide();
    hintTimer_ = new QTimer(this);
    hintTimer_->setSingleShot(true);
    connect(hintTimer_, &QTimer::timeout, hint_, &QWidget::hide);

    connect(waveform_, &WaveformLane::seekRequested, this, &PracticeView::seekRequested);
    connect(markers_, &MarkerLane::seekRequested, this, &PracticeView::seekRequested);
    connect(waveform_, &WaveformLane::passageSelected, this, &PracticeView::passageSelected);
    connect(waveform_, &WaveformLane::markAMoved, this, &PracticeView::markAMoved);
    connect(waveform_, &WaveformLane::markBMoved, this, &PracticeView::markBMoved);
    connect(loops_, &LoopLane::loopChanged, this, &PracticeView::loopChanged);
    connect(loops_, &LoopLane::playRequested, this, &PracticeView::loopPlayRequested);
    connect(loops_, &LoopLane::renameRequested, this, &PracticeView::loopRenameRequested);
    connect(loops_, &LoopLane::deleteRequested, this, &PracticeView::loopDeleteRequested);
    connect(loops_, &LoopLane::exportRequested, this, &PracticeView::loopExportRequested);
    connect(loops_, &LoopLane::passageRequested, this, &PracticeView::loopPassageRequested);
    connect(state_, &ViewState::followingChanged, this, &PracticeView::followingChanged);
    connect(timer_, &QTimer::timeout, this, &PracticeView::refresh);
}

PracticeView::~PracticeView() = default;

// Above, the lane takes the waveform's index and pushes it down; below, it goes one past the
// markers. With the four first lanes these are 2 and 4. Of several lanes added on one side, the
// last added stands nearest to the waveform or the markers.
void PracticeView::addLane(ViewLane* lane, bool aboveWaveform) {
    lane->setParent(this);
    const int at = lanes_->indexOf(aboveWaveform ? static_cast<QWidget*>(waveform_) : markers_);
    lanes_->insertWidget(aboveWaveform ? at : at + 1, lane);
}

void PracticeView::setTrack(std::shared_ptr<const media::Peaks> peaks, int64_t length,
                            int timeScale) {
    state_->setTrack(std::move(peaks), length, timeScale);
}

void PracticeView::setPeaks(std::shared_ptr<const media::Peaks> peaks) {
    state_->setPeaks(std::move(peaks));
}

void PracticeView::setPlayheadSource(std::function<std::optional<ViewPlayhead>()> source) {
    playheadSource_ = std::move(source);
}

void PracticeView::setMarks(int64_t a, int64_t b, bool shown, bool looping) {
    state_->setPassage({a, b, shown, looping});
}

void PracticeView::setMarkers(const QList<ViewMarker>& markers) {
    state_->setMarkers(markers);
}

void PracticeView::setLoops(const QList<ViewLoop>& loops) {
    state_->setLoops(loops);
}

// Runs on each tick, and at once when an owner or setFollowing() calls it. Anything that changed,
// or a playhead in motion, keeps the quick pace; otherwise the timer slows down.
void PracticeView::refresh() {
    bool busy = false;
    if (const media::Peaks* peaks = state_->peaks()) {
        // The decoded length grows while the track decodes, and the picture with it.
        if (peaks->lengthFrames() > state_->length()) {
            // The length only grows here: while the decoded part is still shorter than the stated
            // length, the stated one stands.
            state_->setLength(peaks->lengthFrames());
            busy = true;
        }
        // The generation is compared so that the lanes hear of new peaks once, not at every tick.
        // The signal is sent from the state, since that is where they listen.
        if (peaks->generation() != peaksGeneration_) {
            peaksGeneration_ = peaks->generation();
            emit state_->peaksChanged();
            busy = true;
        }
    }
    if (playheadSource_) {
        if (const std::optional<ViewPlayhead> now = playheadSource_()) {
            // movePlayhead() must come first: behind a true `busy` the || would skip it, and the
            // playhead would stand still while the track decodes.
            busy = state_->movePlayhead(*now) || busy || now->direction != 0;
        }
    }
    const int interval = busy ? kTickMs : kStillTickMs;
    // Setting the interval of a running timer restarts it, so an unchanged one is left alone;
    // otherwise frequent calls from outside could keep putting off the tick.
    if (timer_->interval() != interval) {
        timer_->setInterval(interval);
    }
}

// The size is settled before placeHint(), which centres by the label's width. raise() puts it over
// the lanes, its siblings, and starting the timer again gives a new text its full time.
void PracticeView::showHint(const QString& text) {
    hint_->setText(text);
    hint_->adjustSize();
    placeHint();
    hint_->show();
    hint_->raise();
    hintTimer_->start(kHintMs);
}

// Empty also while the view itself is hidden, since the label does not count as visible then.
QString PracticeView::hint() const {
    return hint_->isVisible() ? hint_->text() : QString();
}

void PracticeView::placeHint() {
    // Lane and hint share this widget as parent, so the geometry needs no mapping.
    const QRect lane = waveform_->geometry();
    hint_->move(lane.center().x() - hint_->width() / 2, lane.top() + 4);
}

void PracticeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHint();
}

// A factor below 1 shows less of the track, one above 1 shows more. With the playhead out of a
// view 1000 wide, the zoom is around column 500.
void PracticeView::zoomBy(double factor) {
    if (state_->length() <= 0) {
        return;
    }
    // Around the playhead when it shows, else around the middle.
    const ViewRange& view = state_->range();
    const auto playhead = state_->playhead().position;
    const double x =
        view.shows(playhead) ? view.xOf(static_cast<double>(playhead)) : view.width() / 2.0;
    state_->zoomAround(x, factor);
}

void PracticeView::zoomIn() {
    zoomBy(kZoomStep);
}

void PracticeView::zoomOut() {
    zoomBy(1 / kZoomStep);
}

// A passage with both marks at one position does not count and the loops are tried. Marks may be
// in either order and a loop's ends belong to it. Where loops overlap the first in the list wins,
// and with none around the playhead the view stays.
void PracticeView::zoomToLoop() {
    const ViewPassage& passage = state_->passage();
    if (passage.shown && passage.a != passage.b) {
        state_->showSpan(static_cast<double>(std::min(passage.a, passage.b)),
                         static_cast<double>(std::max(passage.a, passage.b)));
        return;
    }
    const int64_t at = state_->playhead().position;
    for (const ViewLoop& loop : state_->loops()) {
        if (at >= std::min(loop.a, loop.b) && at <= std::max(loop.a, loop.b)) {
            state_->showSpan(static_cast<double>(std::min(loop.a, loop.b)),
                             static_cast<double>(std::max(loop.a, loop.b)));
            return;
        }
    }
}

void PracticeView::setFollowing(bool on) {
    state_->setFollowing(on);
    if (on) {
        // Asked for first, so that the view goes to where the playhead is now and not to where the
        // last tick, perhaps a quarter of a second ago, left it.
        refresh();
        state_->showPlayhead();
    }
}

void PracticeView::setFollowMode(FollowMode mode) {
    state_->follow().setMode(mode);
}

void PracticeView::setMixedChannels(bool mixed) {
    waveform_->setMixed(mixed);
}

void PracticeView::render(QPainter& painter) {
    // Each part at its place, as the window would paint it.
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Visible relative to this widget, not on screen, so that a picture can be made while the
        // view itself is hidden. The hint is left out as a passing message.
        if (part->isVisibleTo(this) && part != hint_) {
            painter.save();
            painter.translate(part->pos());
            // The waveform has a render() of its own that takes the painter; the other parts go
            // through QWidget's.
            if (part == waveform_) {
                waveform_->render(painter);
            } else {
                part->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            }
            painter.restore();
        }
    }
}

void PracticeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starts at the quick pace; the first refresh() slows it if nothing moves.
    timer_->start(kTickMs);
}

void PracticeView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden view does not poll. A refresh() called meanwhile may set the interval, but that
    // does not start a stopped timer.
    timer_->stop();
}

}  // namespace rz
