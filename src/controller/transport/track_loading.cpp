// Turning a file path into the loaded track.

#include <algorithm>

#include <QFile>
#include <QSettings>
#include <QTableView>
#include <QWidget>

#include "base/settings_keys.h"
#include "base/system_log.h"
#include "controller/controller.h"
#include "controller/playlist/play_list_model.h"
#include "ui/float_slider.h"
#include "ui/movie_view.h"
#include "ui/text_attributes.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeScaled;
using rz::media::QTMovie;

namespace {

constexpr int kFrequencyBands = 4;  // the band levels the meters show per channel

// A row's times in the loaded movie's own units and length: a row stored at another scale (an
// older list, a file replaced by a re-export at another sample rate) would otherwise have its
// marks set in one scale and read in the other. A mark at the old end stays at the end.
void fitRowToMovie(RZController& c, int row, const QTMovie& movie) {
    const int32_t from = c.timescaleArray[row];
    const int32_t to = movie.timeScale();
    const int64_t length = movie.durationValue();
    const auto rescaled = [&](int64_t value) {
        const int64_t converted =
            from == to ? value : QTMakeTimeScaled(QTMakeTime(value, from), to).timeValue;
        return std::clamp<int64_t>(converted, 0, length);
    };
    const bool bAtEnd = c.markBarray[row] == c.durations[row];
    c.markAarray[row] = rescaled(c.markAarray[row]);
    c.markBarray[row] = bAtEnd ? length : rescaled(c.markBarray[row]);
    c.durations[row] = length;
    c.timescaleArray[row] = to;
}

}  // namespace

void RZController::loadFile(const QString& path, bool add) {
    loadFile(path, add, 0);
}

void RZController::loadFile(const QString& path, bool add, int addAt) {
    systemLog("loadFile: 1");
    keepTrackSettings();  // the track going, as it was left
    if (qtMovie) {
        qtMovie->stop();
    }
    // The view keeps a plain pointer to the movie it shows; it lets go before the movie does.
    movieView->setMovie(nullptr);
    loadedPath = path;
    systemLog("loadFile: 2");
    quickTimeMovie = nullptr;
    qtMovie = QTMovie::movieWithFile(QFile::encodeName(path).toStdString(), nullptr);
    if (!qtMovie) {
        movieMetaData();  // no track: the information fields say nothing of the one before
        loadTrackMarks();
        restoreTrackSettings();
        return;
    }
    systemLog("loadFile: 3");

    if (qtMovie->hasVideo()) {
        movieView->setMovie(qtMovie.get());
        videoPanel->show();
        videoPanel->raise();
    } else {
        videoPanel->hide();
    }

    quickTimeMovie = qtMovie.get();

    const int64_t length = qtMovie->durationValue();
    cueSlider->setMinValue(0.0);
    cueSlider->setMaxValue(static_cast<double>(length));
    cueSlider->setDoubleValue(0.0);
    startCueTimer();

    qtMovie->setMuted(false);
    qtMovie->setVolume(gain);
    qtMovie->setBalance(balance);
    qtMovie->setPitchCents(pitch);
    applyCountIn();
    partIsolation->apply(partIsolation->settings());

    if (add) {
        PlayListEntry entry;
        entry.track = path;
        const auto name = qtMovie->displayName();
        entry.displayName = name ? QString::fromStdString(*name) : path;
        entry.artist = parseArtistMetaData(*qtMovie).value_or(QStringLiteral(" "));
        entry.album = parseAlbumMetaData(*qtMovie).value_or(QStringLiteral(" "));
        entry.duration = length;
        entry.timescale = qtMovie->timeScale();
        entry.bass = bass;
        entry.treble = treble;
        entry.markA = 0;
        entry.markB = length;
        insertPlayListEntry(addAt, entry);
        reloadPlayList();
        // Whatever brought the file in, its row is the one chosen and loaded from now on.
        chooseRow(addAt);
    } else if (const int row = selectedRow();
               row >= 0 && row < trackArray.size() && trackArray[row] == path) {
        fitRowToMovie(*this, row, *qtMovie);
        reloadPlayList();
    }

    if (const int row = selectedRow(); row >= 0 && row < bassArray.size()) {
        bass = bassArray[row];
        treble = trebleArray[row];
        bassSlider->setDoubleValue(bass);
        trebleSlider->setDoubleValue(treble);
        rz::setAttributedTitle(bassResetButton, QString::number(bass), controlColorAttributes);
        rz::setAttributedTitle(trebleResetButton, QString::number(treble), controlColorAttributes);
        bassAndTrebleUpdate();
    }

    // The displays describe the track now loaded, not the one before.
    showLoadedMarks(selectedRow());
    movieMetaData();

    qtMovie->setVolumeMeteringEnabled(true);
    qtMovie->setFrequencyMeteringNumBands(kFrequencyBands);

    if (prefs->value(rz::settings::kAudioLevels).toBool() && !audioLevelIndicatorsState) {
        switchAudioLevels(true);
    }

    loadTrackMarks();
    restoreTrackSettings();

    if (isPlaying) {
        startMovieAtRate();
    }
}
