// Starting, pausing and turning playback around, and moving the position by fixed amounts.

#include "controller/transport/transport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include "controller/controller.h"
#include "controls/value_rules.h"
#include "ui/float_slider.h"
#include "ui/images.h"
#include "ui/level_indicator.h"
#include "ui/notice.h"
#include "ui/text_attributes.h"

using rz::media::QTMakeTime;
using rz::media::QTTime;
using rz::media::QTTimeIncrement;

namespace rz {

void showTransportImages(const RZController& controller, TransportImages set) {
    const bool forward = set == TransportImages::Forward;
    const bool backward = set == TransportImages::Backward;
    setButtonImage(controller.playForwardButton, forward ? QStringLiteral("db_Play_F_on.png")
                                                         : QStringLiteral("db_Play_F_off.png"));
    setButtonImage(controller.pauseButton, set == TransportImages::Paused
                                               ? QStringLiteral("db_Pause_on.png")
                                               : QStringLiteral("db_Pause_off.png"));
    setButtonImage(controller.playBackwardButton, backward ? QStringLiteral("db_Play_R_on.png")
                                                           : QStringLiteral("db_Play_R_off.png"));
}

}  // namespace rz

bool RZController::loadSelectedRowForPlay() {
    const int row = selectedRow();
    // With no row chosen, what is loaded is what plays.
    if (row < 0) {
        return qtMovie != nullptr;
    }
    // By index only: a row that now holds another file but has the index last loaded plays
    // what is loaded.
    if (row != mostRecentlySelected) {
        mostRecentlySelected = row;
        selectTrack(this);
    }
    return qtMovie != nullptr;
}

void RZController::turnRate(bool forward) {
    if (forward ? rate < 0.0F : rate > 0.0F) {
        rate = -rate;
        speedSlider->setDoubleValue(rate);
        showSpeedTitle();
    }
}

void RZController::startMovieAtRate() {
    // The rate first: started at its previous rate, the movie would play a block of the wrong
    // speed or direction (or move at all when the rate is 0) before the new rate arrived.
    qtMovie->setRate(rate);
    qtMovie->play();
    paceTicks();  // the time code and the meters move from the first tenth of a second
    noticeUnheardSound();
}

void RZController::noticeUnheardSound() {
    if (!rz::media::QTMovie::soundIsUnheard()) {
        unheardSoundNoticed = false;
        return;
    }
    if (unheardSoundNoticed) {
        return;
    }
    unheardSoundNoticed = true;
    rz::showNotice(mainWindow, tr("No sound output was found."),
                   tr("The track plays on, but silently. Connect headphones or speakers, or "
                      "choose a sound output in the system settings, then press play again."));
}

void RZController::playForward(QObject*) {
    if (isPlaying) {
        pause(this);
        return;
    }
    if (!loadSelectedRowForPlay()) {
        return;
    }
    isPlaying = true;
    turnRate(true);
    rz::showTransportImages(*this, rz::TransportImages::Forward);
    startMovieAtRate();
    cueSlider->setMinValue(0.0);
    cueSlider->setMaxValue(static_cast<double>(qtMovie->durationValue()));
    cueSlider->repaint();
    // A timer that stopped itself at the end of the track must run again.
    if (movieTimer == nullptr || !movieTimer->isActive()) {
        startCueTimer();
    }
    movieMetaData();
}

void RZController::toggleStartStop(QObject*) {
    playForward(this);
}

void RZController::playBackward(QObject*) {
    if (!loadSelectedRowForPlay()) {
        return;
    }
    isPlaying = true;
    turnRate(false);
    rz::showTransportImages(*this, rz::TransportImages::Backward);
    startMovieAtRate();
    cueSlider->setMinValue(0.0);
    cueSlider->setMaxValue(static_cast<double>(qtMovie->durationValue()));
    cueSlider->repaint();
    startCueTimer();
}

void RZController::pause(QObject*) {
    if (!qtMovie || !isPlaying) {
        return;
    }
    isPlaying = false;
    qtMovie->stop();
    keepTrackSettings();  // where it stopped
    paceTicks();
    rz::showTransportImages(*this, rz::TransportImages::Paused);
    audioLevelLeft->setText(QStringLiteral("dB"));
    audioLevelRight->setText(QStringLiteral("dB"));
    // Nothing is heard now; the meters would otherwise hold the last reading.
    for (rz::LevelIndicator* indicator : mArray) {
        indicator->setDoubleValue(0.0);
    }
}

void RZController::goToStart(QObject*) {
    if (!qtMovie) {
        return;
    }
    // While looping the start is mark A of the selected row; with no row selected there is no
    // mark to read, and the track's start stands in for it.
    if (const int row = selectedRow(); isLooping && row >= 0 && row < markAarray.size()) {
        qtMovie->setCurrentTime(QTMakeTime(markAarray[row], qtMovie->timeScale()));
    } else {
        qtMovie->setTimeValue(0);
    }
    showPosition();
}

void RZController::skip(int32_t seconds) {
    if (!qtMovie) {
        return;
    }
    const QTTime position = qtMovie->currentTime();
    const int32_t timeScale = qtMovie->timeScale();
    if (timeScale <= 0) {
        return;
    }
    // In 64 bits: the widest skip at the highest sample rate still fits 32, but nothing
    // needs to rely on that.
    const QTTime offset = QTMakeTime(int64_t{seconds} * timeScale, timeScale);
    // The movie keeps a position past either end on that end.
    qtMovie->setCurrentTime(QTTimeIncrement(position, offset));
    showPosition();
}

void RZController::skip1(QObject*) {
    skip(1);
}
void RZController::skip10(QObject*) {
    skip(10);
}
void RZController::skip30(QObject*) {
    skip(30);
}
void RZController::skip60(QObject*) {
    skip(60);
}
void RZController::skip300(QObject*) {
    skip(300);
}
void RZController::skipBack(QObject*) {
    skip(-1);
}
void RZController::skip_10(QObject*) {
    skip(-10);
}
void RZController::skip_60(QObject*) {
    skip(-60);
}
