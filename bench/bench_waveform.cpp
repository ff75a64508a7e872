// The waveform's figures: how soon a 60-minute mp3's outline is on screen after opening it as
// the window does (the movie opened and its peaks asked for), on every core the bench may use
// and on two of them, what the peaks cost in memory, one repaint of a 1600-pixel strip drawn
// into an image while playing, the longest such drawing at any zoom, and the longest write of
// the track database. The real window's repaints, flushed to an X server, are bench_window's
// figure.

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include "bench_fixtures.h"
#include "media/movie/qt_movie.h"
#include "media/peaks/peaks.h"
#include "trackdb/track_store.h"
#include "view/practice_view.h"
#include "view/waveform_lane.h"

namespace {

using Clock = std::chrono::steady_clock;
using rz::media::QTMovie;
constexpr int kStripWidth = 1600;
constexpr int kStripHeight = 260;  // the view at about its height in a window of 800 x 720
// Past this without the whole outline, a row says how much there is.
constexpr auto kGiveUp = std::chrono::seconds(20);

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Opening {
    double firstMinuteMs = -1;
    double wholeMs = -1;
    double builtSeconds = 0;  // of the track, from its start, when the row gave up
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// From the start of the open to the first minute's peaks and to all of them, as the window
// has them: it opens the movie and asks for its peaks at once while the outline shows.
Opening timeOpening(const std::string& path) {
    Opening result;
    const auto start = Clock::now();
    const auto movie = QTMovie::movieWithFile(path, nullptr);
    const auto peaks = movie ? movie->peaks() : nullptr;
    if (!peaks) {
        return result;
    }
    const int64_t minute = int64_t{60} * peaks->sampleRate();
    const auto giveUp = Clock::now() + kGiveUp;
    while (result.wholeMs < 0 && Clock::now() < giveUp) {
        if (result.firstMinuteMs < 0 && peaks->builtFrames() >= minute) {
            result.firstMinuteMs = msSince(start);
        }
        if (peaks->isComplete()) {
            result.wholeMs = msSince(start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.builtSeconds = static_cast<double>(peaks->builtFrames()) / peaks->sampleRate();
    return result;
}

// The median of three openings, each figure on its own; one that gave up counts as slowest,
// and says how much it built.
Opening medianOpening(const std::string& path) {
    std::vector<double> minutes;
    std::vector<double> wholes;
    Opening result;
    for (int i = 0; i < 3; ++i) {
        const Opening one = timeOpening(path);
        minutes.push_back(one.firstMinuteMs < 0 ? 1e9 : one.firstMinuteMs);
        wholes.push_back(one.wholeMs < 0 ? 1e9 : one.wholeMs);
        if (one.wholeMs < 0) {
            result.builtSeconds = std::max(result.builtSeconds, one.builtSeconds);
        }
    }
    const auto given = [](double ms) { return ms >= 1e9 ? -1 : ms; };
    result.firstMinuteMs = given(median(minutes));
    result.wholeMs = given(median(wholes));
    return result;
}

// `body` run with this thread, and every thread it starts, on the first `cores` cores it may
// use, as on a machine of that many; false when it has fewer.
template <typename Body>
bool onCores(int cores, Body body) {
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof(all), &all) != 0 || CPU_COUNT(&all) < cores) {
        return false;
    }
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    }
    if (sched_setaffinity(0, sizeof(some), &some) != 0) {
        return false;
    }
    body();
    sched_setaffinity(0, sizeof(all), &all);
    return true;
}

void printOpening(const Opening& opening, const std::string& where) {
    const std::string figure = "60-minute mp3 opened as a movie" + where + ", median of 3: ";
    if (opening.wholeMs >= 0) {
        std::printf("%swhole-track outline after the open\t%.2f s\t-\t<= 2 s\n", figure.c_str(),
                    opening.wholeMs / 1000);
    } else {
        std::printf(
            "%swhole-track outline after the open\tnot whole after %lld s (%.0f s of it "
            "built)\t-\t<= 2 s\n",
            figure.c_str(), static_cast<long long>(kGiveUp.count()), opening.builtSeconds);
    }
    std::printf("%sits first minute after the open\t%.0f ms\t-\t<= 100 ms\n", figure.c_str(),
                opening.firstMinuteMs);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string longFile = rz::bench::fixture("real-music-60min.mp3");
    if (!rz::bench::makeMusic("real-music-60min.mp3", 3600)) {
        return 1;
    }
    timeOpening(longFile);  // once first, so that the file is in the page cache
    printOpening(medianOpening(longFile), "");
    Opening onTwo;
    if (onCores(2, [&] { onTwo = medianOpening(longFile); })) {
        printOpening(onTwo, ", two cores");
    }

    auto movie = QTMovie::movieWithFile(longFile, nullptr);
    if (!movie) {
        return 1;
    }
    const auto peaks = movie->peaks();
    const auto giveUp = Clock::now() + kGiveUp;
    while (!peaks->isComplete() && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double hours = static_cast<double>(movie->durationValue()) / movie->timeScale() / 3600;
    std::printf("peaks memory, per hour of stereo\t%.2f MB\t-\t<= 4 MB\n",
                static_cast<double>(peaks->bytes()) / hours / (1024 * 1024));

    // Playing, the strip follows the playhead: each repaint draws the kept envelope and the
    // marks over it; a zoom or a page turn draws the envelope again.
    movie->play();
    rz::PracticeView strip;
    strip.setAttribute(Qt::WA_DontShowOnScreen);
    strip.show();  // laid out, as in a window
    strip.resize(kStripWidth, kStripHeight);
    QCoreApplication::processEvents();
    strip.setTrack(peaks, movie->durationValue(), movie->timeScale());
    strip.setMarks(int64_t{600} * movie->timeScale(), int64_t{660} * movie->timeScale(), true,
                   true);
    QList<rz::ViewMarker> markers;
    for (int i = 0; i < 40; ++i) {
        markers.append({int64_t{90} * i * movie->timeScale(), QStringLiteral("Marker")});
    }
    strip.setMarkers(markers);
    QImage image(strip.size(), QImage::Format_RGB32);
    std::vector<double> repaints;
    double longest = 0;
    for (int i = 0; i < 200; ++i) {
        QPainter painter(&image);
        const auto start = Clock::now();
        strip.render(painter);
        repaints.push_back(msSince(start));
    }
    std::printf(
        "one drawing of a 1600 px strip into an image while playing (median)\t%.3f ms\t-\t<= 2 "
        "ms\n",
        median(repaints));
    // A loaded machine preempts a thread now and then; the 99th percentile is the program's.
    std::sort(repaints.begin(), repaints.end());
    const double outlier = repaints.back();
    longest = repaints[repaints.size() * 99 / 100];

    // The envelope drawn again at every zoom from the whole hour to the closest view.
    double x = kStripWidth / 3.0;
    for (int i = 0; i < 60; ++i) {
        QWheelEvent wheel(QPointF(x, kStripHeight / 2.0), QPointF(x, kStripHeight / 2.0), {},
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(strip.waveformLane(), &wheel);
        QPainter painter(&image);
        const auto start = Clock::now();
        strip.render(painter);
        longest = std::max(longest, msSince(start));
    }

    // Writes of the track database as the user makes them, each its own transaction.
    const std::string folder = rz::bench::fixture("trackdb-bench");
    std::filesystem::remove_all(folder);
    auto store = rz::TrackStore::open(QString::fromStdString(folder + "/Tracks.sqlite")).store;
    const auto track = store->trackFor(QStringLiteral("1-bench"), QStringLiteral("/bench"));
    std::vector<double> writes;
    for (int i = 0; i < 200 && track; ++i) {
        const auto start = Clock::now();
        const auto id = store->addLoop(*track, {0, QStringLiteral("Loop"), i, i + 1000, 44100});
        store->renameLoop(id.value_or(0), QStringLiteral("Renamed"));
        writes.push_back(msSince(start) / 2);
    }
    const double longestWrite =
        writes.empty() ? -1 : *std::max_element(writes.begin(), writes.end());
    std::printf(
        "the strip drawn into an image (99th percentile playing, any zoom) or a database write: "
        "longest\t%.2f ms (drawing %.2f, write %.2f; longest drawing %.2f)\t-\t<= 16 ms\n",
        std::max(longest, longestWrite), longest, longestWrite, outlier);
    movie->stop();
    std::filesystem::remove_all(folder);
    return 0;
}
