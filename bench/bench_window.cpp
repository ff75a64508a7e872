// The window's own cost: the CPU share of one core that the whole player takes (every thread:
// the GUI's timers and repaints, the sound, the decoder) while the real window plays a track at
// 1x with the level meters shown and the practice view following the playhead at 20 s across,
// and while it stands paused; and the time of one repaint of a practice view 3840 pixels wide.
//
// The window is built in this process as the program builds it, on a desktop of the bench's own:
// a real X window on Xvfb, its sound played through a PulseAudio server. Every repaint of the
// window's frame while it plays is timed on the GUI thread, from the update request to the
// flush to the X server, for the longest and the 99th percentile.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "app/main_interface.h"
#include "bench_fixtures.h"
#include "controller/controller.h"
#include "media/movie/qt_movie.h"
#include "media/peaks/peaks.h"
#include "own_desktop.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"
#include "view/practice_view.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kMeasured = 20s;
constexpr double kFollowedSeconds = 20;  // across the view while it follows: it scrolls
constexpr int kWideView = 3840;          // a 4K screen's width
constexpr int kWideViewHeight = 600;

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

// Times every repaint of a top-level window: Qt paints the dirty part of a window's widgets and
// flushes it to the window system in one UpdateRequest event to the window, which this filter
// delivers itself, inside its timing, and then swallows.
class RepaintTimer : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (inside_ || event->type() != QEvent::UpdateRequest || !receiver->isWidgetType() ||
            !static_cast<QWidget*>(receiver)->isWindow()) {
            return false;
        }
        inside_ = true;
        const auto start = Clock::now();
        QCoreApplication::sendEvent(receiver, event);
        if (timing_) {
            repaints_.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        inside_ = false;
        return true;
    }
    void setTiming(bool timing) { timing_ = timing; }
    // The longest and the 99th percentile in ms, and how many there were.
    void report(const char* figure) {
        std::sort(repaints_.begin(), repaints_.end());
        if (repaints_.empty()) {
            std::printf("%s\tno repaints\t-\t<= 16 ms\n", figure);
        } else {
            std::printf("%s\t%.2f ms (99th percentile %.2f ms, of %zu)\t-\t<= 16 ms\n", figure,
                        repaints_.back(), repaints_[repaints_.size() * 99 / 100], repaints_.size());
        }
        std::fflush(stdout);
    }

private:
    bool inside_ = false;
    bool timing_ = false;
    std::vector<double> repaints_;
};

struct Share {
    double process = 0;  // of one core
    double gui = 0;      // the GUI thread's part of it
    double x = 0;        // the X server drawing what the window sends it
};

// The CPU shares over `duration` of the event loop running.
Share cpuShareOver(std::chrono::seconds duration, pid_t xServer) {
    const double processBefore = cpuSeconds(RUSAGE_SELF);
    const double guiBefore = cpuSeconds(RUSAGE_THREAD);
    const double xBefore = rz::bench::processCpuSeconds(xServer);
    const auto start = Clock::now();
    runFor(duration);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return {(cpuSeconds(RUSAGE_SELF) - processBefore) / wall,
            (cpuSeconds(RUSAGE_THREAD) - guiBefore) / wall,
            (rz::bench::processCpuSeconds(xServer) - xBefore) / wall};
}

// The figure for the whole process, and a row below it for the GUI thread alone: the sound
// engine's share is the playback figures' concern, the rest is the window's.
void rows(const char* figure, Share share, const char* goal) {
    std::printf("%s\t%.4f\t-\t%s\n", figure, share.process, goal);
    std::printf("  of which the GUI thread (timers, repaints)\t%.4f\t-\t-\n", share.gui);
    std::printf("  beside it, the X server (Xvfb) drawing the window\t%.4f\t-\t-\n", share.x);
    std::fflush(stdout);
}

