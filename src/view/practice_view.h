#pragma once

// The practice view: the loaded track as the centre of the window. An overview of the whole
// track above a detail view that zooms from the whole track down to single samples, with a
// time ruler and lanes: the named loops, the waveform, the markers. New lanes (the beats, the
// chords) are one widget each, added with addLane. It follows the playhead smoothly while it
// plays, kept in the middle or page by page.
//
// It knows the values it shows (the peaks, the marks, the playhead), not who owns them: every
// edit is a signal, and whoever owns the marks decides. A refused request can be explained
// with showHint. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "view/view_state.h"

class QLabel;
class QTimer;
class QVBoxLayout;

namespace rz {

class LoopLane;
class MarkerLane;
class OverviewBar;
class TimeRuler;
class ViewLane;
class WaveformLane;

class PracticeView : public QWidget {
    Q_OBJECT

public:
    explicit PracticeView(QWidget* parent = nullptr);
    ~PracticeView() override;

    // A new track (`peaks` empty for one without sound), shown whole. Positions everywhere are
    // in the track's time units, which are its frames.
    void setTrack(std::shared_ptr<const media::Peaks> peaks, int64_t length, int timeScale);
    // The outline of the track shown, given later than the track: the view and marks stay.
    void setPeaks(std::shared_ptr<const media::Peaks> peaks);
    // Where the playhead is, asked every frame while the view shows and the playhead moves,
    // and four times a second while it stands.
    void setPlayheadSource(std::function<std::optional<ViewPlayhead>()> source);
    // Asks for the playhead and the peaks now and repaints what they changed, as each tick
    // does: for an owner that moved the playhead, so that a seek shows at once.
    void refresh();
    // The marks; `shown` false when they are the track's ends and nothing was set.
    void setMarks(int64_t a, int64_t b, bool shown, bool looping);
    void setMarkers(const QList<ViewMarker>& markers);
    void setLoops(const QList<ViewLoop>& loops);

    const ViewRange& range() const { return state_->range(); }
    const ViewPassage& passage() const { return state_->passage(); }
    const media::Peaks* peaks() const { return state_->peaks(); }
    ViewState& state() const { return *state_; }
    WaveformLane* waveformLane() const { return waveform_; }
    LoopLane* loopLane() const { return loops_; }
    MarkerLane* markerLane() const { return markers_; }
    OverviewBar* overview() const { return overview_; }
    TimeRuler* ruler() const { return ruler_; }
    // A lane below the others (or above the waveform), sharing the view's stretch and zoom.
    void addLane(ViewLane* lane, bool aboveWaveform = false);

    // Why a request was refused, shown over the waveform for a few seconds.
    void showHint(const QString& text);
    QString hint() const;

    // The keys' and menus' commands.
    void zoomIn();
    void zoomOut();
    // The A-B passage when one is set, else the named loop around the playhead.
    void zoomToLoop();
    void setFollowing(bool on);
    bool following() const { return state_->following(); }
    void setFollowMode(FollowMode mode);
    void setMixedChannels(bool mixed);

    // Draws the view into `painter`, as a repaint does (for benchmarks and pictures).
    void render(QPainter& painter);

signals:
    void seekRequested(int64_t position);
    void passageSelected(int64_t a, int64_t b);
    void markAMoved(int64_t position);
    void markBMoved(int64_t position);
    void loopChanged(int index, int64_t a, int64_t b);
    void loopPlayRequested(int index);
    void loopRenameRequested(int index);
    void loopDeleteRequested(int index);
    void loopExportRequested(int index);
    void loopPassageRequested(int index);
    void followingChanged(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoomBy(double factor);
    void placeHint();

    ViewState* const state_;
    std::function<std::optional<ViewPlayhead>()> playheadSource_;
    QVBoxLayout* lanes_ = nullptr;
    OverviewBar* overview_ = nullptr;
    TimeRuler* ruler_ = nullptr;
    LoopLane* loops_ = nullptr;
    WaveformLane* waveform_ = nullptr;
    MarkerLane* markers_ = nullptr;
    QLabel* hint_ = nullptr;
    QTimer* hintTimer_ = nullptr;
    QTimer* timer_ = nullptr;
    uint64_t peaksGeneration_ = 0;  // of the peaks as the lanes were last told of them
};

}  // namespace rz
