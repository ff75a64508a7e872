// The program itself, started as a file manager's "Open With" starts it: the files named after
// Qt's own options are opened as the open panel opens them, and the player runs with or
// without a session bus.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

constexpr int kWaitMs = 30000;  // any one wait; the program starts slowly under sanitizers
constexpr int kPollMs = 50;
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.rehearza");

class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        folder_ = QString::fromStdString(media_.path());
        rz::test::makeTone(media_.file("a.wav"), 440, 1.0, 8000, 1);
        // One of the free formats among them: an Ogg Vorbis file.
        rz::test::makeTone(media_.file("b.ogg"), 660, 1.0, 8000, 1, 0.5, {"-c:a", "libvorbis"});
        rz::test::ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "0.5",
                          media_.file("notes.txt.wav")});
        QFile(folder_ + QStringLiteral("/notes.txt.wav"))
            .rename(folder_ + QStringLiteral("/notes.txt"));
    }

    // The program with `args`, in the media folder, with no platform but what the arguments
    // give it.
    void start(const QStringList& args, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        for (const QString& key : extra.keys()) {
            environment.insert(key, extra.value(key));
        }
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(folder_);
        program_.start(QStringLiteral(REHEARZA_BINARY_DIR "/src/app/rehearza"), args);
        ASSERT_TRUE(program_.waitForStarted(kWaitMs));
    }
    // Standard error so far, with `text` in it by the deadline.
    bool logged(const QString& text) {
        QElapsedTimer clock;
        clock.start();
        while (!log_.contains(text)) {
            if (clock.elapsed() > kWaitMs || program_.state() == QProcess::NotRunning) {
                log_ += QString::fromUtf8(program_.readAllStandardError());
                return log_.contains(text);
            }
            program_.waitForReadyRead(kPollMs);
            log_ += QString::fromUtf8(program_.readAllStandardError());
        }
        return true;
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(kWaitMs);
        }
    }
    QString path(const char* name) const { return folder_ + u'/' + QLatin1String(name); }

    rz::test::TempHome home_;
    rz::test::TempDir media_;
    QString folder_;
    QProcess program_;
    QString log_;
};

TEST_F(CommandLine, FilesAreOpenedAsTheOpenPanelOpensThem) {
    // Relative names, as a shell passes them; Qt takes "-platform offscreen" for itself.
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.wav"),
           QStringLiteral("missing.wav"), QStringLiteral("notes.txt"), QStringLiteral("b.ogg")});
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!bus->isServiceRegistered(kBusName) && clock.elapsed() < kWaitMs) {
        QThread::msleep(kPollMs);
    }
    ASSERT_TRUE(bus->isServiceRegistered(kBusName)) << log_.toStdString();

    const auto property = [](const char* name) {
        const QDBusMessage get =
            QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
            << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(name);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kWaitMs);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : qdbus_cast<QDBusVariant>(reply.arguments().first()).variant();
    };
    // The last one named stays loaded.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(property("Metadata"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(),
              QUrl::fromLocalFile(path("b.ogg")).toString(QUrl::FullyEncoded));

    // With no row chosen before, its row is chosen now, so a play plays it.
    EXPECT_TRUE(property("CanPlay").toBool());
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                       QStringLiteral("Play")),
        QDBus::Block, kWaitMs);
    EXPECT_EQ(property("PlaybackStatus").toString(), QStringLiteral("Playing"));

    // Quitting saves the list: b above a, and nothing of the two that could not be opened.
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2"),
                                       QStringLiteral("Quit")),
        QDBus::Block, kWaitMs);
    ASSERT_TRUE(program_.waitForFinished(kWaitMs));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    log_ += QString::fromUtf8(program_.readAllStandardError());
    EXPECT_TRUE(log_.contains(QStringLiteral("openFiles: ") + path("missing.wav") +
                              QStringLiteral(" does not exist.")))
        << log_.toStdString();
    EXPECT_TRUE(log_.contains(QStringLiteral("openFiles: ") + path("notes.txt") +
                              QStringLiteral(" is not a type that Rehearza opens.")))
        << log_.toStdString();
    EXPECT_FALSE(log_.contains(QLatin1String("offscreen"))) << log_.toStdString();
    EXPECT_EQ(log_.count(QLatin1String("loadFile: 3")), 2) << log_.toStdString();

    QFile list(home_.supportFolder() + QStringLiteral("/Rehearza.xml"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(list.readAll());
    const qsizetype b = saved.indexOf(path("b.ogg"));
    const qsizetype a = saved.indexOf(path("a.wav"));
    ASSERT_GE(b, 0);
    ASSERT_GE(a, 0);
    EXPECT_LT(b, a);
    EXPECT_FALSE(saved.contains(QLatin1String("missing.wav")));
    EXPECT_FALSE(saved.contains(QLatin1String("notes.txt")));
}

TEST_F(CommandLine, WithoutASessionBusThePlayerRunsAndSaysSoOnce) {
    QProcessEnvironment noBus;
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + folder_ + QStringLiteral("/no-bus"));
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.wav")},
          noBus);
    ASSERT_TRUE(logged(QStringLiteral("loadFile: 3"))) << log_.toStdString();
    EXPECT_EQ(log_.count(QLatin1String("No D-Bus session bus")), 1) << log_.toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
