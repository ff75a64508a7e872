// Each track's speed, pitch, balance, gain and position in the real window with the real track
// database on disk: kept and given back after a restart while the preference is on, neither
// written nor given back while it is off, the position resumed or not, and a database of the
// schema before this one taken over with its loops.

#include <gtest/gtest.h>

#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "trackdb/track_fingerprint.h"
#include "ui/float_slider.h"

namespace {

constexpr int kRate = 44100;
constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load

class TrackSettingsTest : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        rz::test::makeTone(media_.file("a.wav"), 440, 4.0, kRate);
        rz::test::makeTone(media_.file("b.wav"), 220, 4.0, kRate);
        start();
    }

    QString path(const char* name) const { return QString::fromStdString(media_.file(name)); }
    // As the open panel loads a file: added at the top, chosen and loaded.
    void open(const char* name) {
        c().openFiles({path(name)});
        ASSERT_NE(c().qtMovie, nullptr);
    }
    void trigger(const char* item, int times = 1) const {
        auto* action = c().mainWindow->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        for (int i = 0; i < times; ++i) {
            action->trigger();
        }
    }
    static void drag(rz::FloatSlider* slider, double value) {
        slider->setDoubleValue(value);
        emit slider->activated();
    }
    // Quitting as the application does, and starting again.
    void restart() {
        c().applicationWillTerminate();
        stop();
        start();
    }

    // Preferences > Volume, and a click on one of its check boxes.
    void clickPreference(QAbstractButton* box) {
        if (!c().prefsWindow->isVisible()) {
            trigger("actionPreferences");
        }
        auto* item = qobject_cast<QToolButton*>(
            c().prefsToolbar->widgetForAction(c().audioDefaultToolbarItem));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->isVisible(); }, kDeadlineMs));
        // On the box itself: the button's width runs past its text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }

    QString databasePath() const {
        return home_.supportFolder() + QStringLiteral("/Tracks.sqlite");
    }
    // What the database file holds for a track, read beside the player by a connection of the
    // test's own.
    std::optional<rz::TrackSettings> keptFor(const char* name) const {
        std::optional<rz::TrackSettings> kept;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(databasePath());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("SELECT speed, pitch, balance, gain, position, timescale FROM"
                               " track_settings JOIN tracks ON tracks.id = track_settings.track"
                               " WHERE fingerprint = ?"));
            q.addBindValue(rz::trackFingerprint(path(name)).value_or(QString()));
            if (q.exec() && q.next()) {
                kept = rz::TrackSettings{q.value(0).toFloat(),
                                         q.value(1).toFloat(),
                                         q.value(2).toFloat(),
                                         q.value(3).toFloat(),
                                         q.value(4).toLongLong(),
                                         q.value(5).toInt(),
                                         {}};
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return kept;
    }

    // What the controls show and the movie plays with.
    struct Heard {
        float rate;
        const char* speedTitle;
        float pitch;
        const char* pitchTitle;
        float balance;
        const char* balanceTitle;
        float gain;
        const char* gainTitle;
    };
    void expectHeard(const Heard& want) const {
        const struct {
            const char* what;
            float value;
            const rz::FloatSlider* slider;
            std::optional<float> movie;  // none: a stopped movie's rate says nothing
            const QAbstractButton* button;
            float wanted;
            const char* title;
        } rows[] = {
            {"speed", c().rate, c().speedSlider, std::nullopt, c().speedResetButton, want.rate,
             want.speedTitle},
            {"pitch", c().pitch, c().pitchSlider, c().qtMovie->pitchCents(), c().pitchResetButton,
             want.pitch, want.pitchTitle},
            {"balance", c().balance, c().balanceSlider, c().qtMovie->balance(),
             c().balanceResetButton, want.balance, want.balanceTitle},
            {"gain", c().gain, c().gainSlider, c().qtMovie->volume(), c().gainResetButton,
             want.gain, want.gainTitle},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            EXPECT_FLOAT_EQ(row.value, row.wanted);
            EXPECT_FLOAT_EQ(row.slider->floatValue(), row.wanted);
            EXPECT_FLOAT_EQ(row.movie.value_or(row.wanted), row.wanted);
            EXPECT_EQ(row.button->text(), QLatin1String(row.title));
        }
    }
    // Track a as the user sets it: 0.75, 2 semitones and 10 cents down, to the left, louder,
    // two seconds in.
    void setUpTrackA() {
        open("a.wav");
        trigger("actionSlower", 5);
        trigger("actionSemitoneDown", 2);
        trigger("actionPitchDownFine");
        drag(c().balanceSlider, -0.4);
        drag(c().gainSlider, 0.8);
        trigger("actionSkip1", 2);
    }
    static constexpr Heard kTrackA = {0.75F, "0.75", -210.0F, "-210", -0.4F, "L0.4", 0.8F, "0.80"};

    rz::test::TempDir media_;
};

