// MPRIS on a private session bus, with playerctl as the client and the real window and
// controller behind it: each remote command must do what the control it stands for does.
// Where playerctl has no command (Rate, the root interface, the signals) a second connection
// of this process asks, always asynchronously, since this thread must answer meanwhile.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <QAbstractButton>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/standard_error_capture.h"
#include "ui/float_slider.h"
#include "ui/images.h"

namespace {

using rz::test::InterfaceTest;

constexpr int kWaitMs = 20000;  // any one wait; generous for sanitizer builds under load
constexpr int kRate = 8000;     // the fixture's sample rate, and so its time scale
constexpr double kSeconds = 20.0;
// A paused movie reports the position it was given; a few milliseconds cover the stretcher's
// rounding to its block.
constexpr double kPausedToleranceS = 0.05;

const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.rehearza");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Spins the event loop until `done` or the deadline; true when done.
bool spinUntil(const std::function<bool()>& done, int deadlineMs = kWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs) {
            return false;
        }
        QEventLoop loop;
        constexpr int kSliceMs = 10;
        QTimer::singleShot(kSliceMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct Answer {
    int exitCode = -1;
    QString out;
};

}  // namespace

// What the client connection hears from the player.
class BusSignals : public QObject {
    Q_OBJECT

public:
    QList<QVariantMap> changes;  // the changed player properties, one map per signal
    QList<qlonglong> seeks;

public slots:
    void propertiesChanged(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() == 3 && args[0].toString() == kPlayer) {
            changes.append(qdbus_cast<QVariantMap>(args[1]));
        }
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

namespace {

class Mpris : public InterfaceTest {
protected:
    void SetUp() override {
        // Tagged, with a space and a letter outside ASCII in its name, so that the URL must be
        // encoded; mono at a low rate to stay small.
        song_ = QString::fromStdString(media_.file("Étude 1.wav"));
        other_ = QString::fromStdString(media_.file("other.wav"));
        rz::test::makeTone(
            song_.toStdString(), 440, kSeconds, kRate, 1, 0.5,
            {"-metadata", "title=Scales", "-metadata", "artist=Ana", "-metadata", "album=Etudes"});
        rz::test::makeTone(other_.toStdString(), 660, 2.0, kRate, 1);
        start();
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client")));
        ASSERT_TRUE(client_->isConnected());
        ASSERT_TRUE(playerctl({QStringLiteral("-l")}).out.contains(QLatin1String("rehearza")));
    }
    void TearDown() override {
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    // playerctl -p rehearza ARGS, with this thread's event loop running while it waits.
    static Answer playerctl(QStringList args) {
        QProcess process;
        args.prepend(QStringLiteral("rehearza"));
        args.prepend(QStringLiteral("-p"));
        process.start(QStringLiteral("playerctl"), args);
        const bool ended = spinUntil([&] { return process.state() == QProcess::NotRunning; });
        EXPECT_TRUE(ended) << "playerctl " << args.join(u' ').toStdString();
        if (!ended) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        const bool normal = process.exitStatus() == QProcess::NormalExit;
        return {normal ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
    }

    // A call from the client connection, answered while this thread's loop runs.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QList<QVariant>& args) const {
        QDBusMessage message = QDBusMessage::createMethodCall(kBusName, kPath, interface, method);
        message.setArguments(args);
        QDBusPendingCallWatcher watcher(client_->asyncCall(message, kWaitMs));
        EXPECT_TRUE(spinUntil([&] { return watcher.isFinished(); }));
        return watcher.reply();
    }
    QVariant property(const QString& interface, const QString& name) const {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : qdbus_cast<QDBusVariant>(reply.arguments().first()).variant();
    }
    void setPlayerProperty(const QString& name, const QVariant& value) const {
        call(kProperties, QStringLiteral("Set"),
             {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
    }

    void load(const QString& path) const {
        c().loadFile(path, true);
        c().playList->selectionModel()->select(
            c().playList->model()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    double seconds() const {
        return double(c().qtMovie->currentTime().timeValue) / double(c().qtMovie->timeScale());
    }
    void listen(BusSignals& heard) const {
        ASSERT_TRUE(client_->connect(kBusName, kPath, kProperties,
                                     QStringLiteral("PropertiesChanged"), &heard,
                                     SLOT(propertiesChanged(QDBusMessage))));
        ASSERT_TRUE(client_->connect(kBusName, kPath, kPlayer, QStringLiteral("Seeked"), &heard,
                                     SLOT(seeked(qlonglong))));
    }

    rz::test::TempDir media_;
    QString song_;
    QString other_;
    std::unique_ptr<QDBusConnection> client_;
};

TEST_F(Mpris, RootNamesThePlayerAndWhatItOpens) {
    EXPECT_EQ(property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Rehearza"));
    EXPECT_EQ(property(kRoot, QStringLiteral("DesktopEntry")).toString(),
              QStringLiteral("org.rehearza.Rehearza"));
    EXPECT_EQ(property(kRoot, QStringLiteral("SupportedUriSchemes")).toStringList(),
              QStringList{QStringLiteral("file")});
    // Exactly the desktop entry's list.
    QFile entry(QStringLiteral(REHEARZA_SOURCE_DIR "/data/org.rehearza.Rehearza.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QStringList entryTypes;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("MimeType="))) {
            entryTypes = line.mid(9).split(u';', Qt::SkipEmptyParts);
        }
    }
    ASSERT_FALSE(entryTypes.isEmpty());
    EXPECT_EQ(property(kRoot, QStringLiteral("SupportedMimeTypes")).toStringList(), entryTypes);
    EXPECT_TRUE(property(kRoot, QStringLiteral("CanQuit")).toBool());
    EXPECT_TRUE(property(kRoot, QStringLiteral("CanRaise")).toBool());
    EXPECT_FALSE(property(kRoot, QStringLiteral("HasTrackList")).toBool());
    EXPECT_DOUBLE_EQ(property(kPlayer, QStringLiteral("MinimumRate")).toDouble(), 0.35);
    EXPECT_DOUBLE_EQ(property(kPlayer, QStringLiteral("MaximumRate")).toDouble(), 2.5);
    EXPECT_FALSE(property(kPlayer, QStringLiteral("CanGoNext")).toBool());
    EXPECT_FALSE(property(kPlayer, QStringLiteral("CanGoPrevious")).toBool());
    // The play list has no order of its own to shuffle.
    EXPECT_EQ(call(kProperties, QStringLiteral("Get"), {kPlayer, QStringLiteral("Shuffle")}).type(),
              QDBusMessage::ErrorMessage);
}

TEST_F(Mpris, NextAndPreviousPlayTheRowsAroundTheLoadedOne) {
    const QString third = QString::fromStdString(media_.file("third.wav"));
    rz::test::makeTone(third.toStdString(), 550, 2.0, kRate, 1);
    c().openFiles({song_, other_, third});  // in that order from the top
    c().playList->selectionModel()->select(
        c().playList->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    c().rowDoubleClicked(c().playList);
    ASSERT_TRUE(c().isPlaying);
    struct Step {
        const char* command;
        const QString* loaded;
        int row;
        bool canGoNext;
        bool canGoPrevious;
    };
    const Step steps[] = {
        {"previous", &song_, 0, true, false},  // nothing above the top row: it stays
        {"next", &other_, 1, true, true},     {"next", &third, 2, false, true},
        {"next", &third, 2, false, true},  // nothing below the last row
        {"previous", &other_, 1, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        playerctl({QLatin1String(step.command)});
        ASSERT_TRUE(spinUntil([&] { return c().loadedPath == *step.loaded; }));
        EXPECT_EQ(c().playList->selectionModel()->selectedRows().value(0).row(), step.row);
        EXPECT_TRUE(c().isPlaying);  // as a double-click on the row plays it
        EXPECT_EQ(property(kPlayer, QStringLiteral("CanGoNext")).toBool(), step.canGoNext);
        EXPECT_EQ(property(kPlayer, QStringLiteral("CanGoPrevious")).toBool(), step.canGoPrevious);
    }
}

TEST_F(Mpris, TrackNumberAndCoverArtComeFromTheFile) {
    const std::string cover = media_.file("cover.png");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32", "-frames:v", "1", cover});
    const QString first = QString::fromStdString(media_.file("first.mp3"));
    const QString second = QString::fromStdString(media_.file("second.mp3"));
    for (const auto& [file, track] : {std::pair{&first, "7/12"}, std::pair{&second, "8"}}) {
        rz::test::ffmpeg({"-i", other_.toStdString(), "-i", cover, "-map", "0", "-map", "1", "-c:a",
                          "libmp3lame", "-c:v", "copy", "-id3v2_version", "3", "-metadata",
                          std::string("track=") + track, "-disposition:v", "attached_pic",
                          file->toStdString()});
    }
    QFile png(QString::fromStdString(cover));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray coverBytes = png.readAll();

    const auto metadata = [this] {
        return qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata")));
    };
    load(first);
    QVariantMap shown = metadata();
    EXPECT_EQ(shown.value(QStringLiteral("xesam:trackNumber")).toInt(), 7);
    const QString art = shown.value(QStringLiteral("mpris:artUrl")).toString();
    const QString artFile = QUrl(art).toLocalFile();
    EXPECT_TRUE(artFile.startsWith(home_.path() + QStringLiteral("/.cache/Rehearza/")))
        << art.toStdString();
    QFile kept(artFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), coverBytes);

    // The same picture on another track is the same file, written once.
    load(second);
    shown = metadata();
    EXPECT_EQ(shown.value(QStringLiteral("xesam:trackNumber")).toInt(), 8);
    EXPECT_EQ(shown.value(QStringLiteral("mpris:artUrl")).toString(), art);
    EXPECT_EQ(QDir(QFileInfo(artFile).path()).entryList(QDir::Files).size(), 1);

    load(other_);  // neither tag nor picture
    shown = metadata();
    EXPECT_FALSE(shown.contains(QStringLiteral("xesam:trackNumber")));
    EXPECT_FALSE(shown.contains(QStringLiteral("mpris:artUrl")));
}

TEST_F(Mpris, MetadataOfTheLoadedFile) {
    EXPECT_EQ(playerctl({QStringLiteral("status")}).out, QStringLiteral("Stopped"));
    load(song_);
    const Answer answer = playerctl(
        {QStringLiteral("metadata"), QStringLiteral("--format"),
         QStringLiteral("{{mpris:trackid}}|{{mpris:length}}|{{xesam:title}}|{{xesam:artist}}|"
                        "{{xesam:album}}|{{xesam:url}}")});
    const QStringList fields = answer.out.split(u'|');
    ASSERT_EQ(fields.size(), 6) << answer.out.toStdString();
    // playerctl quotes a value that is not a string: here an object path.
    EXPECT_TRUE(fields[0].startsWith(QLatin1String("'/org/rehearza/Rehearza/track/")))
        << fields[0].toStdString();
    EXPECT_EQ(fields[1], QString::number(qlonglong(kSeconds * 1e6)));  // microseconds
    EXPECT_EQ(fields[2], QStringLiteral("Scales"));
    EXPECT_EQ(fields[3], QStringLiteral("Ana"));
    EXPECT_EQ(fields[4], QStringLiteral("Etudes"));
    EXPECT_EQ(fields[5], QUrl::fromLocalFile(song_).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(fields[5].contains(QLatin1String("%C3%89tude%201.wav")));
    EXPECT_EQ(playerctl({QStringLiteral("status")}).out, QStringLiteral("Paused"));

    // Another file is another track.
    load(other_);
    EXPECT_NE(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:trackid")}).out,
              fields[0]);
}

TEST_F(Mpris, PlayAndPauseFollowTheTransportRules) {
    // Loaded with no row chosen, what is loaded is what plays.
    c().loadFile(song_, true);
    c().playList->clearSelection();
    EXPECT_TRUE(property(kPlayer, QStringLiteral("CanPlay")).toBool());
    playerctl({QStringLiteral("play")});
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(c().loadedPath, song_);
    playerctl({QStringLiteral("pause")});
    ASSERT_FALSE(c().isPlaying);

    load(song_);
    struct Step {
        const char* command;
        bool playing;
        const char* status;
        const char* pauseImage;
    };
    const Step steps[] = {
        {"play", true, "Playing", "db_Pause_off.png"},
        {"play", true, "Playing", "db_Pause_off.png"},  // the play button would pause here
        {"pause", false, "Paused", "db_Pause_on.png"},
        {"pause", false, "Paused", "db_Pause_on.png"},
        {"play-pause", true, "Playing", "db_Pause_off.png"},
        {"play-pause", false, "Paused", "db_Pause_on.png"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(playerctl({QString::fromLatin1(step.command)}).exitCode, 0);
        EXPECT_EQ(c().isPlaying, step.playing);
        EXPECT_EQ(rz::imageNameOf(c().pauseButton), QString::fromLatin1(step.pauseImage));
        EXPECT_EQ(playerctl({QStringLiteral("status")}).out, QString::fromLatin1(step.status));
    }

    // Stop: paused at the start, so that Play starts the track again.
    playerctl({QStringLiteral("position"), QStringLiteral("8")});
    playerctl({QStringLiteral("play")});
    playerctl({QStringLiteral("stop")});
    EXPECT_FALSE(c().isPlaying);
    EXPECT_NEAR(seconds(), 0.0, kPausedToleranceS);
}

TEST_F(Mpris, PositionIsInMicrosecondsAndMovesAsTheSliderDoes) {
    load(song_);
    BusSignals heard;
    listen(heard);
    struct Step {
        const char* argument;
        double seconds;  // where the track is afterwards
    };
    const Step steps[] = {
        {"5", 5.0},                    // SetPosition
        {"2+", 7.0},                   // Seek
        {"30-", 0.0},                  // before the start: at the start
        {"12.5", 12.5}, {"25", 12.5},  // past the end: no such position
        {"10+", 12.5},                 // past the end would be the next track, and there is none
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.argument);
        playerctl({QStringLiteral("position"), QString::fromLatin1(step.argument)});
        EXPECT_NEAR(seconds(), step.seconds, kPausedToleranceS);
        EXPECT_NEAR(c().cueSlider->doubleValue() / kRate, step.seconds, kPausedToleranceS);
        EXPECT_NEAR(playerctl({QStringLiteral("position")}).out.toDouble(), step.seconds,
                    kPausedToleranceS);
    }
    EXPECT_TRUE(c().timecode->text().contains(QLatin1String("0:00:12")))
        << c().timecode->text().toStdString();
    ASSERT_TRUE(spinUntil([&] { return heard.seeks.size() >= 4; }));
    EXPECT_NEAR(double(heard.seeks[0]) / 1e6, 5.0, kPausedToleranceS);
    EXPECT_NEAR(double(heard.seeks[1]) / 1e6, 7.0, kPausedToleranceS);

    // A client that names a track that is no longer loaded is ignored.
    call(kPlayer, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/rehearza/Rehearza/track/0"))),
          qlonglong{1'000'000}});
    EXPECT_NEAR(seconds(), 12.5, kPausedToleranceS);
}

TEST_F(Mpris, RateGoesThroughTheSpeedRules) {
    load(song_);
    struct Step {
        const char* event;
        std::function<void(RZController&)> before;
        double set;
        float rate;  // the controller's signed rate afterwards
        const char* title;
    };
    const auto nothing = [](RZController&) {};
    const Step steps[] = {
        {"faster", nothing, 1.5, 1.5F, "1.50"},
        {"below the dead zone", nothing, 0.2, 0.35F, "0.35"},
        {"beyond the limit", nothing, 9.0, 2.5F, "2.50"},
        {"not a number", nothing, std::nan(""), 2.5F, "2.50"},
        // As a float this is 0, which would stand the player still while it says Playing.
        {"far below the dead zone", nothing, 1e-308, 0.35F, "0.35"},
        {"playing backward keeps the direction", [](RZController& s) { s.playBackward(nullptr); },
         0.5, -0.5F, "-0.50"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        step.before(c());
        setPlayerProperty(QStringLiteral("Rate"), step.set);
        EXPECT_FLOAT_EQ(c().rate, step.rate);
        EXPECT_FLOAT_EQ(float(c().speedSlider->doubleValue()), step.rate);
        EXPECT_EQ(c().speedResetButton->text(), QString::fromLatin1(step.title));
        EXPECT_FLOAT_EQ(float(property(kPlayer, QStringLiteral("Rate")).toDouble()),
                        std::fabs(step.rate));
    }
    ASSERT_TRUE(c().isPlaying);
    EXPECT_FLOAT_EQ(float(c().qtMovie->rate()), -0.5F);
    // A rate of 0 is a pause, and leaves the speed alone.
    setPlayerProperty(QStringLiteral("Rate"), 0.0);
    EXPECT_FALSE(c().isPlaying);
    EXPECT_FLOAT_EQ(c().rate, -0.5F);
}

TEST_F(Mpris, LoopStatusIsTheABLoop) {
    load(song_);
    struct Step {
        const char* status;
        bool looping;
        const char* image;
    };
    const Step steps[] = {
        {"Track", true, "db_loop_on.png"},
        {"Track", true, "db_loop_on.png"},     // the loop button would switch it off
        {"Playlist", true, "db_loop_on.png"},  // no play-list loop: left as it is
        {"None", false, "db_loop_off.png"},
        {"None", false, "db_loop_off.png"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.status);
        playerctl({QStringLiteral("loop"), QString::fromLatin1(step.status)});
        EXPECT_EQ(c().isLooping, step.looping);
        EXPECT_EQ(c().qtMovie->loops(), step.looping);
        EXPECT_EQ(rz::imageNameOf(c().loopButton), QString::fromLatin1(step.image));
        EXPECT_EQ(playerctl({QStringLiteral("loop")}).out,
                  step.looping ? QStringLiteral("Track") : QStringLiteral("None"));
    }
}

TEST_F(Mpris, VolumeIsTheGainWithItsSliderAndTitle) {
    load(song_);
    struct Step {
        const char* set;
        float gain;
        const char* title;
    };
    const Step steps[] = {{"0.8", 0.8F, "0.80"}, {"1.7", 1.0F, "1.00"}, {"0", 0.0F, "0.00"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.set);
        playerctl({QStringLiteral("volume"), QString::fromLatin1(step.set)});
        EXPECT_FLOAT_EQ(c().gain, step.gain);
        EXPECT_FLOAT_EQ(float(c().gainSlider->doubleValue()), step.gain);
        EXPECT_EQ(c().gainResetButton->text(), QString::fromLatin1(step.title));
        EXPECT_FLOAT_EQ(playerctl({QStringLiteral("volume")}).out.toFloat(), step.gain);
    }
}

TEST_F(Mpris, OpenUriAddsAtTheTopAndPlaysItsRow) {
    load(song_);
    const QUrl url = QUrl::fromLocalFile(other_);
    EXPECT_EQ(playerctl({QStringLiteral("open"), url.toString(QUrl::FullyEncoded)}).exitCode, 0);
    ASSERT_EQ(c().trackArray.size(), 2);
    EXPECT_EQ(c().trackArray[0], other_);
    EXPECT_EQ(c().trackArray[1], song_);
    EXPECT_EQ(c().selectedRow(), 0);
    EXPECT_EQ(c().loadedPath, other_);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")}).out,
              url.toString(QUrl::FullyEncoded));

    // Refused, with the list and the loaded track as they were.
    const QString third = QString::fromStdString(media_.file("third.wav"));
    rz::test::makeTone(third.toStdString(), 550, 1.0, kRate, 1);
    const QString refused[] = {
        QStringLiteral("http://127.0.0.1:9/song.mp3"),
        QUrl::fromLocalFile(QString::fromStdString(media_.file("missing.wav")))
            .toString(QUrl::FullyEncoded),
        QUrl::fromLocalFile(QString::fromStdString(media_.path())).toString(QUrl::FullyEncoded),
        // A file of another computer, named so that its path read here is a real file.
        QStringLiteral("file:/") + QUrl::fromLocalFile(third).toString(QUrl::FullyEncoded).mid(7),
        QUrl::fromLocalFile(third).toString(QUrl::FullyEncoded) + QStringLiteral("%00.mp3"),
    };
    rz::test::StandardErrorCapture log;
    for (const QString& uri : refused) {
        SCOPED_TRACE(uri.toStdString());
        const QDBusMessage reply = call(kPlayer, QStringLiteral("OpenUri"), {uri});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_FALSE(log.log().contains(QChar(0))) << log.text();
        EXPECT_EQ(c().trackArray.size(), 2);
        EXPECT_EQ(c().loadedPath, other_);
        EXPECT_TRUE(c().isPlaying);
    }

    // The free formats open as the others do.
    const QString opus = QString::fromStdString(media_.file("free.opus"));
    rz::test::makeTone(opus.toStdString(), 550, 1.0, 48000, 1, 0.5, {"-c:a", "libopus"});
    const QString opusUri = QUrl::fromLocalFile(opus).toString(QUrl::FullyEncoded);
    EXPECT_EQ(playerctl({QStringLiteral("open"), opusUri}).exitCode, 0);
    ASSERT_EQ(c().trackArray.size(), 3);
    EXPECT_EQ(c().loadedPath, opus);
    EXPECT_TRUE(c().isPlaying);
}

// A track that played to its end stands there: Paused, at its length and not past it.
TEST_F(Mpris, AtTheEndOfATrackItIsPausedThere) {
    load(other_);
    playerctl({QStringLiteral("play")});
    ASSERT_TRUE(c().isPlaying);
    ASSERT_TRUE(spinUntil([this] { return c().qtMovie->isDone(); }));
    EXPECT_EQ(playerctl({QStringLiteral("status")}).out, QStringLiteral("Paused"));
    const qlonglong length = qlonglong(2.0 * 1e6);
    EXPECT_LE(property(kPlayer, QStringLiteral("Position")).toLongLong(), length);
    EXPECT_GT(property(kPlayer, QStringLiteral("Position")).toLongLong(), length - 100000);
}

// Whatever changed the player, a click in the window or a remote command, the bus is told.
TEST_F(Mpris, ChangesReachTheBus) {
    load(song_);
    BusSignals heard;
    listen(heard);
    const auto told = [&heard](const char* name, const QVariant& value) {
        return spinUntil([&] {
            for (const QVariantMap& change : heard.changes) {
                if (change.value(QString::fromLatin1(name)) == value) {
                    return true;
                }
            }
            return false;
        });
    };
    playerctl({QStringLiteral("play")});
    EXPECT_TRUE(told("PlaybackStatus", QStringLiteral("Playing")));
    c().pauseButton->click();
    ASSERT_FALSE(c().isPlaying);
    EXPECT_TRUE(told("PlaybackStatus", QStringLiteral("Paused")));
    c().speed05(nullptr);
    EXPECT_TRUE(told("Rate", 0.5));
    c().loopButton->click();
    EXPECT_TRUE(told("LoopStatus", QStringLiteral("Track")));
    c().loopButton->click();

    // A skip is a jump the clients cannot work out for themselves.
    heard.seeks.clear();
    const double before = seconds();
    c().skip10(nullptr);
    ASSERT_TRUE(spinUntil([&] { return !heard.seeks.isEmpty(); }));
    EXPECT_NEAR(double(heard.seeks.last()) / 1e6, before + 10.0, kPausedToleranceS);

    c().loadFile(other_, true);
    EXPECT_TRUE(spinUntil([&] {
        for (const QVariantMap& change : heard.changes) {
            const auto metadata = qdbus_cast<QVariantMap>(change.value(QStringLiteral("Metadata")));
            if (metadata.value(QStringLiteral("xesam:url"))
                    .toString()
                    .endsWith(QLatin1String("other.wav"))) {
                return true;
            }
        }
        return false;
    }));
}

}  // namespace

#include "mpris_test.moc"
