/*
 * Gathers the markers into flags by pixel distance, then paints, hit-tests and explains those
 * flags. Painting, the tool tip and the click each call flags() afresh, so they agree on what
 * stands where and no layout is kept between them. flagAt() returns an index into the list its
 * caller passed, so it is good only with that list. A flag holds indexes into state().markers(),
 * not the markers themselves, and so must not outlive a change of them.
 */
#include "view/marker_lane.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "view/view_state.h"

namespace rz {

namespace {

constexpr int kTogether = 6;  // markers closer than this many pixels share a flag
constexpr int kFlagWidth = 7;
constexpr int kGap = 4;  // between a name and the next flag

}  // namespace

MarkerLane::MarkerLane(ViewState* state, QWidget* parent) : ViewLane(state, parent) {
    setObjectName(QStringLiteral("markerLane"));
    setFixedHeight(kHeight);
    setMouseTracking(true);
}

QList<MarkerLane::Flag> MarkerLane::flags() const {
    const QList<ViewMarker>& markers = state().markers();
    // Indexes are sorted, not the markers, so that a flag can point back into the state's own
    // list. The sort is stable: of markers at one position the one given first comes first and
    // names the flag.
    QList<int> order(markers.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return markers[x].at < markers[y].at; });
    QList<Flag> result;
    for (const int i : order) {
        const int x = columnOf(markers[i].at);
        // Measured from the flag's first marker, not the one added last, so a run of close markers
        // cannot grow without end: columns 10, 14 and 18 give a flag at 10 with two markers and
        // another at 18.
        if (!result.isEmpty() && x - result.back().x < kTogether) {
            result.back().markers.append(i);
        } else {
            result.append({x, {i}, {}});
        }
    }
    const QFontMetrics metrics = fontMetrics();
    for (qsizetype f = 0; f < result.size(); ++f) {
        Flag& flag = result[f];
        QString text = markers[flag.markers.front()].name;
        if (flag.markers.size() > 1) {
            //: Markers at one spot: the first one's name and how many there are.
            text = tr("%1 (%2)").arg(text).arg(flag.markers.size());
        }
        // Flags at 100 and 150 leave the first name 150 - 4 - 100 - 7 - 2 = 37 pixels. Flags 6
        // apart would leave less than nothing, hence the floor of zero.
        const int end = f + 1 < result.size() ? result[f + 1].x - kGap : width();
        flag.text =
            metrics.elidedText(text, Qt::ElideRight, std::max(0, end - flag.x - kFlagWidth - 2));
    }
    return result;
}

int MarkerLane::flagAt(int x, const QList<Flag>& flags) const {
    // From the right, as neighbours' zones can overlap and the later flag is painted on top: with
    // flags at 100 and 106, column 105 belongs to the second.
    for (qsizetype f = flags.size() - 1; f >= 0; --f) {
        const int textWidth = fontMetrics().horizontalAdvance(flags[f].text);
        if (x >= flags[f].x - 2 && x <= flags[f].x + kFlagWidth + 2 + textWidth) {
            return static_cast<int>(f);
        }
    }
    return -1;
}

bool MarkerLane::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QList<Flag> all = flags();
        const int f = flagAt(help->pos().x(), all);
        if (f >= 0) {
            QStringList names;
            for (const int i : all[f].markers) {
                names.append(state().markers()[i].name);
            }
            QToolTip::showText(help->globalPos(), names.join(QLatin1Char('\n')), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return ViewLane::event(event);
}

void MarkerLane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ViewColours c = colours();
    painter.fillRect(rect(), c.laneBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    for (const Flag& flag : flags()) {
        if (flag.x < -kFlagWidth || flag.x > width()) {
            continue;
        }
        painter.setPen(QPen(c.marker, 1));
        // The half pixel centres the line on its column, so that antialiasing does not smear it
        // over two.
        painter.drawLine(QPointF(flag.x + 0.5, 0), QPointF(flag.x + 0.5, h));
        painter.setBrush(c.marker);
        painter.drawPolygon(QPolygonF({QPointF(flag.x + 0.5, 2), QPointF(flag.x + kFlagWidth, 5.5),
                                       QPointF(flag.x + 0.5, 9)}));
        painter.setPen(c.text);
        painter.drawText(QRect(flag.x + kFlagWidth + 2, 0, width(), h),
                         Qt::AlignVCenter | Qt::AlignLeft, flag.text);
    }
}

void MarkerLane::mouseReleaseEvent(QMouseEvent* event) {
    const QList<Flag> all = flags();
    const int f = flagAt(static_cast<int>(event->position().x()), all);
    if (event->button() == Qt::LeftButton && f >= 0) {
        // The first marker is the earliest of the flag and the one whose name it shows.
        emit seekRequested(state().markers()[all[f].markers.front()].at);
    }
}

}  // namespace rz
