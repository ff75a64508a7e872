#include "view/view_colours.h"

#include <QPalette>

#include "ui/theme.h"

namespace rz {

QColor mixed(const QColor& a, const QColor& b, double amount) {
    const auto mix = [amount](int x, int y) { return static_cast<int>(x + (y - x) * amount); };
    return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

ViewColours viewColours(const QPalette& palette) {
    ViewColours c;
    c.background = palette.color(QPalette::Base);
    c.laneBackground = palette.color(QPalette::Window);
    c.text = palette.color(QPalette::Text);
    if (desktopWantsHighContrast()) {
        c.line = c.text;
        c.peak = c.text;
        c.rms = c.text;
        c.passage = c.text;
        c.loop = c.background;
        c.loopEdge = c.text;
        c.marker = c.text;
        c.playhead = c.text;
        c.range = c.text;
        return c;
    }
    const QColor highlight = palette.color(QPalette::Highlight);
    c.line = mixed(c.background, c.text, 0.18);
    // The power the darker, nearer the highlight itself; the extremes lighter over the ground.
    c.peak = mixed(highlight, c.background, 0.4);
    c.rms = highlight;
    // A warm amber for A-B and the markers reads beside any blue or grey highlight.
    c.passage = QColor(0xe0, 0x8e, 0x1b);
    c.marker = QColor(0xd6, 0x6a, 0x10);
    c.loop = mixed(highlight, c.laneBackground, 0.72);
    c.loopEdge = highlight;
    c.playhead = c.text;
    c.range = mixed(highlight, c.laneBackground, 0.6);
    return c;
}

}  // namespace rz
