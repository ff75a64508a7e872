/*
 * Draws a sound's spectrum as vertical lines over a piano keyboard. setSamples feeds the analyser,
 * making it when there is none or the rate has changed, and asks for a repaint. paintEvent then
 * lays down the cached keyboard image, reduces the analyser's two curves to one level per pixel
 * column, sets the scale from the held peaks and draws both. The scale, topDb_, has to be set
 * before yOfLevel is called, since that method reads it.
 */
#include "noteview/note_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace rz::noteview {
namespace {

constexpr double kKeyboardShare = 0.22;  // of the height, under the spectrum
// The picture spans this far under the loudest held peak: in a full mix the drums and the
// room fill the spectrum 40 to 50 dB under the notes, and a fixed scale from full scale down
// shows a wall. Never above full scale nor under kLeastTopDb, so that silence stays dark.
constexpr float kRangeDb = 45.0f;
constexpr float kLeastTopDb = -60.0f;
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

// Qt then does not erase the widget before painting, so paintEvent must cover every pixel; the
// keyboard image drawn first does that.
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
    // Zero for the first analysis of a new analyser, so that time before it does not age its held
    // peaks. An invalid timer must not be restarted, hence the check.
    const double elapsed = sinceLast_.isValid() ? sinceLast_.restart() / 1000.0 : 0.0;
    if (!sinceLast_.isValid()) {
        sinceLast_.start();
    }
    spectrum_->analyse(samples, count, elapsed);
    update();
}

// The next setSamples finds no analyser, makes one and invalidates the timer, so the pause is not
// counted as elapsed time.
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

// The half puts a whole key number at the middle of its column: at 900 pixels a key is 14.75 wide,
// and 69 lies at 612.3.
double NoteView::xOfKey(double key) const {
    return (key - NoteSpectrum::kLowestKey + 0.5) * keyWidth();
}

QRectF NoteView::keyRect(int midiNote) const {
    return {(midiNote - NoteSpectrum::kLowestKey) * keyWidth(), 0.0, keyWidth(), double(height())};
}

// With topDb_ at -20 the picture ends at -65, so a level of -42.5 is drawn at half the spectrum's
// height. Levels beyond either end are clamped to it.
double NoteView::yOfLevel(float level) const {
    const double share = std::clamp((level - (topDb_ - kRangeDb)) / kRangeDb, 0.0f, 1.0f);
    return keyboardTop() * (1.0 - share);
}

void NoteView::paintKeyboard() {
    keyboard_ = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&keyboard_);
    painter.fillRect(rect(), kBackground);
    const double top = keyboardTop();
    for (int key = NoteSpectrum::kLowestKey; key <= NoteSpectrum::kHighestKey; ++key) {
        const QRectF column = keyRect(key);
        if (isBlack(key)) {
            painter.fillRect(QRectF(column.left(), 0.0, column.width(), top), kBlackKeyLane);
        }
        const QRectF face(column.left() + 0.5, top + 1.0, column.width() - 1.0,
                          height() - top - 1.0);
        painter.fillRect(face, isBlack(key) ? QColor(20, 20, 20) : QColor(236, 236, 232));
        // Key 60 gives 60 / 12 - 1 = 4, so C4.
        const QString name = QStringLiteral("C%1").arg(key / 12 - 1);
        if (key % 12 == 0 && column.width() * 3 >= painter.fontMetrics().horizontalAdvance(name)) {
            painter.setPen(QColor(90, 90, 90));
            painter.drawText(face.adjusted(-column.width(), 0, column.width(), -2),
                             Qt::AlignHCenter | Qt::AlignBottom, name);
        }
    }
}

void NoteView::levelsByColumn(const std::vector<SpectrumPoint>& points,
                              std::vector<float>& out) const {
    const int w = width();
    // One dB under the floor marks a column without a point, since no real level is that low. If
    // no point falls inside the width, first stays past last and the joining loop does not run.
    out.assign(size_t(std::max(0, w)), NoteSpectrum::kFloorDb - 1.0f);
    std::vector<float>::size_type first = out.size(), last = 0;
    for (const SpectrumPoint& p : points) {
        const int x = int(std::floor(xOfKey(p.key)));
        if (x >= 0 && x < w) {
            out[size_t(x)] = std::max(out[size_t(x)], p.level);
            first = std::min(first, size_t(x));
            last = std::max(last, size_t(x));
        }
    }
    size_t known = first;
    for (size_t x = first + 1; x <= last && x < out.size(); ++x) {
        if (out[x] < NoteSpectrum::kFloorDb) {
            continue;
        }
        // Straight line between two known columns: from -40 at column 10 to -20 at column 14,
        // column 11 gets -35. Columns outside the first and last points keep the mark.
        for (size_t between = known + 1; between < x; ++between) {
            const float share = float(between - known) / float(x - known);
            out[between] = out[known] + share * (out[x] - out[known]);
        }
        known = x;
    }
}

void NoteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A null image has size 0 by 0, so the first paint makes the keyboard too.
    if (keyboard_.size() != size()) {
        paintKeyboard();
    }
    painter.drawImage(0, 0, keyboard_);
    if (!spectrum_) {
        return;
    }
    // One line of pixels a column, without antialiasing: a path of a thousand points drawn
    // smooth costs 30 times as much, and at a pixel a column it looks the same.
    const double top = keyboardTop();
    levelsByColumn(spectrum_->curve(), columns_);
    levelsByColumn(spectrum_->held(), heldColumns_);
    // The clamp works as a running maximum: topDb_ starts at the least top, rises to each louder
    // level and stops at 0. A loudest held peak of -18 gives a picture from -18 down to -63.
    topDb_ = kLeastTopDb;
    for (float level : heldColumns_) {
        topDb_ = std::clamp(level, topDb_, 0.0f);
    }
    const float bottomDb = topDb_ - kRangeDb;
    lines_.clear();
    for (size_t x = 0; x < columns_.size(); ++x) {
        if (columns_[x] > bottomDb) {
            lines_.push_back(QLineF(x + 0.5, top, x + 0.5, yOfLevel(columns_[x])));
        }
    }
    painter.setPen(kSpectrum);
    painter.drawLines(lines_.data(), int(lines_.size()));
    // Clearing keeps the vector's capacity, so its memory serves both curves and later repaints.
    lines_.clear();
    for (size_t x = 0; x < heldColumns_.size(); ++x) {
        if (heldColumns_[x] > bottomDb) {
            const double y = yOfLevel(heldColumns_[x]);
            lines_.push_back(QLineF(x + 0.5, y, x + 0.5, y + 1.0));
        }
    }
    painter.setPen(kHeld);
    painter.drawLines(lines_.data(), int(lines_.size()));
}

}  // namespace rz::noteview
