// The harmony figures: the key, the chords (a bar and a beat grid) and the tuning of a
// 5-minute track of real music on one core, from its decoded mono sound, as the analysis
// worker runs them after the beats; and what the note view costs at 30 frames a second, its
// spectrum and its drawing into an image of the size it has in the window.

#include <time.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/harmony/harmony_analysis.h"
#include "bench_fixtures.h"
#include "noteview/note_view.h"
#include "support/media_fixtures.h"

namespace {

constexpr int kRate = 44100;
constexpr int kTrackSeconds = 300;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::vector<float> decodedMono(const std::string& path) {
    const std::string raw = rz::bench::fixture("music-300-mono.f32");
    const rz::test::ToolResult r =
        rz::test::runTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", path, "-ac",
                           "1", "-ar", std::to_string(kRate), "-f", "f32le", raw});
    return r.exitCode == 0 ? rz::test::readFloats(raw) : std::vector<float>{};
}

std::vector<double> grid(double step) {
    std::vector<double> starts;
    for (double t = 0.0; t < kTrackSeconds; t += step) {
        starts.push_back(t);
    }
    return starts;
}

void harmonyRows(const std::vector<float>& mono) {
    struct Grid {
        const char* name;
        double step;
    };
    for (const Grid& g : {Grid{"a bar", 2.0}, Grid{"a beat", 0.5}}) {
        const double start = threadCpuSeconds();
        const rz::harmony::HarmonyAnalysis a =
            rz::harmony::analyseHarmony(mono, kRate, grid(g.step));
        const double cpu = threadCpuSeconds() - start;
        std::printf(
            "key, chords (%s) and tuning of a 5-minute track, one core\t%.2f s (%s, %zu "
            "chord changes, tuning %+.1f)\t-\t<= 1 s\n",
            g.name, cpu, a.key ? rz::harmony::keyName(*a.key).c_str() : "no key",
            rz::harmony::chordChanges(a.chords).size(), a.tuningCents.value_or(0.0));
    }
}

void noteViewRow(const std::vector<float>& mono) {
    rz::noteview::NoteView view;
    view.resize(view.sizeHint());
    QImage image(view.size(), QImage::Format_RGB32);
    constexpr int kFrames = 300;  // 10 s at 30 frames a second
    const size_t step = kRate / 30;
    const size_t window = kRate / 2;
    const double start = threadCpuSeconds();
    for (int f = 0; f < kFrames; ++f) {
        const size_t end = window + size_t(f) * step + size_t(60 * kRate);  // a minute in
        view.setSamples(mono.data() + end - window, window, kRate);
        view.render(&image);
    }
    const double cpu = threadCpuSeconds() - start;
    std::printf(
        "note view at 30 frames a second (spectrum and drawing, %dx%d)\t%.4f of a core "
        "(%.2f ms a frame)\t-\t<= 0.03 of a core\n",
        view.width(), view.height(), cpu / (kFrames / 30.0), cpu / kFrames * 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string track = rz::bench::fixture("music-300.wav");
    if (!rz::bench::makeMusic("music-300.wav", kTrackSeconds)) {
        std::printf("harmony figures\tno music (%s)\t-\t-\n", rz::bench::kMusicSource);
        return 1;
    }
    const std::vector<float> mono = decodedMono(track);
    if (mono.size() < size_t(kRate) * (kTrackSeconds - 1)) {
        std::printf("harmony figures\tthe music did not decode\t-\t-\n");
        return 1;
    }
    harmonyRows(mono);
    noteViewRow(mono);
    return 0;
}
