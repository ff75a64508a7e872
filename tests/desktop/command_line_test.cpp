// The program itself, started as a file manager's "Open With" starts it: the files named after
// Qt's own options are opened as the open panel opens them, and the player runs with or
// without a session bus.

#include <cctype>
#include <string>

#include <QFileInfo>

#include "desktop/running_program.h"

namespace {

using rz::test::kBusName;
using rz::test::kPollMs;
using rz::test::kWaitMs;

// One of the free formats among the files named: an Ogg Vorbis file.
class CommandLine : public rz::test::RunningProgram {
protected:
    void SetUp() override {
        RunningProgram::SetUp();
        // The codec is named so that the file holds Vorbis whatever ffmpeg would pick for the
        // suffix; one second of mono at 8000 Hz keeps it small.
        rz::test::makeTone(media_.file("b.ogg"), 660, 1.0, 8000, 1, 0.5, {"-c:a", "libvorbis"});
    }
};

TEST_F(CommandLine, FilesAreOpenedAsTheOpenPanelOpensThem) {
    // Relative names, as a shell passes them; Qt takes "-platform offscreen" for itself.
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.wav"),
           QStringLiteral("missing.wav"), QStringLiteral("notes.txt"), QStringLiteral("b.ogg")});
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // Qt gives no interface when this process has no session bus connection, so it is checked
    // before the loop uses it.
    ASSERT_NE(bus, nullptr);
    QElapsedTimer clock;
    clock.start();
    // The player takes its bus name some time after its process starts, and a call made earlier
    // would find nobody. The loop also ends on the deadline, so the name is checked again after
    // it.
    while (!bus->isServiceRegistered(kBusName) && clock.elapsed() < kWaitMs) {
        QThread::msleep(kPollMs);
    }
    ASSERT_TRUE(bus->isServiceRegistered(kBusName)) << log_.toStdString();

    // Reads one player property. The Get reply carries the value wrapped in a D-Bus variant, hence
    // the cast and then variant(). A failed call is reported and gives an invalid QVariant, since
    // an ASSERT cannot be used in a lambda that returns a value.
    const auto property = [](const char* name) {
        const QDBusMessage get =
            QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
            << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(name);
        // Blocking is possible here because the player is another process and does not need this
        // thread's event loop to answer.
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
    // The call returns only with the reply or the timeout, so the status below is not asked for
    // while Play is still under way. The reply itself is not looked at; the status shows whether
    // it worked.
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                       QStringLiteral("Play")),
        QDBus::Block, kWaitMs);
    EXPECT_EQ(property("PlaybackStatus").toString(), QStringLiteral("Playing"));

    // Quitting saves the list: a above b, as they were named, and nothing of the two that
    // could not be opened.
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2"),
                                       QStringLiteral("Quit")),
        QDBus::Block, kWaitMs);
    // The log and the saved list are read only after the process has ended, when neither can grow
    // any more.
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
    // Had Qt left its own option's value among the arguments, it would have been taken for a file
    // name and reported as missing.
    EXPECT_FALSE(log_.contains(QLatin1String("offscreen"))) << log_.toStdString();
    // Two of the four names load, a.wav and b.ogg; the refused ones must not get as far as this
    // line.
    EXPECT_EQ(log_.count(QLatin1String("loadFile: 3")), 2) << log_.toStdString();

    QFile list(home_.supportFolder() + QStringLiteral("/Rehearza.xml"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(list.readAll());
    const qsizetype b = saved.indexOf(path("b.ogg"));
    const qsizetype a = saved.indexOf(path("a.wav"));
    // indexOf gives -1 for a path that is absent, and -1 for a.wav would pass the order check
    // below, so both must be found first.
    ASSERT_GE(b, 0);
    ASSERT_GE(a, 0);
    // The list is saved from the top down, so the upper row is the earlier text.
    EXPECT_LT(a, b);
    EXPECT_FALSE(saved.contains(QLatin1String("missing.wav")));
    EXPECT_FALSE(saved.contains(QLatin1String("notes.txt")));
}

TEST_F(CommandLine, WithoutASessionBusThePlayerRunsAndSaysSoOnce) {
    QProcessEnvironment noBus;
    // The address names a socket that nothing here creates, so connecting fails. With the variable
    // merely unset, the D-Bus library could look for a bus by other means.
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + folder_ + QStringLiteral("/no-bus"));
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.wav")},
          noBus);
    ASSERT_TRUE(logged(QStringLiteral("loadFile: 3"))) << log_.toStdString();
    // Counted after the file has loaded, so a message repeated during the start or the load would
    // show up as a second one.
    EXPECT_EQ(log_.count(QLatin1String("No D-Bus session bus")), 1) << log_.toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// One row of the table below. The language defaults to English so that the expected texts do not
