#pragma once

// The practice view's colours, taken from the desktop's palette so that the view reads in a
// light or a dark theme alike; in high contrast every line and text is the palette's own text
// colour on its own background. GUI thread.

#include <QColor>

class QPalette;

namespace rz {

struct ViewColours {
    QColor background;      // the waveform's
    QColor laneBackground;  // the other lanes', the overview's and the ruler's
    QColor line;            // centre lines and the ruler's minor ticks
    QColor text;
    QColor peak;  // min/max
    QColor rms;   // the mean power over it
    QColor passage;
    QColor loop;
    QColor loopEdge;
    QColor marker;
    QColor playhead;
    QColor range;  // the stretch in view, on the overview
};

ViewColours viewColours(const QPalette& palette);

// `a` moved `amount` (0..1) of the way to `b`.
QColor mixed(const QColor& a, const QColor& b, double amount);

}  // namespace rz
