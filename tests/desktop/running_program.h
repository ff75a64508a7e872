#pragma once

// The program itself, started in a test as a desktop starts it: in a folder of fixture media,
// with a home of its own, and with no platform but what the arguments give it. Its standard
// error is gathered as it runs; it is killed at the end of the test if still running.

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

namespace rz::test {

// Any one wait; the program starts slowly under sanitizers and load.
inline constexpr int kWaitMs = 120000;
inline constexpr int kPollMs = 50;
inline const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.rehearza");

class RunningProgram : public testing::Test {
protected:
    void SetUp() override {
        folder_ = QString::fromStdString(media_.path());
        rz::test::makeTone(media_.file("a.wav"), 440, 1.0, 8000, 1);
        rz::test::makeTone(media_.file("b.wav"), 660, 1.0, 8000, 1);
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
        // Every folder the program keeps files in follows the home made for the test.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.path() + QStringLiteral("/.config"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("XDG_CACHE_HOME"));
        environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        // The texts the tests read are English whatever the tester's language.
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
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
    // Waits until `name` is on the session bus.
    bool onBus(const QString& name) {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        QElapsedTimer clock;
        clock.start();
        while (bus != nullptr && !bus->isServiceRegistered(name) && clock.elapsed() < kWaitMs) {
            QThread::msleep(kPollMs);
        }
        return bus != nullptr && bus->isServiceRegistered(name);
    }
    // A property of the running player's MPRIS player interface. The calls wait in an event
    // loop, which goes on reading the player's standard error: a player that logs much while
    // it answers would otherwise fill the pipe and stop.
    QVariant playerProperty(const QString& property, const QString& busName = kBusName) {
        const QDBusMessage get =
            QDBusMessage::createMethodCall(busName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
            << QStringLiteral("org.mpris.MediaPlayer2.Player") << property;
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(get, QDBus::BlockWithGui, kWaitMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return {};
        }
        return qdbus_cast<QDBusVariant>(reply.arguments().first()).variant();
    }
    // Calls an MPRIS method with no arguments.
    QDBusMessage callPlayer(const QString& interface, const QString& method) {
        return QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           interface, method),
            QDBus::BlockWithGui, kWaitMs);
    }
    // The saved play list's text, empty when there is none.
    QString savedList() const {
        QFile list(home_.supportFolder() + QStringLiteral("/Rehearza.xml"));
        return list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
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

}  // namespace rz::test