TEST_F(TrackSettingsTest, EachTracksSettingsComeBackAfterARestart) {
    QSettings().setValue(QStringLiteral("DefaultAudioLevel"), 0.6);
    clickPreference(c().rememberTrackSettingsPref);
    EXPECT_TRUE(c().rememberTrackSettingsPref->isChecked());
    EXPECT_TRUE(c().resumeTrackPositionPref->isEnabled());
    EXPECT_TRUE(c().resumeTrackPositionPref->isChecked()) << "on until the user turns it off";

    setUpTrackA();
    // A track the database does not know starts at normal speed and pitch, centred, at the
    // start-up gain, not at what the track before it had.
    open("b.wav");
    expectHeard({1.0F, "1.00", 0.0F, "0", 0.0F, "R0.0", 0.6F, "0.60"});
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
    ASSERT_TRUE(keptFor("a.wav")) << "kept when the next track loaded";

    // A drag is written once it rests, not at each of its steps.
    for (const double step : {1.05, 1.1, 1.15, 1.2, 1.25}) {
        drag(c().speedSlider, step);
    }
    EXPECT_FALSE(keptFor("b.wav")) << "written at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return keptFor("b.wav").has_value(); }, kDeadlineMs));
    EXPECT_FLOAT_EQ(keptFor("b.wav")->speed, 1.25F);

    restart();
    open("a.wav");
    expectHeard(kTrackA);
    EXPECT_EQ(c().qtMovie->timeValue(), 2 * kRate);
    EXPECT_DOUBLE_EQ(c().cueSlider->doubleValue(), 2.0 * kRate);
    EXPECT_TRUE(c().timecode->text().startsWith(QStringLiteral("0:00:02.00")))
        << c().timecode->text().toStdString();
    open("b.wav");
    EXPECT_FLOAT_EQ(c().rate, 1.25F);

    // Played backwards, a track keeps its speed and the transport its direction.
    c().playBackward(nullptr);
    open("a.wav");
    EXPECT_FLOAT_EQ(c().rate, -0.75F);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_FLOAT_EQ(c().qtMovie->rate(), -0.75F);
}

TEST_F(TrackSettingsTest, WhileOffNothingIsWrittenNorGivenBack) {
    // Off from the first start: not even the database file is made.
    setUpTrackA();
    open("b.wav");
    restart();
    EXPECT_FALSE(QFileInfo::exists(databasePath()));

    // Kept while on, then off: what was kept stays as it was and does not come back.
    clickPreference(c().rememberTrackSettingsPref);
    setUpTrackA();
    open("b.wav");
    const std::optional<rz::TrackSettings> kept = keptFor("a.wav");
    ASSERT_TRUE(kept);
    clickPreference(c().rememberTrackSettingsPref);
    EXPECT_FALSE(c().rememberTrackSettingsPref->isChecked());
    EXPECT_FALSE(c().resumeTrackPositionPref->isEnabled());
    EXPECT_FALSE(QSettings().value(QStringLiteral("RememberTrackSettings")).toBool());
    restart();
    drag(c().speedSlider, 1.3);
    open("a.wav");
    // The settings carry over from track to track, as they do without the preference.
    expectHeard({1.3F, "1.30", 0.0F, "0", 0.0F, "0", 0.5F, "0.5"});
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
    trigger("actionFaster");
    trigger("actionSkip10");
    open("b.wav");
    restart();
    EXPECT_EQ(keptFor("a.wav"), kept);
    EXPECT_FALSE(keptFor("b.wav"));
}

