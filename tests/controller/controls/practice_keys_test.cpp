// The keys of the speed and pitch items of the Controls menu, pressed in the real window: each
// item carries its key, no two items of the window share one, and each key moves the value as
// its item says, under the same dead zone, limits and titles as the buttons.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QTest>

#include "support/interface_fixture.h"
#include "ui/float_slider.h"

namespace {

class PracticeKeys : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        start();
        c().mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c().mainWindow));
    }

    // The item of the Controls menu with that text, its mnemonic marks left out.
    QAction* controlsItem(const char* text) const {
        auto* menu = c().mainWindow->findChild<QMenu*>(QStringLiteral("menuControls"));
        for (QAction* item : menu->actions()) {
            if (QString(item->text()).remove(QLatin1Char('&')) == QLatin1String(text)) {
                return item;
            }
        }
        return nullptr;
    }
    void press(const QKeySequence& key) const { QTest::keySequence(c().mainWindow, key); }
};

TEST_F(PracticeKeys, NoTwoItemsShareAKey) {
    QSet<QString> seen;
    for (QAction* item : c().mainWindow->findChildren<QAction*>()) {
        const QString key = item->shortcut().toString();
        if (!key.isEmpty()) {
            EXPECT_FALSE(seen.contains(key)) << key.toStdString();
            seen.insert(key);
        }
    }
}

TEST_F(PracticeKeys, SpeedKeysStepWithinTheRulesOfTheButtons) {
    struct Case {
        const char* item;
        const char* key;
        float from;
        float rate;
        const char* title;
    };
    const Case cases[] = {
        {"Faster by 0.05", "Ctrl+Up", 1.0F, 1.05F, "1.05"},
        {"Slower by 0.05", "Ctrl+Down", 1.0F, 0.95F, "0.95"},
        {"Faster by 0.01", "Ctrl+Shift+Up", 1.0F, 1.01F, "1.01"},
        {"Slower by 0.01", "Ctrl+Shift+Down", 1.0F, 0.99F, "0.99"},
        {"Faster by 0.01", "Ctrl+Shift+Up", -1.0F, -1.01F, "-1.01"},  // faster backward
        {"Slower by 0.01", "Ctrl+Shift+Down", 0.35F, 0.35F, "0.35"},  // the dead zone
        {"Slower by 0.01", "Ctrl+Shift+Down", 0.0F, 0.35F, "0.35"},   // 0 counts as backward
        {"Faster by 0.01", "Ctrl+Shift+Up", 2.495F, 2.5F, "2.50"},    // the limit
        {"Normal Speed", "Ctrl+0", -1.37F, 1.0F, "1.0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.key) + " from " + std::to_string(k.from));
        QAction* item = controlsItem(k.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(k.key)));
        c().speedX(k.from);
        press(QKeySequence(QString::fromLatin1(k.key)));
        EXPECT_EQ(c().rate, k.rate);
        EXPECT_EQ(c().speedSlider->floatValue(), k.rate);  // the slider holds the fine value
        EXPECT_EQ(c().speedResetButton->text(), QLatin1String(k.title));
    }
}

TEST_F(PracticeKeys, FineStepsAddUpOnTheSliderAndTheTitle) {
    for (int i = 0; i < 7; ++i) {
        press(QKeySequence(QStringLiteral("Ctrl+Shift+Down")));
    }
    EXPECT_EQ(c().speedResetButton->text(), QLatin1String("0.93"));
    EXPECT_NEAR(c().speedSlider->doubleValue(), 0.93, 1e-6);
    // The slider, handed back its own value, keeps the rate the keys gave.
    emit c().speedSlider->activated();
    EXPECT_EQ(c().speedResetButton->text(), QLatin1String("0.93"));
}

TEST_F(PracticeKeys, PitchKeysStepBySemitonesAndTensOfCents) {
    struct Case {
        const char* item;
        const char* key;
        float from;
        float pitch;
        const char* title;
    };
    const Case cases[] = {
        {"Pitch Up a Semitone", "Alt+Up", 0.0F, 100.0F, "100"},
        {"Pitch Down a Semitone", "Alt+Down", 50.0F, -50.0F, "-50"},
        {"Pitch Up 10 Cents", "Alt+Shift+Up", 0.0F, 10.0F, "10"},
        {"Pitch Down 10 Cents", "Alt+Shift+Down", -350.0F, -360.0F, "-360"},
        {"Pitch Up 10 Cents", "Alt+Shift+Up", 1195.0F, 1200.0F, "1200"},  // an octave at most
        {"Pitch Down 10 Cents", "Alt+Shift+Down", -1200.0F, -1200.0F, "-1200"},
        {"Normal Pitch", "Alt+0", 730.0F, 0.0F, "0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.key) + " from " + std::to_string(k.from));
        QAction* item = controlsItem(k.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(k.key)));
        c().pitchX(k.from);
        press(QKeySequence(QString::fromLatin1(k.key)));
        EXPECT_EQ(c().pitch, k.pitch);
        EXPECT_EQ(c().pitchSlider->floatValue(), k.pitch);
        EXPECT_EQ(c().pitchResetButton->text(), QLatin1String(k.title));
    }
}

}  // namespace
