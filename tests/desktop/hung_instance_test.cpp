// A running player that has hung (stopped here with SIGSTOP, as a debugger or a frozen desktop
// leaves it) must not take a second start down with it: the second start gives up on it after
// its wait, says so, and plays its files in a player of its own.

#include <signal.h>

#include "desktop/running_program.h"

namespace {

using rz::test::kBusName;
using rz::test::kWaitMs;

class HungInstance : public rz::test::RunningProgram {
protected:
    void TearDown() override {
        if (stopped_) {
            ::kill(static_cast<pid_t>(program_.processId()), SIGCONT);
        }
        if (second_.state() != QProcess::NotRunning) {
            second_.kill();
            second_.waitForFinished(kWaitMs);
        }
        RunningProgram::TearDown();
    }
    // The second start's standard error until `text` is in it, or it ends, or the wait does.
    bool secondLogged(const QString& text) {
        QElapsedTimer clock;
        clock.start();
        while (!secondLog_.contains(text) && clock.elapsed() < kWaitMs &&
               second_.state() == QProcess::Running) {
            second_.waitForReadyRead(rz::test::kPollMs);
            secondLog_ += QString::fromUtf8(second_.readAllStandardError());
        }
        secondLog_ += QString::fromUtf8(second_.readAllStandardError());
        return secondLog_.contains(text);
    }

    QProcess second_;
    QString secondLog_;
    bool stopped_ = false;
};

TEST_F(HungInstance, ASecondStartGivesUpOnAHungPlayerAndPlaysItsFilesItself) {
    const QStringList offscreen{QStringLiteral("-platform"), QStringLiteral("offscreen")};
    start(offscreen + QStringList{QStringLiteral("a.wav")});
    ASSERT_TRUE(onBus(QStringLiteral("org.rehearza.Rehearza"))) << log_.toStdString();
    ASSERT_TRUE(onBus(kBusName)) << log_.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGSTOP), 0);
    stopped_ = true;

    second_.setProcessEnvironment(program_.processEnvironment());
    second_.setWorkingDirectory(folder_);
    second_.start(QStringLiteral(REHEARZA_BINARY_DIR "/src/app/rehearza"),
                  offscreen + QStringList{QStringLiteral("b.wav")});
    ASSERT_TRUE(second_.waitForStarted(kWaitMs));

    // It says why it runs on its own, and does: its own player, on the MPRIS name left to it,
    // has its own file loaded, while the hung one still holds the first name.
    EXPECT_TRUE(secondLogged(QStringLiteral("did not take the files"))) << secondLog_.toStdString();
    ASSERT_EQ(second_.state(), QProcess::Running) << secondLog_.toStdString();
    const QString own = kBusName + QStringLiteral(".instance%1").arg(second_.processId());
    ASSERT_TRUE(onBus(own)) << secondLog_.toStdString();
    QString url;
    QElapsedTimer clock;
    clock.start();
    while (url.isEmpty() && clock.elapsed() < kWaitMs) {
        url = qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata"), own))
                  .value(QStringLiteral("xesam:url"))
                  .toString();
        QThread::msleep(rz::test::kPollMs);
    }
    EXPECT_EQ(url, QUrl::fromLocalFile(path("b.wav")).toString(QUrl::FullyEncoded));

    // The hung player, let go, is still whole and quits as asked.
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGCONT), 0);
    stopped_ = false;
    const QDBusMessage quit =
        callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << quit.errorMessage().toStdString();
    ASSERT_TRUE(program_.waitForFinished(kWaitMs));
    EXPECT_EQ(program_.exitCode(), 0);
}

}  // namespace
