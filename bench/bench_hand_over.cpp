// The hand-over of many files from a second start to the running window: how soon the second
// start ends, how long the window is held at most while it takes the files, and how long the
// taking lasts. 5,000 names, as a file manager's "Open With" on a large selection sends them:
// most missing (each one a line of the notice), some real one-second tracks.
//
// The window is built in this process as the program builds it, on its own session bus; the
// second start is the real program, run as a child.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "app/main_interface.h"
#include "bench_fixtures.h"
#include "controller/controller.h"
#include "desktop/one_instance.h"
#include "support/temp_home.h"

namespace {

constexpr int kNames = 5000;
constexpr int kRealTracks = 50;

}  // namespace

int main(int argc, char** argv) {
    // The window owns the player's name on the bus: a private bus, never the user's.
    if (std::getenv("REHEARZA_BENCH_OWN_BUS") == nullptr) {
        ::setenv("REHEARZA_BENCH_OWN_BUS", "1", 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        char tool[] = "dbus-run-session";
        char separator[] = "--";
        char* again[] = {tool, separator, argv[0], nullptr};
        ::execvp(tool, again);  // returns only when there is no such tool: no bus, then
    }
    if (!rz::bench::makeOnce("second.wav", {"-f", "lavfi", "-i", "sine=f=440:d=1", "-ac", "2"})) {
        return 1;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const rz::test::TempHome home;
    QApplication application(argc, argv);
    rz::MainInterface interface;
    RZController& controller = interface.controller();
    rz::OneInstance oneInstance;
    if (oneInstance.start({}) != rz::OneInstance::Start::First) {
        std::fprintf(stderr, "bench_hand_over: the player's name on the bus is taken\n");
        return 1;
    }
    RZController::OpeningBatch batch;
    bool taken = false;
    // The longest that opening one file took: a real track's load, which the window spends
    // however the track comes (the open panel too), and which no slicing can split.
    qint64 longestOpenMs = 0;
    oneInstance.setOpener([&](const QStringList& slice, bool last) {
        QElapsedTimer opening;
        opening.start();
        controller.openFilesInBatch(batch, slice, last);
        longestOpenMs = std::max(longestOpenMs, opening.elapsed());
        taken = last;
    });

    const std::filesystem::path folder = home.path().toStdString() + "/music";
    std::filesystem::create_directories(folder);
    QStringList names;
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "track-" + std::to_string(i) + ".wav";
        if (i % (kNames / kRealTracks) == 0) {
            std::filesystem::copy_file(rz::bench::fixture("second.wav"), folder / name);
        }
        names.append(QString::fromStdString((folder / name).string()));
    }

    // The window's event loop ticks every millisecond; the longest gap is how long it was held.
    QElapsedTimer sinceTick;
    qint64 longestHeldMs = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestHeldMs = std::max(longestHeldMs, sinceTick.restart()); });

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    double secondEndedS = -1;
    QObject::connect(&second, &QProcess::finished,
                     [&] { secondEndedS = static_cast<double>(clock.elapsed()) / 1000; });
    clock.start();
    sinceTick.start();
    tick.start();
    second.start(QStringLiteral(REHEARZA_PROGRAM),
                 QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + names);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while ((!taken || secondEndedS < 0) && std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const double takenS = static_cast<double>(clock.elapsed()) / 1000;
    if (!taken || secondEndedS < 0 || second.exitCode() != 0) {
        std::fprintf(stderr, "bench_hand_over: the files were not handed over\n");
        return 1;
    }
    std::printf("hand-over of %d files (%d real): the second start ends after\t%.2f s\t-\t<= 2 s\n",
                kNames, kRealTracks, secondEndedS);
    std::printf(
        "hand-over of %d files (%d real): longest the window is held meanwhile\t%lld "
        "ms\t-\t<= 33 ms (two frames)\n",
        kNames, kRealTracks, static_cast<long long>(longestHeldMs));
    std::printf("  of which opening the slowest single file (a track's load)\t%lld ms\t-\t-\n",
                static_cast<long long>(longestOpenMs));
    std::printf("hand-over of %d files (%d real): all taken after\t%.2f s\t-\t-\n", kNames,
                kRealTracks, takenS);
    return 0;
}
