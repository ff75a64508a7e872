#include "noteview/note_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace rz::noteview {
namespace {

constexpr double kKeyboardShare = 0.22;  // of the height, under the spectrum
constexpr float kTopDb = 0.0f;           // a full-scale sine reaches the top
constexpr float kBottomDb = -80.0f;      // quieter is below what a recording's noise leaves
constexpr int kKeys = NoteSpectrum::kHighestKey - NoteSpectrum::kLowestKey + 1;

bool isBlack(int midiNote) {
    const int pc = midiNote % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

const QColor kBackground(24, 26, 30);
const QColor kBlackKeyLane(32, 35, 41);  // the spectrum's column over a black key, a shade on
const QColor kSpectrum(79, 195, 247);
const QColor kHeld(255, 167, 38);

}  // namespace

NoteView::NoteView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

NoteView::~NoteView() = default;

void NoteView::setSamples(const float* samples, size_t count, int sampleRate) {
    if (sampleRate <= 0) {
        return;
    }
    if (!spectrum_ || spectrum_->sampleRate() != sampleRate) {
        spectrum_ = std::make_unique<NoteSpectrum>(sampleRate);
        sinceLast_.invalidate();
    }
    const double elapsed = sinceLast_.isValid() ? sinceLast_.restart() / 1000.0 : 0.0;
    if (!sinceLast_.isValid()) {
        sinceLast_.start();
    }
    spectrum_->analyse(samples, count, elapsed);
    update();
}

void NoteView::clear() {
    spectrum_.reset();
    update();
}

double NoteView::keyWidth() const {
    return double(width()) / kKeys;
}

double NoteView::keyboardTop() const {
    return height() * (1.0 - kKeyboardShare);
}

double NoteView::xOfKey(double key) const {
    return (key - NoteSpectrum::kLowestKey + 0.5) * keyWidth();
}

QRectF NoteView::keyRect(int midiNote) const {
    return {(midiNote - NoteSpectrum::kLowestKey) * keyWidth(), 0.0, keyWidth(), double(height())};
}

double NoteView::yOfLevel(float level) const {
    const double share = std::clamp((level - kBottomDb) / (kTopDb - kBottomDb), 0.0f, 1.0f);
    return keyboardTop() * (1.0 - share);
}

void NoteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    const double top = keyboardTop();
    for (int key = NoteSpectrum::kLowestKey; key <= NoteSpectrum::kHighestKey; ++key) {
        const QRectF column = keyRect(key);
        if (isBlack(key)) {
            painter.fillRect(QRectF(column.left(), 0.0, column.width(), top), kBlackKeyLane);
        }
        const QRectF keyFace(column.left() + 0.5, top + 1.0, column.width() - 1.0,
                             height() - top - 1.0);
        painter.fillRect(keyFace, isBlack(key) ? QColor(20, 20, 20) : QColor(236, 236, 232));
        if (key % 12 == 0 &&
            column.width() * 2 >= painter.fontMetrics().horizontalAdvance(QStringLiteral("C8"))) {
            painter.setPen(QColor(90, 90, 90));
            painter.drawText(keyFace.adjusted(-column.width(), 0, column.width(), -2),
                             Qt::AlignHCenter | Qt::AlignBottom,
                             QStringLiteral("C%1").arg(key / 12 - 1));
        }
    }
    if (!spectrum_) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(0.0, 0.0, width(), top));
    QPainterPath fill;
    fill.moveTo(xOfKey(spectrum_->curve().front().key), top);
    for (const SpectrumPoint& p : spectrum_->curve()) {
        fill.lineTo(xOfKey(p.key), yOfLevel(p.level));
    }
    fill.lineTo(xOfKey(spectrum_->curve().back().key), top);
    fill.closeSubpath();
    painter.fillPath(fill, kSpectrum);
    QPainterPath held;
    bool first = true;
    for (const SpectrumPoint& p : spectrum_->held()) {
        const QPointF at(xOfKey(p.key), yOfLevel(p.level));
        first ? held.moveTo(at) : held.lineTo(at);
        first = false;
    }
    painter.setPen(QPen(kHeld, 1.2));
    painter.drawPath(held);
}

}  // namespace rz::noteview
