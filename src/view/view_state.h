#pragma once

// What the practice view shows, shared by its lanes: the track (its peaks, length and time
// scale), the stretch of it in view, the playhead, the A-B passage, the named loops and the
// markers. Every lane draws from it and tells it of zooms and scrolls; it tells the lanes what
// changed. It knows the values it shows, not who owns them. GUI thread.

#include <cstdint>
#include <memory>

#include <QList>
#include <QObject>
#include <QString>

#include "view/view_follow.h"
#include "view/view_range.h"

namespace rz::media {
class Peaks;
}

namespace rz {

struct ViewMarker {
    int64_t at = 0;
    QString name;
};
struct ViewLoop {
    int64_t a = 0;
    int64_t b = 0;
    QString name;
};
struct ViewPlayhead {
    int64_t position = 0;
    int direction = 0;  // +1 playing forwards, -1 backwards, 0 standing
};
struct ViewPassage {
    int64_t a = 0;
    int64_t b = 0;
    bool shown = false;  // false when they are the track's ends and nothing was set
    bool looping = false;
};

class ViewState final : public QObject {
    Q_OBJECT

public:
    explicit ViewState(QObject* parent = nullptr);
    ~ViewState() override;

    // A new track, shown whole; positions everywhere are in its time units, its frames.
    void setTrack(std::shared_ptr<const media::Peaks> peaks, int64_t length, int timeScale);
    void setPeaks(std::shared_ptr<const media::Peaks> peaks);
    const media::Peaks* peaks() const { return peaks_.get(); }
    const std::shared_ptr<const media::Peaks>& sharedPeaks() const { return peaks_; }
    int timeScale() const { return timeScale_; }
    int64_t length() const { return range_.length(); }

    const ViewRange& range() const { return range_; }
    void setWidth(int width);
    // The decoded length grew.
    void setLength(int64_t length);
    // Zoom and scroll as the user asks; each leaves following off unless the playhead stays
    // in view.
    void zoomAround(double x, double factor);
    void scrollBy(double frames);
    void scrollTo(double frame);
    void showSpan(double from, double to);

    // Following the playhead while it plays: on by default, off once the user scrolls away,
    // on again at a seek or when asked.
    bool following() const { return following_; }
    void setFollowing(bool on);
    ViewFollow& follow() { return follow_; }
    // Brings a playhead that is out of view into it, as following does.
    void showPlayhead();

    const ViewPlayhead& playhead() const { return playhead_; }
    // The playhead now; a view following it glides after it. True when it moved.
    bool movePlayhead(const ViewPlayhead& now);

    const ViewPassage& passage() const { return passage_; }
    void setPassage(const ViewPassage& passage);
    const QList<ViewLoop>& loops() const { return loops_; }
    void setLoops(const QList<ViewLoop>& loops);
    const QList<ViewMarker>& markers() const { return markers_; }
    void setMarkers(const QList<ViewMarker>& markers);

signals:
    // The stretch in view or the zoom changed (every lane draws again).
    void rangeChanged();
    // The sound's outline grew or came.
    void peaksChanged();
    void playheadMoved(int64_t before, int64_t now);
    void marksChanged();
    void followingChanged(bool on);

private:
    void rangeMoved();

    std::shared_ptr<const media::Peaks> peaks_;
    int timeScale_ = 1;
    ViewRange range_;
    ViewFollow follow_;
    bool following_ = true;
    ViewPlayhead playhead_;
    ViewPassage passage_;
    QList<ViewLoop> loops_;
    QList<ViewMarker> markers_;
};

}  // namespace rz
