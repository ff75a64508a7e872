// The hand-over: a second start of the program with a file, as a file manager's "Open With"
// makes it while the player runs, until the running player has that file loaded (its MPRIS
// metadata names it), and until the second start has ended. Both programs are real windows on
// a desktop of the bench's own (Xvfb, PulseAudio) and a session bus of its own.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QUrl>
#include <QVariantMap>

#include "bench_fixtures.h"
#include "child_process.h"
#include "own_desktop.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kHandOvers = 7;
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.rehearza");

// The file the running player's MPRIS metadata names, empty when it does not answer.
std::string loadedUrl() {
    const QDBusMessage get =
        QDBusMessage::createMethodCall(kPlayer, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"))
        << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const QVariant metadata = qdbus_cast<QDBusVariant>(reply.arguments().first()).variant();
    return qdbus_cast<QVariantMap>(metadata)
        .value(QStringLiteral("xesam:url"))
        .toString()
        .toStdString();
}

std::string urlOf(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

// Waits, polling every 2 ms, until the running player has `path` loaded.
bool waitLoaded(const std::string& path, std::chrono::seconds timeout) {
    const std::string url = urlOf(path);
    const auto deadline = Clock::now() + timeout;
    while (loadedUrl() != url) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // On a session bus of its own, never the user's: the hand-over goes over it.
    if (std::getenv("REHEARZA_BENCH_OWN_BUS") == nullptr) {
        ::setenv("REHEARZA_BENCH_OWN_BUS", "1", 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        char tool[] = "dbus-run-session";
        char separator[] = "--";
        char* again[] = {tool, separator, argv[0], nullptr};
        ::execvp(tool, again);
        std::printf("hand-over\tno dbus-run-session\t-\t-\n");
        return 1;
    }
    const std::vector<std::string> files = {rz::bench::fixture("real-music-10s-a.wav"),
                                            rz::bench::fixture("real-music-10s-b.wav"),
                                            rz::bench::fixture("real-music-10s-c.wav")};
    for (const std::string& file : files) {
        if (!rz::bench::makeMusic(file.substr(file.rfind('/') + 1), 10)) {
            return 1;
        }
    }
    const rz::bench::OwnDesktop desktop(53);
    if (!desktop.ready()) {
        return 1;
    }
    const rz::test::TempHome home;  // the players' settings and lists, not the user's
    QCoreApplication application(argc, argv);
    std::map<std::string, std::string> env = desktop.env();
    env["XDG_CONFIG_HOME"] = home.path().toStdString() + "/.config";
    env["LANGUAGE"] = "en";
    const rz::bench::ChildOptions options{env, 60s};

    const auto firstStart = Clock::now();
    const pid_t first = rz::bench::spawnChild({REHEARZA_PATH, files[0]}, options);
    const bool firstUp = waitLoaded(files[0], 60s);
    const double firstMs = msSince(firstStart);
    std::vector<double> handedOver, secondEnded;
    for (int i = 0; firstUp && i < kHandOvers; ++i) {
        const std::string& file = files[1 + i % 2];
        const auto start = Clock::now();
        const pid_t second = rz::bench::spawnChild({REHEARZA_PATH, file}, options);
        if (waitLoaded(file, 30s)) {
            handedOver.push_back(msSince(start));
        }
        if (rz::bench::waitChild(second, start, options).ran) {
            secondEnded.push_back(msSince(start));
        }
    }
    if (first > 0) {
        ::kill(first, SIGTERM);
        ::waitpid(first, nullptr, 0);
    }
    const auto cell = [](const std::vector<double>& times) {
        if (times.size() < size_t(kHandOvers)) {
            return std::to_string(kHandOvers - times.size()) + " of " + std::to_string(kHandOvers) +
                   " failed";
        }
        char text[96];
        std::snprintf(text, sizeof text, "%.0f ms (longest %.0f, of %d)", median(times),
                      *std::max_element(times.begin(), times.end()), kHandOvers);
        return std::string(text);
    };
    std::printf(
        "first start with a file to the window having it loaded (X, PulseAudio)\t%s\t-\t-\n",
        firstUp ? (std::to_string(int(firstMs)) + " ms").c_str() : "failed");
    std::printf(
        "hand-over: a second start with a file to the running window having it loaded (median)"
        "\t%s\t-\t<= 1000 ms\n",
        cell(handedOver).c_str());
    std::printf("hand-over: the second start, from its start to its end (median)\t%s\t-\t-\n",
                cell(secondEnded).c_str());
    return handedOver.size() == size_t(kHandOvers) ? 0 : 1;
}
