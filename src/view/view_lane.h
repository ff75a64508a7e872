#pragma once

// One lane of the practice view: a widget across the view's width that draws its part of what
// the view shows (the waveform, the loops, the markers; later the beats or the chords) from
// the view's shared state, and hands the wheel and the pinch to it, so that every lane zooms
// and scrolls alike. A new lane is a subclass that paints itself and is added to the view.
// GUI thread.

#include <cstdint>

#include <QWidget>

#include "view/view_colours.h"

namespace rz {

class ViewState;

class ViewLane : public QWidget {
    Q_OBJECT

public:
    explicit ViewLane(ViewState* state, QWidget* parent = nullptr);

    ViewState& state() const { return *state_; }
    // The pixel column of `frame` in the detail view, and the frame under `x`.
    int columnOf(int64_t frame) const;
    int64_t frameAtX(double x) const;
    ViewColours colours() const { return viewColours(palette()); }

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ViewState* const state_;
};

}  // namespace rz
