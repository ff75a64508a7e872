#include "desktop/mpris_player.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTableView>
#include <QUrl>

#include "base/system_log.h"
#include "controller/controller.h"
#include "controls/value_rules.h"
#include "desktop/mpris_art.h"
#include "desktop/mpris_service.h"
#include "desktop/mpris_track.h"
#include "ui/float_slider.h"

using rz::media::QTMovie;
using rz::media::QTTime;

namespace rz {
namespace {

// mpris:trackid, mpris:length, xesam:title, xesam:url and, when the file has them,
// xesam:artist and xesam:album (found as the play list finds them), xesam:trackNumber and
// mpris:artUrl. Reads the file's tags and cover art.
QVariantMap metadataOf(const RZController& controller, const QTMovie& movie, const QString& path) {
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(mprisTrackId(path))));
    metadata.insert(QStringLiteral("mpris:length"),
                    qlonglong{microsecondsOf(movie.durationValue(), movie.timeScale())});
    const auto name = movie.displayName();
    metadata.insert(QStringLiteral("xesam:title"),
                    name ? QString::fromStdString(*name) : QFileInfo(path).fileName());
    if (const auto artist = controller.parseArtistMetaData(movie)) {
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{*artist});
    }
    if (const auto album = controller.parseAlbumMetaData(movie)) {
        metadata.insert(QStringLiteral("xesam:album"), *album);
    }
    if (const auto number = mprisTrackNumber(movie.metadataItems())) {
        metadata.insert(QStringLiteral("xesam:trackNumber"), *number);
    }
    const QString art = mprisArtUrl(path);
    if (!art.isEmpty()) {
        metadata.insert(QStringLiteral("mpris:artUrl"), art);
    }
    metadata.insert(QStringLiteral("xesam:url"),
                    QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return metadata;
}

}  // namespace

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(*service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    const RZController& c = service_.controller();
    if (!c.qtMovie) {
        return QStringLiteral("Stopped");
    }
    // A track that played to its end stands there, as a paused one does.
    return c.isPlaying && !c.qtMovie->isDone() ? QStringLiteral("Playing")
                                               : QStringLiteral("Paused");
}

QString MprisPlayerAdaptor::loopStatus() const {
    return service_.controller().isLooping ? QStringLiteral("Track") : QStringLiteral("None");
}

void MprisPlayerAdaptor::setLoopStatus(const QString& status) {
    const RZController& c = service_.controller();
    const bool on = status == QLatin1String("Track");
    if (!on && status != QLatin1String("None")) {
        systemLog("LoopStatus: Rehearza loops the passage from A to B of one track; \"" +
                  status.toStdString() + "\" leaves the loop as it is.");
        return;
    }
    if (on != c.isLooping) {
        service_.sendAction("loopSwitch:", c.loopButton);
    }
    service_.publishChanges();
}

double MprisPlayerAdaptor::rate() const {
    return std::fabs(service_.controller().rate);
}

void MprisPlayerAdaptor::setRate(double rate) {
    RZController& c = service_.controller();
    if (!std::isfinite(rate)) {
        systemLog("Rate: " + std::to_string(rate) + " is not a speed; the speed stays.");
        return;
    }
    // MPRIS: a rate of 0 is a pause.
    if (rate == 0.0) {
        Pause();
        return;
    }
    // The speed's own rules bound it; the direction is the player's, not the client's. A rate
    // below the minimum is raised to it first: as a float a tiny one would be 0, a standstill.
    const double speed = std::max(std::fabs(rate), minimumRate());
    c.speedX(static_cast<float>(std::copysign(speed, double{c.rate})));
    service_.publishChanges();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    const RZController& c = service_.controller();
    if (!c.qtMovie) {
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(mprisNoTrackId()))}};
    }
    if (metadataMovie_ != c.qtMovie.get() || metadataPath_ != c.loadedPath) {
        metadataMovie_ = c.qtMovie.get();
        metadataPath_ = c.loadedPath;
        metadata_ = metadataOf(c, *c.qtMovie, c.loadedPath);
    }
    return metadata_;
}

double MprisPlayerAdaptor::volume() const {
    return service_.controller().gain;
}

void MprisPlayerAdaptor::setVolume(double volume) {
    RZController& c = service_.controller();
    // The slider keeps the gain within its range, as it does for a drag.
    c.gainSlider->setDoubleValue(volume);
    service_.sendAction("gainUpdate:", c.gainSlider);
    service_.publishChanges();
}

qlonglong MprisPlayerAdaptor::position() const {
    const RZController& c = service_.controller();
    if (!c.qtMovie) {
        return 0;
    }
    // The heard position may run a hair past either end between the audio blocks.
    const QTTime now = c.qtMovie->currentTime();
    return std::clamp<int64_t>(microsecondsOf(now.timeValue, now.timeScale), 0, lengthUs());
}

