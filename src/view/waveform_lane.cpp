#include "view/waveform_lane.h"

#include <algorithm>
#include <cstdlib>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "view/view_state.h"

namespace rz {

namespace {

constexpr int kDragThreshold = 3;  // a press that moves less than this is a click
constexpr int kEdgeGrab = 4;       // pixels either side of a mark that take hold of it
constexpr int kLeastHeight = 32;   // a readable envelope of the two channels mixed

}  // namespace

WaveformLane::WaveformLane(ViewState* state, QWidget* parent) : ViewLane(state, parent) {
    setObjectName(QStringLiteral("waveformLane"));
    setMinimumHeight(kLeastHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    setToolTip(tr("Click to go there, drag to set A and B; wheel to scroll, Ctrl+wheel to zoom"));
    connect(&this->state(), &ViewState::peaksChanged, this, [this] {
        envelopeStale_ = true;
        update();
    });
    connect(&this->state(), &ViewState::playheadMoved, this, &WaveformLane::playheadMoved);
}

void WaveformLane::setMixed(bool mixed) {
    mixed_ = mixed;
    envelopeStale_ = true;
    update();
}

bool WaveformLane::showsTwoChannels() const {
    return !mixed_ && height() >= kTwoChannelHeight;
}

int WaveformLane::centreOf(int lane) const {
    const int lanes = showsTwoChannels() ? 2 : 1;
    const int laneHeight = height() / lanes;
    return lane * laneHeight + laneHeight / 2;
}

double WaveformLane::halfHeight() const {
    const int lanes = showsTwoChannels() ? 2 : 1;
    return (height() / lanes - 2) / 2.0;
}

void WaveformLane::playheadMoved(int64_t before, int64_t now) {
    // Only the columns the playhead leaves and enters, and only when it changes column: at 1x
    // across a whole track that is a few times a second.
    const QRegion left = playheadRegion(before);
    const QRegion entered = playheadRegion(now);
    if (left != entered) {
        update(left + entered);
    }
}

QRegion WaveformLane::playheadRegion(int64_t position) const {
    // A pixel either side: a pen of one pixel may touch its neighbours.
    return {columnOf(position) - 1, 0, 3, height()};
}

void WaveformLane::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        envelopeStale_ = true;
    }
    ViewLane::changeEvent(event);
}

bool WaveformLane::nearEdge(int x, int64_t mark) const {
    return std::abs(x - state().range().xOf(static_cast<double>(mark))) <= kEdgeGrab;
}

void WaveformLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || state().length() <= 0) {
        ViewLane::mousePressEvent(event);
        return;
    }
    const int x = static_cast<int>(event->position().x());
    pressX_ = dragX_ = x;
    drag_ = Drag::Pending;
    const ViewPassage& passage = state().passage();
    if (passage.shown) {
        if (nearEdge(x, passage.b)) {
            drag_ = Drag::EdgeB;
        } else if (nearEdge(x, passage.a)) {
            drag_ = Drag::EdgeA;
        }
    }
}

void WaveformLane::mouseMoveEvent(QMouseEvent* event) {
    const int x = std::clamp(static_cast<int>(event->position().x()), 0, width() - 1);
    if (drag_ == Drag::None) {
        // Over a mark's edge the pointer says it can be taken.
        const ViewPassage& passage = state().passage();
        const bool overEdge = passage.shown && (nearEdge(x, passage.a) || nearEdge(x, passage.b));
        setCursor(overEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    dragX_ = x;
    if (drag_ == Drag::Pending && std::abs(x - pressX_) >= kDragThreshold) {
        drag_ = Drag::Passage;
    }
    update();
}

void WaveformLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Drag drag = drag_;
    drag_ = Drag::None;
    const int x = std::clamp(static_cast<int>(event->position().x()), 0, width() - 1);
    switch (drag) {
        case Drag::Pending:
            state().setFollowing(true);
            emit seekRequested(frameAtX(x));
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
            break;
    }
    update();
}

void WaveformLane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

}  // namespace rz
