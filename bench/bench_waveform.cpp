// The waveform's figures: how soon a 60-minute mp3's outline is on screen after opening (the
// peaks builder's own decoding pass over the file), what the peaks cost in memory, one repaint
// of a 1600-pixel strip drawn into an image while playing, the longest such drawing at any
// zoom, and the longest write of the track database. The real window's repaints, flushed to an
// X server, are bench_window's figure.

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
#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"
#include "media/peaks/peaks_builder.h"
#include "media/source/media_source.h"
#include "trackdb/track_store.h"
#include "view/practice_view.h"
#include "view/waveform_lane.h"

namespace {

using Clock = std::chrono::steady_clock;
using rz::media::QTMovie;
constexpr int kStripWidth = 1600;
constexpr int kStripHeight = 260;  // the view at about its height in a window of 800 x 720

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Opening {
    double firstMinuteMs = -1;
    double wholeMs = -1;
    double builtSeconds = 0;  // of the track, from its start, when the row gave up
};

// From the open to the first minute's peaks and to all of them, through the source and the
// builder that a movie makes.
Opening timeOpening(const std::string& path) {
    Opening result;
    const auto start = Clock::now();
    auto opened = rz::media::MediaSource::open(path);
    if (!opened.source || !opened.source->store()) {
        return result;
    }
    const auto store = opened.source->store();
    const rz::media::PeaksBuilder builder(path, std::make_shared<rz::media::DecodedFrames>(store));
    const auto peaks = builder.peaks();
    const int64_t minute = int64_t{60} * store->sampleRate();
    // Past twenty seconds without the whole, the row says how much there is.
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (result.wholeMs < 0 && Clock::now() < giveUp) {
        if (result.firstMinuteMs < 0 && peaks->builtFrames() >= minute) {
            result.firstMinuteMs = msSince(start);
        }
        if (builder.isComplete()) {
            result.wholeMs = msSince(start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.builtSeconds = static_cast<double>(peaks->builtFrames()) / store->sampleRate();
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string longFile = rz::bench::fixture("real-music-60min.mp3");
    if (!rz::bench::makeMusic("real-music-60min.mp3", 3600)) {
        return 1;
    }
    timeOpening(longFile);  // once first, so that the file is in the page cache
    const Opening opening = timeOpening(longFile);
    if (opening.wholeMs >= 0) {
        std::printf(
            "60-minute mp3: whole-track waveform after open\t%.2f s\t-\t<= 2 s, decode "
            "permitting\n",
            opening.wholeMs / 1000);
    } else {
        std::printf(
            "60-minute mp3: whole-track waveform after open\tnot whole after 20 s "
            "(%.0f s of it built)\t-\t<= 2 s, decode permitting\n",
            opening.builtSeconds);
    }
    std::printf("60-minute mp3: its first minute after open\t%.0f ms\t-\t<= 100 ms\n",
                opening.firstMinuteMs);

    auto movie = QTMovie::movieWithFile(longFile, nullptr);
    if (!movie) {
        return 1;
    }
    const auto peaks = movie->peaks();
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (peaks->builtFrames() < movie->durationValue() && Clock::now() < giveUp) {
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
