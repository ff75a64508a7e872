// The values of the practice controls as the user sets them through the real widgets, before
// any track is loaded: their bounds, their steps and the titles of the reset buttons.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QSettings>

#include "support/interface_fixture.h"
#include "ui/float_slider.h"

namespace {

// Drives the practice controls of a running interface with no track loaded, and checks that the
// controller's value, the slider position and the title on the reset button agree. SetUp starts
// the interface for each test; the tests then act through drag or a clicked button and read the
// result back from the controller that c() gives. The rows of a table run one after another on
// that same controller, so a row inherits what the row before it left unless the loop first sets a
// starting value. The last tests cover the reset of all settings together and the number format
// under another locale.
class PracticeValues : public rz::test::InterfaceTest {
protected:
    void SetUp() override { start(); }

    // Finds the button by its object name anywhere below the main window. A fatal gtest assertion
    // can't stand in a function that returns a value, so a missing name is reported by EXPECT_NE
    // and the null still goes back to the caller.
    QAbstractButton* button(const char* name) const {
        auto* found = c().mainWindow->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // As the user drags it: the slider's own signal, through the loader's connection.
    static void drag(rz::FloatSlider* slider, double value) {
        // The position has to be set before the signal goes out: the signal is emitted without a
        // value, so its receiver finds the new one on the slider.
        slider->setDoubleValue(value);
        emit slider->activated();
    }
    // Titles set while a value moves are drawn in the control colour; fixed ones are not.
    static bool coloured(const QAbstractButton* button) {
        // This is a plain text search in the style sheet, so the same colour written another way,
        // such as "color: white", would count as not coloured.
        return button->styleSheet().contains(QLatin1String("color: #ffffff"));
    }
};

// Between -0.35 and 0.35 only zero itself is allowed. A drag to 0.2 goes out to 0.35 and one to
// -0.1 goes out to -0.35, keeping its sign, while 0.0 and the edge 0.35 stay as they are.
TEST_F(PracticeValues, TheSpeedSliderKeepsOutOfTheDeadZoneOnly) {
    struct Case {
        double slider;
        float rate;
        const char* title;
    };
    const Case cases[] = {
        {0.2, 0.35F, "0.35"},   {-0.1, -0.35F, "-0.35"}, {0.0, 0.0F, "0.00"},
        {0.75, 0.75F, "0.75"},  {-1.2, -1.2F, "-1.20"},  {2.5, 2.5F, "2.50"},
        {-2.5, -2.5F, "-2.50"}, {0.95, 0.95F, "0.95"},   {0.35, 0.35F, "0.35"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.slider);
        drag(c().speedSlider, k.slider);
        EXPECT_EQ(c().rate, k.rate);
        // The slider is compared with the corrected rate, not with where it was dragged: after a
        // drag to 0.2 it has to stand at 0.35 itself.
        EXPECT_EQ(c().speedSlider->floatValue(), k.rate);
        EXPECT_EQ(c().speedResetButton->text(), QLatin1String(k.title));
        EXPECT_TRUE(coloured(c().speedResetButton));
    }
}

// Up and down change the size of the speed by 0.05 and not its signed value, so up from -1.0 gives
// -1.05. The result is then held within the limits: 2.48 + 0.05 would be 2.53 and becomes 2.5, and
// 0.35 - 0.05 would be 0.30 and stays 0.35.
TEST_F(PracticeValues, SpeedStepsStayInTheirDirectionAndWithinTheLimits) {
    struct Case {
        float from;
        const char* button;
        float rate;
        const char* title;
    };
    const Case cases[] = {
        {1.0F, "speedUpButton", 1.05F, "1.05"},
        {1.0F, "speedDownButton", 0.95F, "0.95"},
        {-1.0F, "speedUpButton", -1.05F, "-1.05"},  // faster backward
        {-1.0F, "speedDownButton", -0.95F, "-0.95"},
        {0.35F, "speedDownButton", 0.35F, "0.35"},
        {-0.35F, "speedDownButton", -0.35F, "-0.35"},
        {2.5F, "speedUpButton", 2.5F, "2.50"},
        {-2.5F, "speedUpButton", -2.5F, "-2.50"},
        {0.0F, "speedUpButton", -0.35F, "-0.35"},  // zero counts as backward
        {0.0F, "speedDownButton", 0.35F, "0.35"},
        {2.48F, "speedUpButton", 2.5F, "2.50"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " from " + std::to_string(k.from));
        // Only the field is set, so the slider still stands where the previous row left it. The
        // step has to start from the rate: in the second row the slider shows 1.05, and a step
        // down from there would give 1.00 instead of 0.95.
        c().rate = k.from;
        button(k.button)->click();
        EXPECT_EQ(c().rate, k.rate);
        EXPECT_EQ(c().speedSlider->floatValue(), k.rate);
        EXPECT_EQ(c().speedResetButton->text(), QLatin1String(k.title));
    }
}

TEST_F(PracticeValues, TenStepsDownFromNormalRoundEachStepToFloat) {
    float expected = 1.0F;
    for (int i = 0; i < 10; ++i) {
        // Mirrors one press: subtract in double, then round to float. The rounding has to happen
        // at each step, because a single 1.0 - 10 * 0.05 would hide the drift that is checked
        // below.
        expected = static_cast<float>(static_cast<double>(expected) - 0.05);
        button("speedDownButton")->click();
    }
    EXPECT_EQ(c().rate, expected);
    EXPECT_LT(c().rate, 0.5F);  // the float steps drift just below a half
    // Two decimals hide the drift, so the title reads 0.50 although the rate is slightly less.
    EXPECT_EQ(c().speedResetButton->text(), QLatin1String("0.50"));
}

TEST_F(PracticeValues, PresetsTurnForwardAndTheResetShowsItsOwnTitle) {
    struct Case {
        const char* button;
        float rate;
        const char* title;
    };
    const Case cases[] = {{"speed05Button", 0.5F, "0.50"},
                          {"speed075Button", 0.75F, "0.75"},
                          {"speed150Button", 1.5F, "1.50"},
                          {"speed20Button", 2.0F, "2.00"},
                          {"speedResetButton", 1.0F, "1.0"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        // Starts each row backward, so a preset that kept the direction would show up as -0.5
        // instead of 0.5.
        c().rate = -0.8F;
        button(k.button)->click();
        EXPECT_EQ(c().rate, k.rate);
        EXPECT_EQ(c().speedSlider->floatValue(), k.rate);
        EXPECT_EQ(c().speedResetButton->text(), QLatin1String(k.title));
        // Holds for the reset button's row too: its title "1.0" has one decimal where the presets
        // show two, but it is drawn in the control colour like theirs.
        EXPECT_TRUE(coloured(c().speedResetButton));
    }
}

// A press moves the pitch by 100 cents from where it stands, without snapping to a whole semitone:
// -350 goes to -250. The sum is held within 1200 either way, so 1150 + 100 ends at 1200 and a
// thirteenth press from zero changes nothing.
TEST_F(PracticeValues, PitchSemitonesAreRelativeAndStopAtAnOctave) {
    struct Case {
        double slider;  // where the slider left the shift
        const char* button;
        int presses;
        float pitch;
        const char* title;
    };
    const Case cases[] = {
        {0.0, "semiToneUpButton", 12, 1200.0F, "1200"},
        {0.0, "semiToneUpButton", 13, 1200.0F, "1200"},
        {1150.0, "semiToneUpButton", 1, 1200.0F, "1200"},
        {-1200.0, "semiToneDownButton", 1, -1200.0F, "-1200"},
        {-1150.0, "semiToneDownButton", 1, -1200.0F, "-1200"},
        {-350.0, "semiToneUpButton", 1, -250.0F, "-250"},
        {-350.0, "semiToneDownButton", 1, -450.0F, "-450"},
        {37.8, "semiToneUpButton", 1, 137.8F, "137"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " from " + std::to_string(k.slider));
        // Gives the row its own starting pitch; without it the presses would add to the result of
        // the row before.
        drag(c().pitchSlider, k.slider);
        for (int i = 0; i < k.presses; ++i) {
            button(k.button)->click();
        }
        EXPECT_EQ(c().pitch, k.pitch);
        EXPECT_EQ(c().pitchSlider->floatValue(), k.pitch);
        EXPECT_EQ(c().pitchResetButton->text(), QLatin1String(k.title));
    }
}

// The title drops the fraction toward zero while the pitch itself keeps it: -99.6 reads "-99",
// where rounding would give "-100", and -0.7 reads "0" without a sign.
TEST_F(PracticeValues, ThePitchSliderPassesFractionalCentsAndTitlesWholeOnes) {
    struct Case {
        double slider;
        const char* title;
    };
    const Case cases[] = {{37.8, "37"}, {-0.7, "0"}, {0.4, "0"}, {-99.6, "-99"}, {350.0, "350"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.slider);
        drag(c().pitchSlider, k.slider);
        EXPECT_EQ(c().pitch, static_cast<float>(k.slider));
        EXPECT_EQ(c().pitchResetButton->text(), QLatin1String(k.title));
        EXPECT_TRUE(coloured(c().pitchResetButton));
    }
    // The title counts cents, and its label says so.
    const auto* unit = c().mainWindow->findChild<QLabel*>(QStringLiteral("pitchUnit"));
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), QStringLiteral("cents"));
    // The last row left the pitch at 350, so the reset has something to undo.
    button("pitchResetButton")->click();
    EXPECT_EQ(c().pitch, 0.0F);
    EXPECT_EQ(c().pitchSlider->doubleValue(), 0.0);
    EXPECT_EQ(c().pitchResetButton->text(), QLatin1String("0"));
}

TEST_F(PracticeValues, SoundSlidersShowColouredTitles) {
    struct Case {
        rz::FloatSlider* slider;
        QAbstractButton* reset;
        double value;
        const char* title;
    };
    // Bass and treble show whole numbers, gain two decimals, and balance a side letter with one
    // decimal. The letter follows the sign even where the digits show zero: -0.004 reads "L0.0",
    // while exact zero counts as right.
    const Case cases[] = {
        {c().bassSlider, c().bassResetButton, 200.9, "200"},
        {c().trebleSlider, c().trebleResetButton, 0.7, "0"},
        {c().balanceSlider, c().balanceResetButton, 0.5, "R0.5"},
        {c().balanceSlider, c().balanceResetButton, -0.25, "L0.2"},
        {c().balanceSlider, c().balanceResetButton, -1.0, "L1.0"},
        {c().balanceSlider, c().balanceResetButton, 0.0, "R0.0"},
        {c().balanceSlider, c().balanceResetButton, -0.004, "L0.0"},
        {c().balanceSlider, c().balanceResetButton, 1.0, "R1.0"},
        {c().gainSlider, c().gainResetButton, 0.999, "1.00"},  // rounded before the cut
        {c().gainSlider, c().gainResetButton, 0.75, "0.75"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reset->objectName().toStdString() + " " + std::to_string(k.value));
        drag(k.slider, k.value);
        EXPECT_EQ(k.reset->text(), QLatin1String(k.title));
        EXPECT_TRUE(coloured(k.reset));
    }
    // These are the values of the last row for each slider. Bass and treble are kept as whole
    // numbers, so 200.9 is stored as 200 and 0.7 as 0; balance and gain keep their fraction.
    EXPECT_EQ(c().bass, 200);
    EXPECT_EQ(c().treble, 0);
    EXPECT_EQ(c().balance, 1.0F);
    EXPECT_EQ(c().gain, 0.75F);
}

TEST_F(PracticeValues, EndAndResetButtonsSetValueSliderAndPlainTitle) {
    struct Case {
        const char* button;
        // Each row fills exactly one of the two pointers, and the loop picks its comparison by
        // testing this one for null.
        const int16_t* tone;  // the field a tone button sets, else null
        const float* level;   // the field a balance or gain button sets, else null
        double value;
        rz::FloatSlider* slider;
        QAbstractButton* reset;
        const char* title;
    };
    RZController& s = c();
    // The titles set by these buttons are fixed texts that differ from those of a drag to the same
    // value: full left reads "-1" here but "L1.0" after a drag. The pointers lead to the
    // controller's own fields, so the loop reads them as they are after the click.
    const Case cases[] = {
        {"bassMinButton", &s.bass, nullptr, 0, s.bassSlider, s.bassResetButton, "0"},
        {"bassMaxButton", &s.bass, nullptr, 256, s.bassSlider, s.bassResetButton, "256"},
        {"bassResetButton", &s.bass, nullptr, 128, s.bassSlider, s.bassResetButton, "128"},
        {"trebleMinButton", &s.treble, nullptr, 0, s.trebleSlider, s.trebleResetButton, "0"},
        {"trebleMaxButton", &s.treble, nullptr, 256, s.trebleSlider, s.trebleResetButton, "256"},
        {"trebleResetButton", &s.treble, nullptr, 128, s.trebleSlider, s.trebleResetButton, "128"},
        {"balanceLeftMaxButton", nullptr, &s.balance, -1, s.balanceSlider, s.balanceResetButton,
         "-1"},
        {"balanceRightMaxButton", nullptr, &s.balance, 1, s.balanceSlider, s.balanceResetButton,
         "1.0"},
        {"balanceResetButton", nullptr, &s.balance, 0, s.balanceSlider, s.balanceResetButton, "0"},
        {"volumeMinButton", nullptr, &s.gain, 0, s.gainSlider, s.gainResetButton, "0"},
        {"volumeMaxButton", nullptr, &s.gain, 1, s.gainSlider, s.gainResetButton, "1.0"},
        {"gainResetButton", nullptr, &s.gain, 0.5, s.gainSlider, s.gainResetButton, "0.5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        drag(k.slider, k.slider->minValue() + 0.3);  // a coloured title to replace
        button(k.button)->click();
        if (k.tone != nullptr) {
            EXPECT_EQ(*k.tone, k.value);
        } else {
            EXPECT_EQ(*k.level, static_cast<float>(k.value));
        }
        EXPECT_EQ(k.slider->doubleValue(), k.value);
        EXPECT_EQ(k.reset->text(), QLatin1String(k.title));
        EXPECT_FALSE(coloured(k.reset));
    }
    // No track: nothing was kept for any row.
    EXPECT_TRUE(s.bassArray.isEmpty());
}

TEST_F(PracticeValues, ResetAllPutsEverySettingBack) {
    // Every setting is first moved off its default, so that none of the checks on the values can
    // pass on something the reset never touched.
    c().rate = -1.5F;
    drag(c().gainSlider, 0.9);
    drag(c().bassSlider, 30);
    drag(c().trebleSlider, 250);
    drag(c().balanceSlider, -0.6);
    drag(c().pitchSlider, -300);
    button("resetAudioButton")->click();
    EXPECT_EQ(c().gain, 0.5F);
    EXPECT_EQ(c().bass, 128);
    EXPECT_EQ(c().treble, 128);
    EXPECT_EQ(c().balance, 0.0F);
    EXPECT_EQ(c().rate, 1.0F);
    EXPECT_EQ(c().pitch, 0.0F);
    EXPECT_EQ(c().speedResetButton->text(), QLatin1String("1.0"));
    EXPECT_EQ(c().pitchResetButton->text(), QLatin1String("0"));
    EXPECT_EQ(c().gainResetButton->text(), QLatin1String("0.5"));
}

TEST_F(PracticeValues, TitlesFollowTheUsersLocaleAndTheSettingsFileDoesNot) {
    // Keeps the current default locale. The default is shared by the whole process, so it has to
    // be put back or later tests would see decimal commas.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    c().speedX(0.75F);
    c().balanceReset(nullptr);
    drag(c().balanceSlider, 0.25);
    drag(c().gainSlider, 0.35);
    EXPECT_EQ(c().speedResetButton->text(), QStringLiteral("0,75"));
    EXPECT_EQ(c().balanceResetButton->text(), QStringLiteral("R0,2"));
    EXPECT_EQ(c().gainResetButton->text(), QStringLiteral("0,35"));
    // Set while the German locale is still in force, so the file check would catch a value written
    // as "2,5".
    c().countInGapField->setValue(2.5);
    QLocale::setDefault(before);
    // Writes pending changes to disk, since the next line reads the file itself and not the
    // settings object.
    c().prefs->sync();
    EXPECT_TRUE(readFile(c().prefs->fileName()).contains("countInGapField=2.5"));
}

}  // namespace
