// What the practice controls hand to a real movie: the rate and the transport images while it
// plays, the pitch, the tone of each track, balance and gain that carry over.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QTableView>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"
#include "ui/images.h"

namespace {

// Checks that changes made with the practice controls reach a loaded movie, and which of them wait
// or carry over to another track. SetUp makes two short tones; a test loads one with load, puts
// the transport in motion with playAt where it needs to, works the widgets and compares the movie
// with the controller. Speed changes depend on whether the controller is playing. Bass and treble
// are also kept for the selected playlist row, so a row has to be selected before a tone change
// that should be kept.
class SoundSettings : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        rz::test::makeTone(media_.file("a.wav"), 440, 3.0);
        rz::test::makeTone(media_.file("b.wav"), 220, 3.0);
        start();
    }
    // With add true the file becomes a new playlist row; with false it is loaded for the row
    // already selected, whose stored bass and treble come back.
    void load(const char* name, bool add) {
        c().loadFile(QString::fromStdString(media_.file(name)), add);
        ASSERT_NE(c().qtMovie, nullptr);
    }
    // Playing in the given direction, as the transport leaves it.
    void playAt(float rate) {
        // The flag, the controller's rate and the movie's rate are set together, because a speed
        // control passes its change on to the movie only while playing. The transport images are
        // left alone, so what a test finds there afterwards comes from the control.
        c().isPlaying = true;
        c().rate = rate;
        c().qtMovie->setRate(rate);
    }
    QAbstractButton* button(const char* name) const {
        return c().mainWindow->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    static void drag(rz::FloatSlider* slider, double value) {
        slider->setDoubleValue(value);
        emit slider->activated();
    }
    // The order is forward, pause, backward, and the two expected lists below have to keep it, as
    // whole lists are compared.
    QStringList transportImages() const {
        return {rz::imageNameOf(c().playForwardButton), rz::imageNameOf(c().pauseButton),
                rz::imageNameOf(c().playBackwardButton)};
    }

    const QStringList forward_ = {QStringLiteral("db_Play_F_on.png"),
                                  QStringLiteral("db_Pause_off.png"),
                                  QStringLiteral("db_Play_R_off.png")};
    const QStringList backward_ = {QStringLiteral("db_Play_F_off.png"),
                                   QStringLiteral("db_Pause_off.png"),
                                   QStringLiteral("db_Play_R_on.png")};
    rz::test::TempDir media_;
};

TEST_F(SoundSettings, SpeedChangesWhilePlayingReachTheMovieAndTheTransportButtons) {
    load("a.wav", true);
    struct Case {
        float playing;
        const char* button;  // null: the slider, moved to `slider`
        double slider;
        float rate;
        bool backward;
    };
    const Case cases[] = {
        {-0.8F, "speed20Button", 0, 2.0F, false},  // a preset turns forward
        {-1.0F, "speedUpButton", 0, -1.05F, true},  {1.0F, nullptr, -0.5, -0.5F, true},
        {-1.0F, nullptr, 0.0, 0.0F, false},  // standing still counts as forward
        {1.0F, "speedDownButton", 0, 0.95F, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button != nullptr ? k.button : "slider");
        // Puts the direction back for each row, as the row before may have turned it or stopped
        // the movie at rate zero.
        playAt(k.playing);
        if (k.button != nullptr) {
            button(k.button)->click();
        } else {
            drag(c().speedSlider, k.slider);
        }
        EXPECT_EQ(c().rate, k.rate);
        EXPECT_EQ(c().qtMovie->rate(), k.rate);
        // Also holds for the row that drags the speed to 0.0: standing still is a speed and not a
        // pause, so the flag stays set and the pause image stays off.
        EXPECT_TRUE(c().isPlaying);
        EXPECT_EQ(transportImages(), k.backward ? backward_ : forward_);
    }
}

TEST_F(SoundSettings, SpeedChangesWhilePausedWaitForPlay) {
    load("a.wav", true);
    c().isPlaying = false;
    // Sets the images by hand to a backward state, so that a change to either of them can be seen.
    rz::setButtonImage(c().playForwardButton, QStringLiteral("db_Play_F_off.png"));
    rz::setButtonImage(c().playBackwardButton, QStringLiteral("db_Play_R_on.png"));
    button("speed150Button")->click();
    EXPECT_EQ(c().rate, 1.5F);
    // The movie stays at zero while the controller holds 1.5 for the next play.
    EXPECT_EQ(c().qtMovie->rate(), 0.0F);
    EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QLatin1String("db_Play_F_off.png"));

    // The reset turns the backward image off but leaves the forward one to play.
    c().speedResetButton->click();
    EXPECT_EQ(c().rate, 1.0F);
    EXPECT_EQ(c().qtMovie->rate(), 0.0F);
    EXPECT_EQ(rz::imageNameOf(c().playBackwardButton), QLatin1String("db_Play_R_off.png"));
    EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QLatin1String("db_Play_F_off.png"));

    // The same reset, now while playing: it turns -1.5 into 1.0 on the movie at once and lights
    // the forward image, which it left off above.
    playAt(-1.5F);
    c().speedResetButton->click();
    EXPECT_EQ(c().qtMovie->rate(), 1.0F);
    EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QLatin1String("db_Play_F_on.png"));
}

