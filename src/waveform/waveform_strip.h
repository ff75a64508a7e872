#pragma once

// The waveform strip of the main window: the loaded track's sound as a min/max envelope over a
// darker RMS envelope, with the playhead, the A-B passage, the markers and the named loops. It
// fills in while the track decodes. It only shows and asks: a click asks for a seek, a drag for
// a passage, a drag of A's or B's edge for a new mark; whoever owns the marks decides.
//
// GUI thread only. Drawing reads the peaks (never the audio thread's state) and keeps the
// envelope of the current view as an image, so that a repaint while playing draws only the
// playhead and the marks over it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "waveform/waveform_view.h"

class QTimer;

namespace rz::media {
class Peaks;
}

namespace rz {

class WaveformStrip : public QWidget {
    Q_OBJECT

public:
    struct Marker {
        int64_t at = 0;
        QString name;
    };
    struct Loop {
        int64_t a = 0;
        int64_t b = 0;
        QString name;
    };
    struct Playhead {
        int64_t position = 0;
        int direction = 0;  // +1 playing forwards, -1 backwards, 0 standing
    };

    explicit WaveformStrip(QWidget* parent = nullptr);
    ~WaveformStrip() override;

    // A new track (`peaks` empty for one without sound), shown whole. Positions everywhere are
    // in the track's time units, which are its frames.
    void setTrack(std::shared_ptr<const media::Peaks> peaks, int64_t length, int timeScale);
    // The outline of the track shown, given later than the track: the view and marks stay.
    void setPeaks(std::shared_ptr<const media::Peaks> peaks);
    // Where the playhead is, asked about thirty times a second while the strip shows and the
    // playhead moves, and four times a second while it stands.
    void setPlayheadSource(std::function<std::optional<Playhead>()> source);
    // Asks for the playhead and the peaks now and repaints what they changed, as each tick
    // does: for an owner that moved the playhead, so that a seek shows at once.
    void refresh();
    // The marks; `shown` false when they are the track's ends and nothing was set.
    void setMarks(int64_t a, int64_t b, bool shown, bool looping);
    void setMarkers(const QList<Marker>& markers);
    void setLoops(const QList<Loop>& loops);

    const WaveformView& view() const { return view_; }
    // The A-B marks as shown, and whether they are.
    int64_t markA() const { return markA_; }
    int64_t markB() const { return markB_; }
    bool marksShown() const { return marksShown_; }
    const media::Peaks* peaks() const { return peaks_.get(); }
    // The stripes of the strip: the loop names along the top, the envelope, the overview below.
    QRect envelopeRect() const;
    QRect overviewRect() const;
    // Draws what the strip shows now, as paintEvent does (also for benchmarks and tests).
    void render(QPainter& painter);

signals:
    void seekRequested(int64_t position);
    void passageSelected(int64_t a, int64_t b);
    void markAMoved(int64_t position);
    void markBMoved(int64_t position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Drag { None, Pending, Passage, EdgeA, EdgeB, Overview };

    void viewChanged();
    // Where the playhead at `position` is drawn: its line over the envelope and its mark in the
    // overview.
    QRegion playheadRegion(int64_t position) const;
    // The pixel column of `frame` in the envelope, and in the overview of the whole track.
    int columnOf(int64_t frame) const;
    int overviewColumnOf(double frame) const;
    void updateEnvelope();
    void drawEnvelope(QImage& image) const;
    void drawMarks(QPainter& painter) const;
    void drawOverview(QPainter& painter) const;
    int64_t frameAtX(int x) const;
    void scrollOverviewTo(int x);

    std::shared_ptr<const media::Peaks> peaks_;
    std::function<std::optional<Playhead>()> playheadSource_;
    int timeScale_ = 1;
    WaveformView view_;
    Playhead playhead_;
    bool following_ = true;  // off once the user scrolls away, on again at a seek

    int64_t markA_ = 0;
    int64_t markB_ = 0;
    bool marksShown_ = false;
    bool looping_ = false;
    QList<Marker> markers_;
    QList<Loop> loops_;

    // The envelope of the view as drawn last, and what it was drawn from.
    QImage envelope_;
    uint64_t envelopeGeneration_ = 0;
    bool envelopeStale_ = true;

    Drag drag_ = Drag::None;
    int pressX_ = 0;
    int dragX_ = 0;
    QTimer* timer_ = nullptr;
};

}  // namespace rz
