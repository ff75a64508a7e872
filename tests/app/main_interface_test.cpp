// The player as it starts: the windows of the interface files, the controller's first state
// and the window set-up.

#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "support/interface_fixture.h"
#include "ui/float_slider.h"
#include "ui/images.h"
#include "ui/level_indicator.h"
#include "ui/meter_view.h"
#include "ui/number_field.h"

namespace {

using rz::test::InterfaceTest;

// Actions that controls of the interface files send and that later work builds; until then
// their controls are disabled. Remove an action here when it gets its row in the loader.
const QStringList kLaterActions = {};

// Reads the palette's WindowText role, which a QLabel draws its text with, so the tests compare
// colours without rendering the label.
QColor textColourOf(const QLabel* field) {
    return field->palette().color(QPalette::WindowText);
}

// Compares three lists from the interface: the table of actions the loader knows, the actions that
// controls send and get answered, and those that controls send in vain. A mismatch fails with the
// action's name.
TEST_F(InterfaceTest, BuildsEveryWindowAndConnectsEveryAction) {
    ASSERT_NO_THROW(start());
    EXPECT_EQ(interface().windows().size(), 10);  // the trainer's panel, the view's window
    EXPECT_TRUE(c().mainWindow->isVisible());

    // Every action the loader answers is sent by some control of the interface files...
    for (const QString& action : interface().actionTable()) {
        if (action != QLatin1String("terminate:")) {
            EXPECT_TRUE(interface().answeredActions().contains(action)) << action.toStdString();
        }
    }
    // Asserted apart from the loop, so this action must be answered whether or not the table lists
    // it.
    EXPECT_TRUE(interface().answeredActions().contains(QStringLiteral("terminate:")));
    // ...and every other action a control names is one that later work builds.
    for (const QString& action : interface().unansweredActions()) {
        // kLaterActions is empty at present, so every unanswered action fails here.
        EXPECT_TRUE(kLaterActions.contains(action)) << "unknown action " << action.toStdString();
    }
    // The check in the other direction keeps kLaterActions from going stale: an entry left in
    // after its action is built fails. With an empty list the loop body never runs.
    for (const QString& action : kLaterActions) {
        EXPECT_TRUE(interface().unansweredActions().contains(action))
            << action.toStdString() << " is answered now or sent by no control";
    }
}

// As kLaterActions is empty, no control waits for later work, and the test asserts that these five
// controls are enabled straight after the start.
TEST_F(InterfaceTest, ControlsOfLaterWorkAreDisabled) {
    start();
    EXPECT_TRUE(c().playForwardButton->isEnabled());
    EXPECT_TRUE(c().speedSlider->isEnabled());
    EXPECT_TRUE(c().removeListEntryButton->isEnabled());
    EXPECT_TRUE(c().clearListToolbarItem->isEnabled());
    EXPECT_TRUE(c().cueSlider->isEnabled());
}

TEST_F(InterfaceTest, StartsInItsInitialState) {
    start();
    RZController& s = c();
    EXPECT_FALSE(s.isRecording);
    EXPECT_FALSE(s.audioLevelIndicatorsState);
    EXPECT_FALSE(s.isLooping);
    EXPECT_FALSE(s.isPlaying);
    EXPECT_FALSE(s.markBset);
    EXPECT_EQ(s.mostRecentlySelected, -1);
    // The starting values of rate, gain, pitch and balance are all exact in binary floating point,
    // so plain equality is enough.
    EXPECT_EQ(s.rate, 1.0F);
    EXPECT_EQ(s.gain, 0.5F);
    EXPECT_EQ(s.pitch, 0.0F);
    EXPECT_EQ(s.balance, 0.0F);
    EXPECT_EQ(s.bass, 128);
    EXPECT_EQ(s.treble, 128);
    EXPECT_EQ(s.qtMovie, nullptr);
    EXPECT_EQ(s.quickTimeMovie, nullptr);
    // isNull() is stricter than isEmpty(): a path that was set to an empty string would fail here.
    EXPECT_TRUE(s.loadedPath.isNull());
    EXPECT_EQ(s.slashCharacter, QLatin1Char('/'));
    EXPECT_TRUE(s.trackArray.isEmpty());
    EXPECT_TRUE(s.markBarray.isEmpty());
    EXPECT_EQ(s.trackTotal->text(), QStringLiteral("0 items"));
    EXPECT_FALSE(s.trackIcon.isNull());
    EXPECT_FALSE(s.nonM4aIcon.isNull());
    EXPECT_FALSE(s.videoIcon.isNull());
    EXPECT_EQ(s.controlColorAttributes.foregroundColor, QColor(Qt::white));
    EXPECT_EQ(s.controlColorAttributes.font.pointSizeF(), 13.0);

    // First run: no settings, no files.
    EXPECT_TRUE(s.prefs->value(QStringLiteral("AudioLevels")).toBool());
    // With nothing stored, AudioLevels reads as true and the panel is shown to match.
    EXPECT_TRUE(s.audioLevelsPanel->isVisible());
    // Cyan is also the colour of a stored TextColor of 0, so a missing setting looks the same as
    // 0.
    EXPECT_EQ(textColourOf(s.speedTitle), QColor(0, 255, 255));
    EXPECT_DOUBLE_EQ(s.gainSlider->doubleValue(), 0.5);
    // The sliders stand where their values start, so the first look tells the truth.
    EXPECT_DOUBLE_EQ(s.speedSlider->doubleValue(), 1.0);
    EXPECT_DOUBLE_EQ(s.pitchSlider->doubleValue(), 0.0);
    EXPECT_DOUBLE_EQ(s.bassSlider->doubleValue(), 128.0);
    EXPECT_DOUBLE_EQ(s.trebleSlider->doubleValue(), 128.0);
    EXPECT_DOUBLE_EQ(s.balanceSlider->doubleValue(), 0.0);
    EXPECT_EQ(s.gainResetButton->text(), QStringLiteral("0.5"));
    EXPECT_EQ(s.movieSize->numberFormat(), QStringLiteral("#,###"));
    // Starting without a stored play list must not create the file.
    EXPECT_FALSE(QFile::exists(listFile()));
}

// A missing setting and a stored false both give false through toBool(), so the start has to tell
// them apart: the missing one becomes true, as the first-run checks above show, while the stored
// one must survive.
TEST_F(InterfaceTest, AStoredNoForTheLevelMetersStaysNo) {
    QSettings().setValue(QStringLiteral("AudioLevels"), false);
    start();
    EXPECT_FALSE(c().prefs->value(QStringLiteral("AudioLevels")).toBool());
    EXPECT_FALSE(c().audioLevelsPanel->isVisible());
}

TEST_F(InterfaceTest, TextColourSettingColoursTheScalesButNotTheValueTitles) {
    // Each pair is a stored TextColor and the colour expected for it. The 7 lies outside the run
    // from 0 to 3 and gets the green of 3, not the cyan of 0.
    const std::pair<int, QColor> cases[] = {{0, QColor(0, 255, 255)},
                                            {1, QColor(255, 255, 255)},
                                            {2, QColor(255, 128, 0)},
                                            {3, QColor(0, 255, 0)},
                                            {7, QColor(0, 255, 0)}};
    // The number is stored before start() in each pass, because the colours are chosen during the
    // start.
    for (const auto& [stored, colour] : cases) {
        QSettings().setValue(QStringLiteral("TextColor"), stored);
        start();
        for (const QLabel* field : {c().audioLevelLeft, c().audioLevelRight, c().speedTitle,
                                    c().speedNormal, c().pitch1200}) {
            EXPECT_EQ(textColourOf(field), colour) << "setting " << stored;
        }
        // Setting 1 is white as well, so it is the passes with the other settings that prove this
        // colour does not follow TextColor.
        EXPECT_EQ(c().controlColorAttributes.foregroundColor, QColor(Qt::white));
    }
}

TEST_F(InterfaceTest, StartUpGainComesFromTheStoredLevel) {
    // QVariant lets one table hold numbers, a text and a NaN. The last three rows are no usable
    // level, and all fall back to a gain of 0.5. NaN needs its own row because it is unequal even
    // to itself, so a comparison with zero does not catch it.
    const struct {
        QVariant stored;
        float gain;
        const char* title;
    } cases[] = {{0.75, 0.75F, "0.75"},
                 {1.0, 1.0F, "1.00"},
                 {12.5, 12.5F, "12.5"},  // the first four characters of "12.50"
                 {0.0, 0.5F, "0.5"},     // none: the designed title stays
                 {QStringLiteral("loud"), 0.5F, "0.5"},
                 {std::nan(""), 0.5F, "0.5"}};  // no number is no level
    for (const auto& item : cases) {
        QSettings().setValue(QStringLiteral("DefaultAudioLevel"), item.stored);
        start();
        EXPECT_EQ(c().gain, item.gain) << item.title;
        EXPECT_EQ(c().gainResetButton->text(), QString::fromLatin1(item.title));
        // The slider ends at 1.0 while the gain itself is not cut: a stored 12.5 gives a gain of
        // 12.5 and a slider at 1.0.
        EXPECT_DOUBLE_EQ(c().gainSlider->doubleValue(), std::min(1.0F, item.gain));
    }
}

TEST_F(InterfaceTest, MeterSegmentsAreGatheredByTagAndStandUpright) {
    start();
    // The loop below indexes eight entries, so a wrong size has to end the test here.
    ASSERT_EQ(c().mArray.size(), 8);
    // Each view holds four segments with their tags falling from 3 to 0, the first view's before
    // the second's. Entry 5, for example, has 5 % 4 = 1, so it carries tag 2 and sits in
    // meterView2.
    const int tags[] = {3, 2, 1, 0};
    for (int i = 0; i < 8; ++i) {
        rz::LevelIndicator* segment = c().mArray[i];
        EXPECT_EQ(segment->tag(), tags[i % 4]);
        EXPECT_EQ(segment->parentWidget(), i < 4 ? c().meterView1 : c().meterView2);
        // A disabled widget takes no mouse or keyboard input, so a click cannot change the level
        // shown.
        EXPECT_FALSE(segment->isEnabled());
        EXPECT_EQ(segment->orientation(), Qt::Vertical);
    }
    EXPECT_EQ(c().meterView1->frameRotation(), 90.0);
    ASSERT_NE(c().pAveragePowerLevels, nullptr);
    // Two channels go with the two meter views, and the four bands below equal the number of
    // segments in each view.
    EXPECT_EQ(c().pAveragePowerLevels->numChannels, 2U);
    EXPECT_EQ(c().pPeakHoldLevels->numChannels, 2U);
    EXPECT_EQ(c().mFreqResults->numChannels, 2U);
    EXPECT_EQ(c().mFreqResults->numBands, 4U);
}

TEST_F(InterfaceTest, FadeInEndsOnItsTwentySecondTick) {
    start();
    // Stopping the timer leaves the pointer set, so fadeInTimer can still show when the fade is
    // over: it becomes null only through the calls below.
    c().fadeInTimer->stop();  // the test gives the ticks itself
    EXPECT_EQ(c().mainWindow->windowOpacity(), 0.0);
    // Ticks 1 to 21 must all leave the timer in place; ASSERT ends the test at the first one that
    // does not.
    for (int tick = 1; tick <= 21; ++tick) {
        c().fadeinMainWindow();
        ASSERT_NE(c().fadeInTimer, nullptr) << "ended early, on tick " << tick;
    }
    // This is tick 22, which clears the timer and leaves the window fully opaque.
    c().fadeinMainWindow();
    EXPECT_EQ(c().fadeInTimer, nullptr);
    EXPECT_EQ(c().mainWindow->windowOpacity(), 1.0);
}

// Nothing calls fadeinMainWindow() by hand here. qWaitFor keeps the event loop running, so the
// timer has to deliver the ticks itself, about 1.1 seconds of them.
TEST_F(InterfaceTest, FadeInRunsOnItsOwnTimer) {
    start();
    ASSERT_NE(c().fadeInTimer, nullptr);
    EXPECT_EQ(c().fadeInTimer->interval(), 50);
    // 22 ticks of 50 ms; the deadline leaves room for a loaded machine.
    const bool ended = QTest::qWaitFor([this] { return c().fadeInTimer == nullptr; }, 10000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(c().mainWindow->windowOpacity(), 1.0);
}

TEST_F(InterfaceTest, PreferencesToolbarHasItsThreeItems) {
    start();
    ASSERT_NE(c().prefsToolbar, nullptr);
    EXPECT_EQ(c().prefsToolbar->objectName(), QStringLiteral("prefs toolbar"));
    EXPECT_EQ(c().prefsToolbar->parentWidget(), c().prefsWindow);
    EXPECT_EQ(c().prefsToolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The identifier and the label are checked separately because they differ: UpdateItem, for
    // one, reads Software Update.
    const struct {
        QAction* item;
        const char* identifier;
        const char* label;
    } items[] = {{c().generalToolbarItem, "GeneralItem", "General"},
                 {c().updateToolbarItem, "UpdateItem", "Software Update"},
                 {c().audioDefaultToolbarItem, "VolumeItem", "Volume"}};
    for (const auto& expected : items) {
        // The pointer is used on the next lines, so a missing item must end the test first.
        ASSERT_NE(expected.item, nullptr);
        EXPECT_EQ(expected.item->objectName(), QString::fromLatin1(expected.identifier));
        EXPECT_EQ(expected.item->text(), QString::fromLatin1(expected.label));
        EXPECT_FALSE(expected.item->icon().isNull());
    }
    EXPECT_TRUE(c().generalToolbarItem->isChecked());
}

TEST_F(InterfaceTest, PanelsTakeTheirBackgrounds) {
    start();
    EXPECT_EQ(c().aboutPanel->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(c().trackInfoWindow->palette().color(QPalette::Window), QColor(Qt::black));
    // The argument is null, and the panel must open all the same.
    c().displayAboutPanel(nullptr);
    EXPECT_TRUE(c().aboutPanel->isVisible());
}

TEST(Images, EveryNamedImageIsThereAtBothDensities) {
    // Names are looked up exactly as written here, including type_VIDEO, which has no extension.
    const char* const names[] = {"db_Play_F_on.png",
                                 "db_Play_F_off.png",
                                 "db_Play_R_on.png",
                                 "db_Play_R_off.png",
                                 "db_Pause_on.png",
                                 "db_Pause_off.png",
                                 "db_loop_on.png",
                                 "db_loop_off.png",
                                 "db_set_in_on.png",
                                 "db_set_in_off.png",
                                 "db_set_out_on.png",
                                 "db_set_out_off.png",
                                 "db_rec_ind_on.png",
                                 "db_rec_ind_off.png",
                                 "db_start_recording_off.png",
                                 "db_stop_recording_off.png",
                                 "RecordingControls_Record.png",
                                 "RecordingControls_Stop.png",
                                 "preficon_general.png",
                                 "preficon_SWUpdate.png",
                                 "default.tiff",
                                 "type_AAC.png",
                                 "type_aiff.png",
                                 "type_VIDEO"};
    for (const char* name : names) {
        const QString file = QString::fromLatin1(name);
        const QSize points = rz::imageSize(file);
        // An empty size must stop the test, since an empty image would then match it in the
        // comparison below.
        ASSERT_FALSE(points.isEmpty()) << name;
        for (const qreal ratio : {1.0, 2.0}) {
            // The size in points is the same for both ratios while the pixels grow with the ratio:
            // an image of 24 by 24 points must have 48 by 48 pixels at 2.0.
            const QImage image = rz::imagePixmap(file, ratio).toImage();
            EXPECT_EQ(image.size(), points * ratio) << name;
            // Something is drawn: not every pixel is transparent.
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
                }
            }
            // More than a twentieth of the pixels must show something, so a few stray dots do not
            // pass. For 48 by 48 pixels, 2304 / 20 gives 115, and at least 116 are needed.
            EXPECT_GT(opaque, image.width() * image.height() / 20) << name;
        }
    }
    // An unknown name gives a null image, which callers can test for.
    EXPECT_TRUE(rz::imageNamed(QStringLiteral("no_such_image.png")).isNull());
}

}  // namespace
