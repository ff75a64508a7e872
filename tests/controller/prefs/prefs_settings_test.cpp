// What the preferences window's controls change, checked in the settings file on disk and at
// the next start; and the update check the user starts from the window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

#include "prefs_fixture.h"
#include "support/http_test_server.h"
#include "ui/float_slider.h"
#include "ui/radio_matrix.h"
#include "update/software_updater.h"

namespace {

using rz::test::CannedResponse;
using rz::test::HttpTestServer;
using rz::test::PrefsTest;

QList<QLabel*> scaleFields(const RZController& c) {
    return {c.audioLevelLeft, c.audioLevelRight, c.speedTitle,  c.speed_2,       c.speed_1,
            c.speedMinDown,   c.speedMinDotDown, c.speed0,      c.speedMinDotUp, c.speedMinUp,
            c.speed1,         c.speed2,          c.speedNormal, c.pitchTitle,    c.pitch_1200,
            c.pitch_100,      c.pitchMinDot,     c.pitch0,      c.pitchMaxDot,   c.pitch100,
            c.pitch1200};
}

QColor colourOf(const QLabel* field) {
    return field->palette().color(QPalette::WindowText);
}

const QColor kCyan(0, 255, 255);
const QColor kGreen(0, 255, 0);

TEST_F(PrefsTest, UpdateCheckBoxTurnsAnAbsentSettingOffFirst) {
    start();
    choosePreferences();
    clickItem(c().updateToolbarItem);
    QAbstractButton* box = c().autoCheckForUpdatesPref;
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked()) << "no stored value counts as on";

    const bool expected[] = {false, true, false};
    for (bool on : expected) {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->isChecked(), on);
        EXPECT_EQ(c().prefs->value(QStringLiteral("SoftwareUpdateCheck")).toBool(), on);
    }
    stop();
    EXPECT_EQ(storedInFile("SoftwareUpdateCheck"), QStringLiteral("false"));

    // The stored value, not the box, decides: a box out of step is put right by the click.
    start();
    choosePreferences();
    clickItem(c().updateToolbarItem);
    EXPECT_FALSE(c().autoCheckForUpdatesPref->isChecked());
    c().autoCheckForUpdatesPref->setChecked(true);
    QTest::mouseClick(c().autoCheckForUpdatesPref, Qt::LeftButton);  // now off, as shown
    EXPECT_TRUE(c().autoCheckForUpdatesPref->isChecked());
    stop();
    EXPECT_EQ(storedInFile("SoftwareUpdateCheck"), QStringLiteral("true"));
}

TEST_F(PrefsTest, ColourCellsRecolourTheScalesAtOnceAndForTheNextStart) {
    start();
    choosePreferences();
    for (QLabel* field : scaleFields(c())) {
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(colourOf(field), kCyan);
    }
    const struct {
        const char* cell;
        int stored;
        QColor colour;
    } cells[] = {{"colorWhite", 1, QColor(255, 255, 255)},
                 {"colorOrange", 2, QColor(255, 128, 0)},
                 {"colorCyan", 0, kCyan},
                 {"colorGreen", 3, kGreen}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.cell);
        auto* button = control<QRadioButton>(cell.cell);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(c().prefs->value(QStringLiteral("TextColor")).toInt(), cell.stored);
        for (QLabel* field : scaleFields(c())) {
            EXPECT_EQ(colourOf(field), cell.colour) << field->objectName().toStdString();
        }
    }
    // Nothing else takes the colour: the time keeps its panel's.
    const auto* panel = c().mainWindow->findChild<QWidget*>(QStringLiteral("controlPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(c().timecode->palette().color(QPalette::WindowText),
              panel->palette().color(QPalette::WindowText));

    // A cell of a tag without a colour of its own counts as green.
    auto* extra = new QRadioButton(QStringLiteral("Other"), c().colorMatrix);
    extra->setProperty("tag", 9);
    c().colorMatrix->layout()->addWidget(extra);
    extra->show();
    QCoreApplication::processEvents();  // the matrix takes a cell once it is polished
    c().colorMatrix->selectCellWithTag(1);
    QTest::mouseClick(control<QRadioButton>("colorWhite"), Qt::LeftButton);
    QTest::mouseClick(extra, Qt::LeftButton);
    EXPECT_EQ(c().prefs->value(QStringLiteral("TextColor")).toInt(), 3);
    EXPECT_EQ(colourOf(c().speedTitle), kGreen);

    c().colorMatrix->selectCellWithTag(2);
    QTest::mouseClick(control<QRadioButton>("colorOrange"), Qt::LeftButton);
    stop();
    EXPECT_EQ(storedInFile("TextColor"), QStringLiteral("2"));
    start();
    EXPECT_EQ(colourOf(c().pitch1200), QColor(255, 128, 0));
    choosePreferences();
    EXPECT_EQ(c().colorMatrix->selectedTag(), 2);
}