TEST_F(TrackSettingsTest, ResumingTakesTheKeptPositionUnlessTheTrackHadEnded) {
    rz::test::makeTone(media_.file("short.wav"), 660, 1.0, kRate);
    clickPreference(c().rememberTrackSettingsPref);
    setUpTrackA();
    // Played to its end, and paused there.
    open("short.wav");
    trigger("actionPlayPause");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().qtMovie->isDone(); }, kDeadlineMs));
    trigger("actionPlayPause");
    ASSERT_FALSE(c().isPlaying);
    ASSERT_TRUE(keptFor("short.wav")) << "kept at the pause";
    open("b.wav");

    const struct {
        bool resume;
        int64_t a;  // where track a starts
    } cases[] = {{true, 2 * kRate}, {false, 0}};
    for (const auto& resumeCase : cases) {
        SCOPED_TRACE(resumeCase.resume ? "resuming" : "not resuming");
        restart();
        if (!resumeCase.resume) {
            clickPreference(c().resumeTrackPositionPref);
            EXPECT_FALSE(c().resumeTrackPositionPref->isChecked());
            EXPECT_FALSE(QSettings().value(QStringLiteral("ResumeTrackPosition"), true).toBool());
        }
        open("a.wav");
        EXPECT_EQ(c().qtMovie->timeValue(), resumeCase.a);
        expectHeard(kTrackA);  // the settings come back either way
        open("short.wav");
        EXPECT_EQ(c().qtMovie->timeValue(), 0);
    }
}

TEST_F(TrackSettingsTest, ADatabaseOfTheSchemaBeforeKeepsItsLoopsAndTakesSettings) {
    stop();
    QDir().mkpath(home_.supportFolder());
    const QString fingerprint = rz::trackFingerprint(path("a.wav")).value();
    {
        // The tables as the first schema made them, with one track and its named loop.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& statement :
             {QStringLiteral("CREATE TABLE tracks (id INTEGER PRIMARY KEY, fingerprint TEXT NOT"
                             " NULL UNIQUE, path TEXT NOT NULL)"),
              QStringLiteral("CREATE TABLE loops (id INTEGER PRIMARY KEY, track INTEGER NOT NULL"
                             " REFERENCES tracks(id) ON DELETE CASCADE, name TEXT NOT NULL,"
                             " a INTEGER NOT NULL, b INTEGER NOT NULL, timescale INTEGER NOT"
                             " NULL, position INTEGER NOT NULL)"),
              QStringLiteral("CREATE INDEX loops_by_track ON loops (track, position)"),
              QStringLiteral("CREATE TABLE markers (id INTEGER PRIMARY KEY, track INTEGER NOT"
                             " NULL REFERENCES tracks(id) ON DELETE CASCADE, name TEXT NOT NULL,"
                             " at INTEGER NOT NULL, timescale INTEGER NOT NULL)"),
              QStringLiteral("CREATE INDEX markers_by_track ON markers (track, at)"),
              QStringLiteral("INSERT INTO tracks VALUES (1, '%1', '/gone/a.wav')").arg(fingerprint),
              QStringLiteral("INSERT INTO loops VALUES (1, 1, 'Chorus', 44100, 88200, 44100, 0)"),
              QStringLiteral("INSERT INTO markers VALUES (1, 1, 'Solo', 132300, 44100)"),
              QStringLiteral("PRAGMA user_version = 1")}) {
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
    QSettings().setValue(QStringLiteral("RememberTrackSettings"), true);

    start();
    EXPECT_EQ(c().mainWindow->findChild<QMessageBox*>(QStringLiteral("trackDatabaseNotice")),
              nullptr);
    open("a.wav");
    ASSERT_EQ(c().namedLoops.size(), 1);
    EXPECT_EQ(c().namedLoops[0].name, QStringLiteral("Chorus"));
    EXPECT_EQ(c().markers.size(), 1);
    trigger("actionSlower", 2);
    restart();
    open("a.wav");
    EXPECT_FLOAT_EQ(c().rate, 0.9F);
    ASSERT_EQ(c().namedLoops.size(), 1);
    EXPECT_EQ(c().namedLoops[0].b, 88200);
}

}  // namespace
