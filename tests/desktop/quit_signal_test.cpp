// The signals a desktop, a service manager or a terminal ends a program with end the player
// the way Quit does: within 3 s, with exit status 0, and with the play list saved, whether or
// not any sound has played (SDL's audio start used to take the signals for itself).

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <signal.h>

#include "desktop/running_program.h"

namespace {

using rz::test::kWaitMs;

constexpr int kEndWithinMs = 3000;

struct QuitCase {
    int signal;
    bool playFirst;
};

class QuitSignal : public rz::test::RunningProgram, public testing::WithParamInterface<QuitCase> {};

TEST_P(QuitSignal, EndsTheWayQuitDoes) {
    // Long enough to be playing still when the signal comes.
    rz::test::makeTone(media_.file("long.wav"), 440, 60.0, 8000, 1);
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("long.wav")});
    ASSERT_TRUE(onBus(rz::test::kBusName)) << log_.toStdString();
    ASSERT_TRUE(logged(QStringLiteral("loadFile: 3"))) << log_.toStdString();
    if (GetParam().playFirst) {
        // Opening a file from a desktop widget plays it as a double-click on its row does.
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(
                rz::test::kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("OpenUri"))
                << QUrl::fromLocalFile(path("long.wav")).toString(),
            QDBus::Block, kWaitMs);
        QElapsedTimer clock;
        clock.start();
        while (playerProperty(QStringLiteral("PlaybackStatus")).toString() !=
                   QLatin1String("Playing") &&
               clock.elapsed() < kWaitMs) {
            QThread::msleep(rz::test::kPollMs);
        }
        ASSERT_EQ(playerProperty(QStringLiteral("PlaybackStatus")).toString(),
                  QLatin1String("Playing"));
    }
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), GetParam().signal), 0);
    ASSERT_TRUE(program_.waitForFinished(kWaitMs)) << log_.toStdString();
    const qint64 tookMs = sinceSignal.elapsed();
    log_ += QString::fromUtf8(program_.readAllStandardError());
    EXPECT_LE(tookMs, kEndWithinMs) << log_.toStdString();
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << log_.toStdString();
    EXPECT_EQ(program_.exitCode(), 0) << log_.toStdString();
    EXPECT_TRUE(savedList().contains(path("long.wav"))) << log_.toStdString();
    EXPECT_TRUE(QFile::exists(home_.supportFolder() + QStringLiteral("/windowposition")));
    const QSettings settings(home_.path() + QStringLiteral("/.config/Rehearza/Rehearza.conf"),
                             QSettings::IniFormat);
    EXPECT_TRUE(settings.contains(QStringLiteral("ToolbarOpen")));
    std::printf("signal %d ended the player in %lld ms\n", GetParam().signal,
                static_cast<long long>(tookMs));
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal,
                         testing::Values(QuitCase{SIGTERM, true}, QuitCase{SIGINT, true},
                                         QuitCase{SIGHUP, true}, QuitCase{SIGTERM, false}),
                         [](const testing::TestParamInfo<QuitCase>& param) {
                             const char* name = param.param.signal == SIGTERM  ? "Term"
                                                : param.param.signal == SIGINT ? "Int"
                                                                               : "Hup";
                             return std::string(name) +
                                    (param.param.playFirst ? "WhilePlaying" : "BeforeAnySound");
                         });

class QuitSignalBurst : public rz::test::RunningProgram {};

TEST_F(QuitSignalBurst, ManySignalsAreOneQuit) {
    // Long, so that the player is busy loading it while the signals come.
    rz::test::ffmpeg(
        {"-f", "lavfi", "-i", "sine=f=440:r=8000:d=3600", "-b:a", "8k", media_.file("long.mp3")});
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.wav")});
    ASSERT_TRUE(onBus(rz::test::kBusName)) << log_.toStdString();
    ASSERT_TRUE(logged(QStringLiteral("loadFile: 3"))) << log_.toStdString();
    QDBusConnection::sessionBus().asyncCall(
        QDBusMessage::createMethodCall(
            rz::test::kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("OpenUri"))
        << QUrl::fromLocalFile(path("long.mp3")).toString());
    QThread::msleep(20);  // the call on its way: the signals come before, during or after
    // As a desktop's logout and a service manager may send them: one after another, each
    // delivered on its own (signals sent at once merge into one), while the player is busy.
    constexpr int kBurst = 50;
    int sent = 0;
    while (sent < kBurst && ::kill(static_cast<pid_t>(program_.processId()), SIGHUP) == 0) {
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("%d SIGHUPs sent before the player ended\n", sent);
    ASSERT_TRUE(program_.waitForFinished(kWaitMs)) << log_.toStdString();
    log_ += QString::fromUtf8(program_.readAllStandardError());
    EXPECT_EQ(log_.count(QStringLiteral("Quitting on SIGHUP.")), 1) << log_.toStdString();
    EXPECT_TRUE(savedList().contains(path("a.wav"))) << log_.toStdString();
}

}  // namespace