// One repaint of a practice view `kWideView` pixels wide, drawn into an image as a repaint
// draws it: while it follows the playhead at 1x a frame at a time (the kept envelope shifted,
// the new columns drawn), and at a new zoom each time (the envelope drawn whole).
void wideViewRows(const std::shared_ptr<const rz::media::Peaks>& peaks, int64_t length,
                  int timeScale) {
    rz::PracticeView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.resize(kWideView, kWideViewHeight);
    QCoreApplication::processEvents();
    view.setTrack(peaks, length, timeScale);
    view.setMarks(int64_t{60} * timeScale, int64_t{75} * timeScale, true, true);
    QList<rz::ViewLoop> loops;
    QList<rz::ViewMarker> markers;
    for (int i = 0; i < 12; ++i) {
        loops.append({int64_t{20} * i * timeScale, int64_t{20 * i + 30} * timeScale,
                      QStringLiteral("Loop %1").arg(i + 1)});
        markers.append({int64_t{15} * i * timeScale, QStringLiteral("Marker %1").arg(i + 1)});
    }
    view.setLoops(loops);
    view.setMarkers(markers);
    int64_t at = int64_t{30} * timeScale;
    view.setPlayheadSource([&at] { return rz::ViewPlayhead{at, 1}; });
    view.state().showSpan(0, 60.0 * timeScale);
    view.setFollowing(true);
    QImage image(view.size(), QImage::Format_RGB32);
    const auto timed = [&](const std::function<void()>& change) {
        std::vector<double> times;
        for (int i = 0; i < 300; ++i) {
            change();
            QPainter painter(&image);
            const auto start = Clock::now();
            view.refresh();
            view.render(painter);
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times;
    };
    const std::vector<double> following = timed([&] { at += timeScale / 30; });
    std::printf(
        "one repaint of a 3840 px practice view following at 1x, 60 s across (median)\t%.2f ms "
        "(99th percentile %.2f, longest %.2f)\t-\t<= 4 ms\n",
        following[following.size() / 2], following[following.size() * 99 / 100], following.back());
    bool closer = true;
    const std::vector<double> zooms = timed([&] {
        closer ? view.zoomIn() : view.zoomOut();
        closer = !closer;
    });
    std::printf(
        "one repaint of a 3840 px practice view at a new zoom (median)\t%.2f ms (99th percentile "
        "%.2f, longest %.2f)\t-\t<= 4 ms\n",
        zooms[zooms.size() / 2], zooms[zooms.size() * 99 / 100], zooms.back());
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
    if (!rz::bench::makeMusic("real-music-5min.mp3", 5 * 60)) {
        return 1;
    }
    // The bench's own display, unless told another (where two benches run at once).
    const char* display = std::getenv("REHEARZA_BENCH_DISPLAY");
    const rz::bench::OwnDesktop desktop(display != nullptr ? std::atoi(display) : 53);
    if (!desktop.ready()) {
        return 1;
    }
    desktop.enter();
    const rz::test::TempHome home;  // the window's settings and lists, not the user's
    QApplication application(argc, argv);
    RepaintTimer repaints;
    application.installEventFilter(&repaints);
    rz::MainInterface interface;
    RZController& controller = interface.controller();
    controller.loadFile(QString::fromStdString(rz::bench::fixture("real-music-5min.mp3")), true);
    if (!controller.qtMovie || !controller.audioLevelsPanel->isVisible() ||
        !controller.practiceView->isVisible()) {
        std::fprintf(stderr, "bench_window: the track, the meters or the view is not shown\n");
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
    // The figures are of the desktop's path only when the window is on X and its sound reaches
    // the server.
    const auto streams = rz::test::runTool({"pactl", "list", "short", "sink-inputs"}, 10s);
    if (QGuiApplication::platformName() != QLatin1String("xcb") || streams.output.empty()) {
        std::fprintf(stderr, "bench_window: not on X (%s), or no stream on the sound server\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    // Zoomed in, so that following scrolls the view a few pixels every frame.
    rz::PracticeView& view = *controller.practiceView;
    const double here = static_cast<double>(controller.qtMovie->timeValue());
    view.state().showSpan(here, here + kFollowedSeconds * controller.qtMovie->timeScale());
    view.setFollowing(true);
    repaints.setTiming(true);
    rows(
        "CPU share of one core: the window playing music at 1x with the level meters shown and "
        "the practice view following at 20 s across (X, PulseAudio)",
        cpuShareOver(kMeasured, desktop.xServer()), "<= 0.06");
    repaints.setTiming(false);
    repaints.report("the window playing (X): its longest repaint, update request to flush");

    controller.pause(nullptr);
    runFor(2s);  // the sound output idles a little after the last voice stops
    rows("CPU share of one core: the window paused (X, PulseAudio)",
         cpuShareOver(kMeasured, desktop.xServer()), "<= 0.002");
    wideViewRows(peaks, controller.qtMovie->durationValue(), controller.qtMovie->timeScale());
    return 0;
}