TEST_F(SoundSettings, PitchBalanceAndGainReachTheMovieAndTheNextOne) {
    load("a.wav", true);
    drag(c().pitchSlider, 37.8);
    EXPECT_EQ(c().qtMovie->pitchCents(), 37.8F);
    button("semiToneDownButton")->click();
    // One semitone down from 37.8 cents is -62.2. The expected value is worked out in double and
    // then rounded to float.
    EXPECT_EQ(c().qtMovie->pitchCents(), static_cast<float>(37.8F - 100.0));
    drag(c().balanceSlider, -0.25);
    EXPECT_EQ(c().qtMovie->balance(), -0.25F);
    // Muted first, so that the next check shows that moving the gain slider also turns the sound
    // back on.
    c().qtMovie->setMuted(true);
    drag(c().gainSlider, 0.8);
    EXPECT_FALSE(c().qtMovie->muted());
    EXPECT_EQ(c().qtMovie->volume(), 0.8F);
    button("volumeMaxButton")->click();
    EXPECT_EQ(c().qtMovie->volume(), 1.0F);
    button("gainResetButton")->click();
    EXPECT_EQ(c().qtMovie->volume(), 0.5F);

    // Another track gets the same settings.
    load("b.wav", true);
    // The settings live in the controller and are handed to the newly loaded movie; the pitch is
    // still the -62.2 from above.
    EXPECT_EQ(c().qtMovie->pitchCents(), c().pitch);
    EXPECT_EQ(c().qtMovie->balance(), -0.25F);
    EXPECT_EQ(c().qtMovie->volume(), 0.5F);
}

TEST_F(SoundSettings, EachTrackGetsItsOwnBassAndTrebleBack) {
    load("a.wav", true);
    c().playList->selectRow(0);
    drag(c().bassSlider, 40.6);
    drag(c().trebleSlider, 200);
    // The arrays are indexed by playlist row and hold whole numbers, so 40.6 is kept as 40.
    EXPECT_EQ(c().bassArray[0], 40);
    EXPECT_EQ(c().trebleArray[0], 200);

    load("b.wav", true);  // goes in at the top with the current pair
    c().playList->selectRow(0);
    EXPECT_EQ(c().bassArray[0], 40);
    button("bassMaxButton")->click();
    button("trebleMinButton")->click();
    EXPECT_EQ(c().bassArray[0], 256);
    EXPECT_EQ(c().trebleArray[0], 0);
    // The new row pushed the first track down to row 1, and its stored bass moved along with it,
    // untouched by the buttons pressed for row 0.
    EXPECT_EQ(c().bassArray[1], 40);

    // The row has to be selected before the load, since it decides which stored pair is used. The
    // current pair is 256 and 0 here, so 40 and 200 can only come from the arrays.
    c().playList->selectRow(1);
    load("a.wav", false);
    EXPECT_EQ(c().bass, 40);
    EXPECT_EQ(c().treble, 200);
    EXPECT_EQ(c().bassSlider->doubleValue(), 40.0);
    EXPECT_EQ(c().bassResetButton->text(), QLatin1String("40"));

    c().playList->selectRow(0);
    load("b.wav", false);
    EXPECT_EQ(c().bass, 256);
    EXPECT_EQ(c().trebleResetButton->text(), QLatin1String("0"));

    // With no row selected the movie still hears a change, but no row keeps it.
    c().playList->clearSelection();
    button("bassResetButton")->click();
    EXPECT_EQ(c().bass, 128);
    EXPECT_EQ(c().bassArray[0], 256);
}

TEST_F(SoundSettings, ResetAllWhilePlayingBackwardPlaysForwardAtTheDefaults) {
    load("a.wav", true);
    c().playList->selectRow(0);
    playAt(-1.5F);
    drag(c().bassSlider, 10);
    drag(c().pitchSlider, 500);
    drag(c().balanceSlider, 0.7);
    button("resetAudioButton")->click();
    EXPECT_EQ(c().qtMovie->rate(), 1.0F);
    EXPECT_EQ(c().qtMovie->pitchCents(), 0.0F);
    EXPECT_EQ(c().qtMovie->balance(), 0.0F);
    EXPECT_EQ(c().qtMovie->volume(), 0.5F);
    // The reset also overwrites what is stored for the selected row, here a bass of 10, so loading
    // that row again would not bring the old tone back.
    EXPECT_EQ(c().bassArray[0], 128);
    EXPECT_EQ(c().trebleArray[0], 128);
    EXPECT_EQ(rz::imageNameOf(c().playBackwardButton), QLatin1String("db_Play_R_off.png"));
    EXPECT_EQ(rz::imageNameOf(c().playForwardButton), QLatin1String("db_Play_F_on.png"));
}

}  // namespace
