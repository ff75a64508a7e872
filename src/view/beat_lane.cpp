#include "view/beat_lane.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "view/view_state.h"

namespace rz {

namespace {

constexpr double kLeastBeatPixels = 4;   // closer than this the beats are left out
constexpr double kClearBeatPixels = 12;  // from this far apart they are drawn at full strength
constexpr int kGrab = 3;                 // pixels either side of a bar's line that take it
constexpr int kLabelRoom = 6;

}  // namespace

QString meterText(int beatsPerBar) {
    // The grid counts beats only: six and seven a bar are read as eighths, as they mostly are.
    const int unit = beatsPerBar == 6 || beatsPerBar == 7 ? 8 : 4;
    return QStringLiteral("%1/%2").arg(beatsPerBar).arg(unit);
}

BeatLane::BeatLane(ViewState* state, QWidget* parent) : ViewLane(state, parent) {
    setObjectName(QStringLiteral("beatLane"));
    // Bar numbers as small as the ruler's labels, so that the lane takes little of the room.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    setFont(small);
    setFixedHeight(fontMetrics().height() + 1);
    setAccessibleName(tr("Beats and bars"));
    setVisible(false);  // until there is a grid or an analysis to show
}

void BeatLane::setGrid(const analysis::BeatGrid& grid) {
    state().snap().setGrid(grid);
    showWhenUseful();
    update();
}

void BeatLane::showWhenUseful() {
    // A track without beats (speech, a tone) leaves the room to the waveform.
    setVisible(progress_ >= 0 || !grid().empty());
}

const analysis::BeatGrid& BeatLane::grid() const {
    return state().snap().grid();
}

void BeatLane::setProgress(double done) {
    progress_ = done;
    showWhenUseful();
    update();
}

double BeatLane::beatPixels() const {
    const analysis::BeatGrid& g = grid();
    if (g.beats.size() < 2) {
        return 0;
    }
    const double seconds =
        (g.beats.back() - g.beats.front()) / static_cast<double>(g.beats.size() - 1);
    return seconds * state().timeScale() / state().range().framesPerPixel();
}

int BeatLane::columnOfSeconds(double seconds) const {
    return columnOf(static_cast<int64_t>(std::llround(seconds * state().timeScale())));
}

QList<int> BeatLane::beatColumns() const {
    QList<int> columns;
    if (beatPixels() < kLeastBeatPixels) {
        return columns;
    }
    for (const double beat : grid().beats) {
        const int x = columnOfSeconds(beat);
        if (x >= 0 && x < width()) {
            columns.append(x);
        }
    }
    return columns;
}

QList<BeatLane::Bar> BeatLane::bars() const {
    QList<Bar> result;
    const analysis::BeatGrid& g = grid();
    if (g.empty() || g.beatsPerBar <= 0) {
        return result;
    }
    // Every bar, or every 2nd, 4th... when their numbers would crowd.
    const double label = fontMetrics().horizontalAdvance(QStringLiteral("000")) + kLabelRoom;
    const double barPixels = beatPixels() * g.beatsPerBar;
    int every = 1;
    while (barPixels > 0 && barPixels * every < label && every < (1 << 20)) {
        every *= 2;
    }
    for (std::size_t beat = 0; beat < g.beats.size(); ++beat) {
        if (!g.isDownbeat(beat)) {
            continue;
        }
        const int bar = static_cast<int>(beat - g.firstDownbeat) / g.beatsPerBar;
        const int x = columnOfSeconds(g.beats[beat]);
        if (bar % every == 0 && x >= 0 && x < width()) {
            result.append({x, bar + 1});
        }
    }
    return result;
}

QString BeatLane::summary() const {
    if (progress_ >= 0) {
        //: While the track's beats are being found: how far that has come.
        return tr("Finding the beats\u2026 %1%").arg(std::lround(progress_ * 100));
    }
    const analysis::BeatGrid& g = grid();
    if (g.empty()) {
        return {};
    }
    //: The beat grid's tempo and time signature, e.g. "120.0 BPM 4/4".
    return tr("%1 BPM %2").arg(g.tempo, 0, 'f', 1).arg(meterText(g.beatsPerBar));
}

void BeatLane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ViewColours c = colours();
    painter.fillRect(rect(), c.laneBackground);
    const int h = height();
    const int shift = pressX_ >= 0 ? dragX_ - pressX_ : 0;  // a grid being dragged
    const double strength = std::clamp(
        (beatPixels() - kLeastBeatPixels) / (kClearBeatPixels - kLeastBeatPixels), 0.0, 1.0);
    QColor beat = c.line;
    beat.setAlphaF(static_cast<float>(0.3 + 0.7 * strength));
    painter.setPen(beat);
    for (const int x : beatColumns()) {
        painter.drawLine(x + shift, h / 2, x + shift, h - 1);
    }
    painter.setPen(QPen(c.text, 2));
    const int baseline = fontMetrics().ascent();
    for (const Bar& bar : bars()) {
        painter.drawLine(bar.x + shift, 0, bar.x + shift, h - 1);
        painter.drawText(bar.x + shift + 3, baseline, QString::number(bar.number));
    }
    const QString text = summary();
    if (!text.isEmpty()) {
        const int w = fontMetrics().horizontalAdvance(text) + 8;
        const QRect box(width() - w, 0, w, h);
        painter.fillRect(box, c.laneBackground);
        if (progress_ >= 0) {
            painter.fillRect(QRect(box.left(), h - 2, static_cast<int>(w * progress_), 2), c.text);
        }
        painter.setPen(c.text);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void BeatLane::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (event->button() == Qt::LeftButton) {
        for (const Bar& bar : bars()) {
            if (std::abs(bar.x - x) <= kGrab) {
                pressX_ = dragX_ = x;
                return;
            }
        }
    }
    ViewLane::mousePressEvent(event);
}

void BeatLane::mouseMoveEvent(QMouseEvent* event) {
    if (pressX_ >= 0) {
        dragX_ = static_cast<int>(event->position().x());
        update();
    }
}

void BeatLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressX_ < 0) {
        return;
    }
    const double frames = (event->position().x() - pressX_) * state().range().framesPerPixel();
    pressX_ = dragX_ = -1;
    update();
    if (frames != 0) {
        emit gridDragged(frames / state().timeScale());
    }
}

}  // namespace rz
