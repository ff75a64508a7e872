#pragma once

// The lane of the beat grid, under the time ruler: a thin line at each beat, a stronger one at
// each bar's start with the bar's number, and the tempo and time signature at its right end.
// Beats fade as the zoom packs them closer and leave when too dense; bars are then counted
// every second, fourth... bar. While the track is analysed it shows how far that has come.
// A bar's line dragged asks to move the whole grid by as much. It shows only while there is a
// grid or an analysis. GUI thread.

#include <QList>
#include <QString>

#include "analysis/beat_grid.h"
#include "view/view_lane.h"

namespace rz {

// "4/4", "3/4", "6/8" for a grid of so many beats a bar.
QString meterText(int beatsPerBar);

class BeatLane : public ViewLane {
    Q_OBJECT

public:
    explicit BeatLane(ViewState* state, QWidget* parent = nullptr);

    // The grid shown, in seconds of the track; the view snaps to it too.
    void setGrid(const analysis::BeatGrid& grid);
    const analysis::BeatGrid& grid() const;
    // How far the analysis has come, from 0 to 1; below 0 when none runs.
    void setProgress(double done);
    double progress() const { return progress_; }

    // What is drawn, for the view's width: the columns of the beats shown (none when too
    // dense), of the bars shown with their numbers, and the text at the right end.
    QList<int> beatColumns() const;
    struct Bar {
        int x = 0;
        int number = 0;
    };
    QList<Bar> bars() const;
    QString summary() const;

signals:
    // A bar's line was dragged by `seconds`.
    void gridDragged(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showWhenUseful();
    double beatPixels() const;  // the average beat's width at this zoom
    int columnOfSeconds(double seconds) const;

    double progress_ = -1;
    int pressX_ = -1;  // where a bar's line was taken, or -1
    int dragX_ = -1;
};

}  // namespace rz