// depend on the locale of whoever runs the tests.
struct AnsweredOption {
    const char* program;  // under the build folder
    const char* option;
    const char* printed;          // the start of what it prints
    const char* language = "en";  // LANGUAGE
    const char* contained = "";   // and a text of ours further on
};

class AnsweredWithoutADisplay : public testing::TestWithParam<AnsweredOption> {};

TEST_P(AnsweredWithoutADisplay, PrintsAndEndsWithStatus0) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display named and no platform chosen, the option has to be answered before the
    // program needs a window system.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(GetParam().language));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(REHEARZA_BINARY_DIR "/") + QLatin1String(GetParam().program),
                  {QLatin1String(GetParam().option)});
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    // Only standard output is compared, so an answer printed to standard error would fail the
    // check.
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(printed.startsWith(QLatin1String(GetParam().printed))) << printed.toStdString();
    // Decoded as UTF-8, unlike the other texts of the row, because the German one has a letter
    // outside ASCII.
    EXPECT_TRUE(printed.contains(QString::fromUtf8(GetParam().contained))) << printed.toStdString();
    // The rows give only the name in front of the version; the number comes from the build, so a
    // new version needs no change in the table.
    if (QLatin1String(GetParam().option) == QLatin1String("--version")) {
        EXPECT_TRUE(printed.contains(QLatin1String(REHEARZA_VERSION))) << printed.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProgramAndTools, AnsweredWithoutADisplay,
    testing::Values(AnsweredOption{"src/app/rehearza", "--help", "Usage: "},
                    // The help speaks the user's language, as the window does.
                    AnsweredOption{"src/app/rehearza", "--help", "Aufruf: ", "de",
                                   "Audio- oder Videodateien f\u00fcr die Wiedergabeliste"},
                    AnsweredOption{"src/app/rehearza", "-h", "Usage: "},
                    AnsweredOption{"src/app/rehearza", "--version", "Rehearza "},
                    AnsweredOption{"tools/rehearza-play", "--help", "usage: rehearza-play"},
                    AnsweredOption{"tools/rehearza-play", "--version", "rehearza-play "},
                    AnsweredOption{"tools/rehearza-record", "--help", "usage: rehearza-record"},
                    AnsweredOption{"tools/rehearza-record", "--version", "rehearza-record "},
                    AnsweredOption{"tools/rehearza-render", "--help", "usage: rehearza-render"},
                    AnsweredOption{"tools/rehearza-render", "--version", "rehearza-render "}),
    [](const testing::TestParamInfo<AnsweredOption>& param) {
        // GoogleTest wants unique names of letters, digits and underscores. The language is part
        // of the name because the player's --help is tested twice: the German row gives
        // rehearza_--help_de, which the loop turns into rehearza___help_de.
        std::string name = QFileInfo(QLatin1String(param.param.program)).fileName().toStdString() +
                           "_" + param.param.option + "_" + param.param.language;
        for (char& c : name) {
            // isalnum is undefined for negative values, which a plain char may hold, hence the
            // cast.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST_F(CommandLine, AnUnknownOptionIsRefusedWithoutAWindow) {
    start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--louder"),
           QStringLiteral("a.wav")});
    // Nothing asks the player to quit here: it has to end by itself.
    ASSERT_TRUE(program_.waitForFinished(kWaitMs));
    EXPECT_EQ(program_.exitCode(), 2);
    log_ += QString::fromUtf8(program_.readAllStandardError());
    EXPECT_TRUE(log_.contains(QLatin1String("rehearza: Unknown option 'louder'.")))
        << log_.toStdString();
    // The valid file named after the bad option must not be loaded either: the whole command line
    // is refused, and no play list is saved.
    EXPECT_FALSE(log_.contains(QLatin1String("loadFile:"))) << log_.toStdString();
    EXPECT_TRUE(savedList().isEmpty());
}

}  // namespace