TEST_F(PrefsTest, AnUnknownStoredColourIsGreenWhileTheWindowSelectsCyan) {
    store("TextColor", 5);
    start();
    for (QLabel* field : scaleFields(c())) {
        EXPECT_EQ(colourOf(field), kGreen) << field->objectName().toStdString();
    }
    choosePreferences();
    EXPECT_EQ(c().colorMatrix->selectedTag(), 0);
}

TEST_F(PrefsTest, VolumePaneMakesTheCurrentGainTheNextStartsGain) {
    const struct {
        double slider;
        const char* inFile;
        float nextGain;
    } cases[] = {
        {0.3, "0.30000001192092896", 0.3F},  // the float the slider gives, kept exactly
        {1.0, "1", 1.0F},
        {0.0, "0", 0.5F},  // silence counts as no default: the next start takes 0.5
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.inFile);
        start();
        c().gainSlider->setDoubleValue(item.slider);
        choosePreferences();
        clickItem(c().audioDefaultToolbarItem);
        auto* button = control<QPushButton>("useCurrentLevelButton");
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(button->isEnabled());
        const float gain = c().gain;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(c().prefs->value(QStringLiteral("DefaultAudioLevel")).toFloat(),
                  static_cast<float>(item.slider));
        // Nothing changes before the next start.
        EXPECT_EQ(c().gain, gain);
        stop();
        EXPECT_EQ(storedInFile("DefaultAudioLevel"), QString::fromLatin1(item.inFile));

        start();
        EXPECT_EQ(c().gain, item.nextGain);
        EXPECT_FLOAT_EQ(static_cast<float>(c().gainSlider->doubleValue()), item.nextGain);
        stop();
    }
}

// The panel of a check on screen showing a message, or null.
QWidget* shownUpdatePanel() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("softwareUpdatePanel") && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

TEST_F(PrefsTest, CheckNowTellsWhatTheUpdateServerSays) {
    const QByteArray path = "/rehearza/RehearzaVersionLeopard.xml";
    const auto versionList = [](int major, int minor, int build) {
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>Major Version</key><integer>%1</integer>"
                   "<key>Minor Version</key><integer>%2</integer>"
                   "<key>Build Version</key><integer>%3</integer></dict></plist>\n")
            .arg(major)
            .arg(minor)
            .arg(build)
            .toUtf8();
    };
    // A server that is gone: its port was free a moment ago and nothing listens there now.
    QString goneServer;
    {
        HttpTestServer gone;
        ASSERT_TRUE(gone.listen());
        goneServer = gone.base().toString();
    }
    const struct {
        const char* name;
        QByteArray body;  // empty: ask the server that is gone
        bool automaticCheck;
        QString message;
        bool buttons;
    } cases[] = {
        {"newer", versionList(6, 0, 0), true,
         QStringLiteral("A new version of Rehearza is available."), true},
        {"the same, automatic check off", versionList(5, 91, 82), false,
         QStringLiteral("You have the latest version of Rehearza."), false},
        {"unreachable",
         {},
         true,
         QStringLiteral("Unable to check for a new version of Rehearza: "),
         false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        HttpTestServer server;
        ASSERT_TRUE(server.listen());
        server.route(path, CannedResponse::ok(item.body));
        store("SoftwareUpdateCheck", item.automaticCheck);
        start();
        EXPECT_EQ(shownUpdatePanel(), nullptr);
        // Only now: the automatic check at start-up keeps asking the closed port.
        store("SoftwareUpdateServer", item.body.isEmpty() ? goneServer : server.base().toString());

        choosePreferences();
        clickItem(c().updateToolbarItem);
        auto* checkNow = control<QPushButton>("checkNowButton");
        ASSERT_TRUE(checkNow->isVisible());
        ASSERT_TRUE(checkNow->isEnabled());
        QTest::mouseClick(checkNow, Qt::LeftButton);

        // Generous for a loaded machine; the local server answers in milliseconds.
        ASSERT_TRUE(QTest::qWaitFor([] { return shownUpdatePanel() != nullptr; }, 20000));
        QWidget* panel = shownUpdatePanel();
        auto* message = panel->findChild<QLabel*>(QStringLiteral("updateMsg"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().startsWith(item.message)) << message->text().toStdString();
        for (const char* button :
             {"softwareUpdateDownloadButton", "softwareUpdateVisitVantroButton"}) {
            auto* found = panel->findChild<QPushButton*>(QString::fromLatin1(button));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->isEnabled(), item.buttons) << button;
        }
        EXPECT_EQ(server.requests(),
                  item.body.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{path});
        // The check belongs to the main window, beside the automatic one of the start-up
        // (made whether or not it asks).
        EXPECT_EQ(c().mainWindow->findChildren<rz::SoftwareUpdater*>().size(), 2);
        stop();
        store("SoftwareUpdateServer", QStringLiteral("http://127.0.0.1:9"));
    }
}

}  // namespace
