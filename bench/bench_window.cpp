// The window's own cost: the CPU share of one core that the whole player takes (every thread:
// the GUI's timers and repaints, the sound, the decoder) while the real window plays a track at
// 1x with the level meters and the waveform strip shown, and while it stands paused.
//
// The window is built in this process as the program builds it, on the platform scripts/bench
// chooses (offscreen: every repaint is still drawn into the window's backing store), with SDL's
// dummy driver pulling the sound at real time.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include "controller/controller.h"
#include "app/main_interface.h"
#include "bench_fixtures.h"
#include "media/movie/qt_movie.h"
#include "media/peaks/peaks.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kMeasured = 20s;

// User and system time of the whole process (RUSAGE_SELF) or of the calling thread, the GUI's
// (RUSAGE_THREAD).
double cpuSeconds(int who) {
    rusage use{};
    getrusage(who, &use);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Runs the window's event loop for `duration`.
void runFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Share {
    double process = 0;  // of one core
    double gui = 0;      // the GUI thread's part of it
};

// The CPU shares over `duration` of the event loop running.
Share cpuShareOver(std::chrono::seconds duration) {
    const double processBefore = cpuSeconds(RUSAGE_SELF);
    const double guiBefore = cpuSeconds(RUSAGE_THREAD);
    const auto start = Clock::now();
    runFor(duration);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return {(cpuSeconds(RUSAGE_SELF) - processBefore) / wall,
            (cpuSeconds(RUSAGE_THREAD) - guiBefore) / wall};
}

// The figure for the whole process, and a row below it for the GUI thread alone: the sound
// engine's share is the playback figures' concern, the rest is the window's.
void rows(const char* figure, Share share, const char* goal) {
    std::printf("%s\t%.4f\t-\t%s\n", figure, share.process, goal);
    std::printf("  of which the GUI thread (timers, repaints)\t%.4f\t-\t-\n", share.gui);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // On a desktop the window is on the session bus, and its desktop controls poll: run under
    // a private bus of its own when there is one to start, never on the user's.
    if (std::getenv("REHEARZA_BENCH_OWN_BUS") == nullptr) {
        ::setenv("REHEARZA_BENCH_OWN_BUS", "1", 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        char tool[] = "dbus-run-session";
        char separator[] = "--";
        char* again[] = {tool, separator, argv[0], nullptr};
        ::execvp(tool, again);  // returns only when there is no such tool: no bus, then
    }
    if (!rz::bench::makeMusic("music-5min.mp3", 5 * 60)) {
        return 1;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const rz::test::TempHome home;  // the window's settings and lists, not the user's
    QApplication application(argc, argv);
    rz::MainInterface interface;
    RZController& controller = interface.controller();
    controller.loadFile(QString::fromStdString(rz::bench::fixture("music-5min.mp3")), true);
    if (!controller.qtMovie || !controller.audioLevelsPanel->isVisible() ||
        !controller.waveformPanel->isVisible()) {
        std::fprintf(stderr, "bench_window: the track, the meters or the strip is not shown\n");
        return 1;
    }
    controller.playForward(nullptr);

    // The outline of the track is built once after the open, on a thread of its own; the
    // figure is the playing that follows it.
    const auto peaks = controller.qtMovie->peaks();
    const auto giveUp = Clock::now() + 30s;
    while (peaks && peaks->builtFrames() < controller.qtMovie->durationValue() &&
           Clock::now() < giveUp) {
        runFor(100ms);
    }
    runFor(2s);
    rows("CPU share of one core: the window playing at 1x with the level meters shown",
         cpuShareOver(kMeasured), "<= 0.05");

    controller.pause(nullptr);
    runFor(2s);  // the sound output idles a little after the last voice stops
    rows("CPU share of one core: the window paused", cpuShareOver(kMeasured), "<= 0.002");
    return 0;
}
