// One player per session: a second start hands its files to the running player and ends; one
// that cannot (no session bus) runs on its own, never writes the first one's files, and gives
// way on MPRIS, saying who holds the name.

#include <csignal>

#include <signal.h>

#include <QCoreApplication>

#include "desktop/running_program.h"

namespace {

using rz::test::kBusName;
using rz::test::kWaitMs;

const QString kPlayerName = QStringLiteral("org.rehearza.Rehearza");

class OneInstance : public rz::test::RunningProgram {
protected:
    // A second start of the program, beside the first, in the same home and folder.
    void startSecond(const QStringList& args, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment environment = program_.processEnvironment();
        for (const QString& key : extra.keys()) {
            environment.insert(key, extra.value(key));
        }
        second_.setProcessEnvironment(environment);
        second_.setWorkingDirectory(folder_);
        second_.start(QStringLiteral(REHEARZA_BINARY_DIR "/src/app/rehearza"), args);
        ASSERT_TRUE(second_.waitForStarted(kWaitMs));
    }
    void TearDown() override {
        if (second_.state() != QProcess::NotRunning) {
            second_.kill();
            second_.waitForFinished(kWaitMs);
        }
        RunningProgram::TearDown();
    }
    QString metadataUrl() {
        return qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")))
            .value(QStringLiteral("xesam:url"))
            .toString();
    }
    void quitFirst() {
        callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
        ASSERT_TRUE(program_.waitForFinished(kWaitMs));
        EXPECT_EQ(program_.exitCode(), 0);
    }

    QProcess second_;
};

TEST_F(OneInstance, ASecondStartHandsItsFilesToTheRunningPlayer) {
    const QStringList offscreen{QStringLiteral("-platform"), QStringLiteral("offscreen")};
    start(offscreen + QStringList{QStringLiteral("a.wav")});
    ASSERT_TRUE(onBus(kPlayerName)) << log_.toStdString();
    ASSERT_TRUE(onBus(kBusName)) << log_.toStdString();

    startSecond(offscreen + QStringList{QStringLiteral("b.wav"), QStringLiteral("missing.wav")});
    ASSERT_TRUE(second_.waitForFinished(kWaitMs))
        << second_.readAllStandardError().toStdString() << log_.toStdString();
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second_.exitCode(), 0) << second_.readAllStandardError().toStdString();

    // Added as the open panel adds them: the relative name found in the second's folder, the
    // missing one logged by the player that was handed it.
    ASSERT_TRUE(logged(QStringLiteral("openFiles: ") + path("missing.wav"))) << log_.toStdString();
    EXPECT_EQ(metadataUrl(), QUrl::fromLocalFile(path("b.wav")).toString(QUrl::FullyEncoded));
    quitFirst();
    const QString saved = savedList();
    EXPECT_TRUE(saved.contains(path("a.wav")));
    EXPECT_TRUE(saved.contains(path("b.wav")));
}

TEST_F(OneInstance, WithoutABusASecondPlayerRunsAloneAndSavesNothing) {
    const QStringList offscreen{QStringLiteral("-platform"), QStringLiteral("offscreen")};
    start(offscreen + QStringList{QStringLiteral("a.wav")});
    ASSERT_TRUE(onBus(kBusName)) << log_.toStdString();
    QProcessEnvironment noBus;
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + folder_ + QStringLiteral("/no-bus"));
    startSecond(offscreen + QStringList{QStringLiteral("b.wav")}, noBus);

    QString secondLog;
    QElapsedTimer clock;
    clock.start();
    while (!secondLog.contains(QLatin1String("loadFile: 3")) && clock.elapsed() < kWaitMs &&
           second_.state() == QProcess::Running) {
        second_.waitForReadyRead(rz::test::kPollMs);
        secondLog += QString::fromUtf8(second_.readAllStandardError());
    }
    EXPECT_TRUE(secondLog.contains(
        QStringLiteral("Another Rehearza (pid %1) keeps the play list").arg(program_.processId())))
        << secondLog.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(second_.processId()), SIGTERM), 0);
    ASSERT_TRUE(second_.waitForFinished(kWaitMs));
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_FALSE(savedList().contains(path("b.wav")));

    quitFirst();
    const QString saved = savedList();
    EXPECT_TRUE(saved.contains(path("a.wav")));
    EXPECT_FALSE(saved.contains(path("b.wav")));
}

TEST_F(OneInstance, AHeldMprisNameIsReportedAndAnotherTaken) {
    // This test's own connection holds the name, as a stray player might.
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(kBusName));
    start({QStringLiteral("-platform"), QStringLiteral("offscreen")});
    const QString own = kBusName + QStringLiteral(".instance%1").arg(program_.processId());
    EXPECT_TRUE(onBus(own)) << log_.toStdString();
    EXPECT_TRUE(logged(QStringLiteral("%1 is taken by %2 (pid %3, ")
                           .arg(kBusName, bus.baseService())
                           .arg(QCoreApplication::applicationPid())))
        << log_.toStdString();
    bus.unregisterService(kBusName);
}

}  // namespace
