#pragma once

// The MPRIS player interface, org.mpris.MediaPlayer2.Player, on the controller: each command
// is the action its control sends (Play is playForward: unless playing, Pause is pause:,
// PlayPause is toggleStartStop:, a position goes through the position slider, Volume through
// the gain slider, LoopStatus through loopSwitch:, Rate through speedX), so the controller's
// rules hold for it as for a click. Positions are in microseconds. GUI thread.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

namespace rz::media {
class QTMovie;
}  // namespace rz::media

class QDBusMessage;

namespace rz {

class MprisService;

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisService* service);

    // "Playing", "Paused", or "Stopped" when no track is loaded.
    QString playbackStatus() const;
    // "Track" while the A/B loop is on, "None" otherwise.
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    // The speed, without its direction; setting it keeps the direction.
    double rate() const;
    void setRate(double rate);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    double minimumRate() const;
    double maximumRate() const;
    // A row below (above) the loaded one; with nothing loaded, any row is next.
    bool canGoNext() const;
    bool canGoPrevious() const;
    // Play starts the selected row, as the play button does.
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

    // Every property the bus is told of when it changes: all but Position, which clients
    // follow from Rate and the Seeked signal.
    QVariantMap watchedProperties() const;

public slots:
    // Load and play the row below (above) the loaded one, as a double-click on it does.
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // Adds the file at the top as the open panel does, then plays its row as a double-click
    // on it does; anything else is refused with an error reply.
    void OpenUri(const QString& Uri, const QDBusMessage& message);

signals:
    void Seeked(qlonglong Position);

private:
    // The play-list row of the loaded file, or -1.
    int loadedRow() const;
    void playRow(int row);
    void moveTo(int64_t microseconds);
    int64_t lengthUs() const;

    MprisService& service_;
    // The tags are read from the file: once per loaded movie, not at every poll.
    mutable const rz::media::QTMovie* metadataMovie_ = nullptr;
    mutable QString metadataPath_;
    mutable QVariantMap metadata_;
};

}  // namespace rz
