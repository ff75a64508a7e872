// One player per session: a second start hands its files to the running player and ends; one
// that cannot (no session bus) runs on its own, never writes the first one's files, and gives
// way on MPRIS, saying who holds the name.

#include <climits>
#include <csignal>

#include <signal.h>

#include <QCoreApplication>
#include <QDBusReply>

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

    // Waits until the player has loaded `file` (the last one it was handed).
    bool loaded(const QString& file) {
        const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
        QElapsedTimer clock;
        clock.start();
        while (metadataUrl() != url && clock.elapsed() < kWaitMs &&
               program_.state() == QProcess::Running) {
            program_.waitForReadyRead(rz::test::kPollMs);
            log_ += QString::fromUtf8(program_.readAllStandardError());
        }
        return metadataUrl() == url;
    }
    QDBusMessage callOpen(const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kPlayerName, QStringLiteral("/org/rehearza/Rehearza"), kPlayerName, method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, kWaitMs);
    }
    void startFirst() {
        start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.wav")});
        ASSERT_TRUE(onBus(kPlayerName)) << log_.toStdString();
        ASSERT_TRUE(onBus(kBusName)) << log_.toStdString();
        ASSERT_TRUE(loaded(path("a.wav"))) << log_.toStdString();
    }

    QProcess second_;
};

TEST_F(OneInstance, ThousandsOfFilesAreTakenOnceAndTheWindowAnswersMeanwhile) {
    startFirst();
    constexpr int kHanded = 5000;
    QStringList files;
    for (int i = 0; i < kHanded - 1; ++i) {
        files.append(QStringLiteral("missing-%1.wav").arg(i));
    }
    files.append(QStringLiteral("b.wav"));
    // Stopped, the player cannot answer before the second start gives up waiting: that start
    // must still leave the files to it, not open a window of its own and load them again.
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGSTOP), 0);
    startSecond(QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + files);
    const bool secondEnded = second_.waitForFinished(kWaitMs);
    ::kill(static_cast<pid_t>(program_.processId()), SIGCONT);
    ASSERT_TRUE(secondEnded);
    const QString secondLog = QString::fromUtf8(second_.readAllStandardError());
    EXPECT_EQ(second_.exitCode(), 0) << secondLog.toStdString();
    EXPECT_TRUE(secondLog.contains(QStringLiteral("has not answered yet")))
        << secondLog.toStdString();
    EXPECT_FALSE(secondLog.contains(QStringLiteral("loadFile"))) << secondLog.toStdString();

    // While it takes them, the player goes on answering.
    ASSERT_TRUE(logged(QStringLiteral("openFiles: ") + path("missing-0.wav")))
        << log_.toStdString();
    EXPECT_TRUE(playerProperty(QStringLiteral("PlaybackStatus")).isValid());
    ASSERT_TRUE(loaded(path("b.wav"))) << log_.toStdString();
    EXPECT_TRUE(logged(QStringLiteral("openFiles: %1 does not exist.")
                           .arg(path(qPrintable(files.at(kHanded - 2))))));
    EXPECT_EQ(log_.count(QStringLiteral("openFiles: ") + path("missing-17.wav")), 1);
    quitFirst();
}

TEST_F(OneInstance, HandedNamesAreFoundWhereTheCallerIsAndRefusedWhenTooLong) {
    startFirst();
    // The caller works in another folder than the player: its relative names are found there.
    rz::test::TempDir elsewhere;
    const QString other = QString::fromStdString(elsewhere.path());
    rz::test::makeTone(elsewhere.file("c.wav"), 550, 1.0, 8000, 1);
    // A real U+FFFD is a valid character of a name, not a sign of bytes lost.
    rz::test::makeTone(elsewhere.file("d\xef\xbf\xbd.wav"), 550, 1.0, 8000, 1);
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(other));
    const QString tooLong = QString(PATH_MAX, u'x') + QStringLiteral(".wav");
    const struct {
        const char* what;
        QString method;
        QVariantList arguments;
        QString loadedFile;  // or empty, when nothing loads
        QString logLine;     // or empty
    } calls[] = {
        {"the caller's folder, sent",
         QStringLiteral("OpenInFolder"),
         {QStringList{QStringLiteral("c.wav")}, other},
         other + QStringLiteral("/c.wav"),
         {}},
        {"the caller's folder, as the system tells it",
         QStringLiteral("Open"),
         {QStringList{QStringLiteral("d\uFFFD.wav")}},
         other + QStringLiteral("/d\uFFFD.wav"),
         {}},
        {"a missing name with U+FFFD in it",
         QStringLiteral("OpenInFolder"),
         {QStringList{QStringLiteral("gone\uFFFD.wav")}, other},
         {},
         QStringLiteral("openFiles: %1/gone\uFFFD.wav does not exist.").arg(other)},
        {"a name past PATH_MAX",
         QStringLiteral("Open"),
         {QStringList{tooLong}},
         {},
         QStringLiteral("has a name longer than the system allows.")},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        const QDBusMessage reply = callOpen(call.method, call.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (!call.loadedFile.isEmpty()) {
            EXPECT_TRUE(loaded(call.loadedFile)) << log_.toStdString();
        }
        if (!call.logLine.isEmpty()) {
            EXPECT_TRUE(logged(call.logLine)) << log_.toStdString();
        }
    }
    QDir::setCurrent(saved);
    EXPECT_FALSE(log_.contains(QStringLiteral("not valid UTF-8"))) << log_.toStdString();
    quitFirst();
}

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