int64_t MprisPlayerAdaptor::lengthUs() const {
    const RZController& c = service_.controller();
    return c.qtMovie ? microsecondsOf(c.qtMovie->durationValue(), c.qtMovie->timeScale()) : 0;
}

double MprisPlayerAdaptor::minimumRate() const {
    return kSpeedDeadZone;
}

double MprisPlayerAdaptor::maximumRate() const {
    return kSpeedLimit;
}

bool MprisPlayerAdaptor::canPlay() const {
    const RZController& c = service_.controller();
    return c.qtMovie != nullptr || c.selectedRow() >= 0;
}

bool MprisPlayerAdaptor::canPause() const {
    return service_.controller().qtMovie != nullptr;
}

bool MprisPlayerAdaptor::canSeek() const {
    return service_.controller().qtMovie != nullptr;
}

QVariantMap MprisPlayerAdaptor::watchedProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
    };
}

int MprisPlayerAdaptor::loadedRow() const {
    const RZController& c = service_.controller();
    if (!c.qtMovie) {
        return -1;
    }
    // The row last loaded, unless rows added above it since moved the file down.
    const int remembered = c.mostRecentlySelected;
    if (remembered >= 0 && remembered < c.trackArray.size() &&
        c.trackArray[remembered] == c.loadedPath) {
        return remembered;
    }
    return static_cast<int>(c.trackArray.indexOf(c.loadedPath));
}

bool MprisPlayerAdaptor::canGoNext() const {
    return loadedRow() + 1 < service_.controller().trackArray.size();
}

bool MprisPlayerAdaptor::canGoPrevious() const {
    return loadedRow() > 0;
}

void MprisPlayerAdaptor::Next() {
    if (canGoNext()) {
        playRow(loadedRow() + 1);
    }
}

void MprisPlayerAdaptor::Previous() {
    if (canGoPrevious()) {
        playRow(loadedRow() - 1);
    }
}

void MprisPlayerAdaptor::playRow(int row) {
    RZController& c = service_.controller();
    c.playList->selectionModel()->select(
        c.playList->model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    c.rowDoubleClicked(c.playList);
    service_.publishChanges();
}

void MprisPlayerAdaptor::Pause() {
    service_.sendAction("pause:", service_.controller().pauseButton);
    service_.publishChanges();
}

void MprisPlayerAdaptor::PlayPause() {
    service_.sendAction("toggleStartStop:");
    service_.publishChanges();
}

void MprisPlayerAdaptor::Stop() {
    // A later Play starts from the beginning (of the passage, while looping).
    service_.sendAction("pause:", service_.controller().pauseButton);
    service_.sendAction("goToStart:");
    service_.positionMoved();
}

void MprisPlayerAdaptor::Play() {
    // The play button pauses a playing track; Play leaves it playing.
    if (!service_.controller().isPlaying) {
        service_.sendAction("playForward:", service_.controller().playForwardButton);
    }
    service_.publishChanges();
}

void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    if (!service_.controller().qtMovie) {
        return;
    }
    const int64_t now = position();
    // Past the end would be the next track, and there is none (0 <= now, so no overflow).
    if (Offset > lengthUs() - now) {
        return;
    }
    moveTo(std::max<int64_t>(0, now + Offset));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    const RZController& c = service_.controller();
    // A client that has not yet seen another track loaded asks about the one before.
    if (!c.qtMovie || TrackId.path() != mprisTrackId(c.loadedPath) || Position < 0 ||
        Position > lengthUs()) {
        return;
    }
    moveTo(Position);
}

void MprisPlayerAdaptor::moveTo(int64_t microseconds) {
    RZController& c = service_.controller();
    c.cueSlider->setDoubleValue(static_cast<double>(unitsOf(microseconds, c.qtMovie->timeScale())));
    service_.sendAction("cueUpdate:", c.cueSlider);
    service_.positionMoved();
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri, const QDBusMessage& message) {
    RZController& c = service_.controller();
    const QUrl url(Uri);
    const auto refuse = [&message](const QString& why) {
        systemLog("OpenUri: " + why.toStdString());
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(QDBusError::InvalidArgs, why));
    };
    if (!url.isLocalFile()) {
        refuse(QStringLiteral("Rehearza opens file: URIs only, not %1").arg(Uri));
        return;
    }
    // Read as a path here, another computer's file would name a file of this one.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) {
        refuse(QStringLiteral("Rehearza opens files of this computer only, not %1").arg(Uri));
        return;
    }
    // No file name holds a NUL; the path would end early, and the log would carry it.
    if (url.toLocalFile().contains(QChar(0))) {
        refuse(QStringLiteral("Rehearza cannot open %1: a file name holds no NUL").arg(Uri));
        return;
    }
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    const qsizetype before = c.trackArray.size();
    c.openFiles({path});
    if (c.trackArray.size() == before || c.trackArray.first() != path) {
        refuse(QStringLiteral("Rehearza cannot open %1").arg(path));
        return;
    }
    playRow(0);
}

}  // namespace rz
