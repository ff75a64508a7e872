// rehearza-play: plays a file through the player's own movie on the default sound output,
// printing the position and the meters once a second, until the movie is done (its end, or its
// start when playing backwards) or for a given number of seconds. With --info it plays nothing
// and prints what the movie says about itself instead; with --analyse, the tempo, meter, beats
// and bars the player's analysis finds, and the key, chords and tuning (as heard --cents up).

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "analysis/track_analysis.h"
#include "base/system_log.h"
#include "media/movie/qt_movie.h"
#include "tools/isolation_options.h"
#include "tools/tool_help.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTMetadataItem;
using rz::media::QTMeterReading;
using rz::media::QTMovie;
using rz::media::QTStringFromTime;
using rz::media::QTTime;

namespace {

const std::string kUsage =
    std::string(
        "usage: rehearza-play FILE [--rate R] [--cents C] [--bass B] [--treble T] [--balance X]\n"
        "                     [--volume V] [--loop A:B] [--from S] [--seconds N]\n") +
    "       rehearza-play --info FILE\n"
    "       rehearza-play --analyse FILE [--cents C]\n"
    "  rate 0.35..2.5 either way (negative plays backwards); cents -1200..1200;\n"
    "  times in seconds; bass and treble 0..256 (128 flat); balance -1..1; volume 0..1\n" +
    rz::tools::kIsolationUsage;

// The player's own ranges: slower than the dead zone the sound falls apart, and the pitch
// goes an octave either way.
constexpr double kSlowestRate = 0.35;
constexpr double kFastestRate = 2.5;
constexpr double kPitchLimitCents = 1200;

constexpr auto kPoll = std::chrono::milliseconds(20);  // how soon the end is noticed
constexpr auto kReportEvery = std::chrono::seconds(1);

struct Options {
    std::string path;
    bool info = false;
    bool analyse = false;
    float rate = 1;
    float cents = 0;
    int bass = 128;
    int treble = 128;
    float balance = 0;
    float volume = 1;
    std::optional<std::pair<double, double>> loop;
    rz::media::IsolationSettings isolation;
    std::optional<double> from;
    std::optional<double> seconds;
};

// The text must be a number from its first character to its last: "1.5" passes, while "1.5x",
// "+2", " 2" and an empty text give nothing. The isfinite test is needed because from_chars also
// reads "inf" and "nan".
std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Reads the arguments; on an error prints why and returns nothing.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    rz::tools::IsolationOptions isolation;
    auto fail = [](const std::string& message) -> std::optional<Options> {
        std::fprintf(stderr, "rehearza-play: %s\n%s", message.c_str(), kUsage.c_str());
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // "-V" is an option the tool does not know, not a file; "-" alone is a name.
        if (arg.size() > 1 && arg[0] == '-' && !arg.starts_with("--")) {
            return fail("unknown option " + std::string(arg));
        }
        if (!arg.starts_with("--")) {
            if (!options.path.empty()) {
                return fail("more than one file given: " + std::string(arg));
            }
            options.path = arg;
            continue;
        }
        if (arg == "--info") {
            options.info = true;
            continue;
        }
        if (arg == "--analyse") {
            options.analyse = true;
            continue;
        }
        if (i + 1 >= argc) {
            return fail(std::string(arg) + " needs a value");
        }
        const std::string_view text = argv[++i];
        const auto number = [&](double lo, double hi) -> std::optional<double> {
            const std::optional<double> value = parseNumber(text);
            if (!value || *value < lo || *value > hi) {
                return std::nullopt;
            }
            return value;
        };
        const double kAny = 1e9;  // a bound no sensible value reaches
        std::optional<double> value;
        std::string error;
        if (isolation.take(arg, text, &error)) {
            if (!error.empty()) {
                return fail(error);
            }
            continue;
        }
        if (arg == "--rate" && (value = number(-kFastestRate, kFastestRate)) &&
            std::fabs(*value) >= kSlowestRate) {
            options.rate = static_cast<float>(*value);
        } else if (arg == "--cents" && (value = number(-kPitchLimitCents, kPitchLimitCents))) {
            options.cents = static_cast<float>(*value);
        } else if (arg == "--bass" && (value = number(0, 256)) && *value == std::floor(*value)) {
            options.bass = static_cast<int>(*value);
        } else if (arg == "--treble" && (value = number(0, 256)) && *value == std::floor(*value)) {
            options.treble = static_cast<int>(*value);
        } else if (arg == "--balance" && (value = number(-1, 1))) {
            options.balance = static_cast<float>(*value);
        } else if (arg == "--volume" && (value = number(0, 1))) {
            options.volume = static_cast<float>(*value);
        } else if (arg == "--from" && (value = number(0, kAny))) {
            options.from = *value;
        } else if (arg == "--seconds" && (value = number(0, kAny)) && *value > 0) {
            options.seconds = *value;
        } else if (arg == "--loop") {
            const size_t colon = text.find(':');
            const std::optional<double> a =
                colon == std::string_view::npos ? std::nullopt : parseNumber(text.substr(0, colon));
            const std::optional<double> b = colon == std::string_view::npos
                                                ? std::nullopt
                                                : parseNumber(text.substr(colon + 1));
            if (!a || !b || *a < 0 || *b < 0) {
                return fail("--loop wants A:B, two times in seconds, not " + std::string(text));
            }
            options.loop = std::make_pair(*a, *b);
        } else if (arg == "--rate" || arg == "--cents" || arg == "--bass" || arg == "--treble" ||
                   arg == "--balance" || arg == "--volume" || arg == "--from" ||
                   arg == "--seconds") {
            return fail("bad value for " + std::string(arg) + ": " + std::string(text));
        } else {
            return fail("unknown option " + std::string(arg));
        }
    }
    if (options.path.empty()) {
        return fail("no file given");
    }
    options.isolation = isolation.settings();
    return options;
}

// Rounds to the nearest tick of the given scale. Truncating could land a tick early: at scale 100,
// 0.29 s multiplies to just under 29 in floating point and would become 28.
QTTime seconds(double s, int32_t scale) {
    return QTMakeTime(std::llround(s * scale), scale);
}

void report(const QTMovie& movie) {
    const QTTime now = movie.currentTime();
    std::string line =
        "position " + std::to_string(static_cast<double>(now.timeValue) / now.timeScale) + " s";
    QTMeterReading reading;
    if (movie.meterReading(&reading)) {
        char text[64];
        std::snprintf(text, sizeof text, "  power L %.1f R %.1f dBFS", reading.averagePowerDb[0],
                      reading.averagePowerDb[1]);
        line += text;
        for (int c = 0; c < reading.channels; ++c) {
            line += c == 0 ? "  bands L" : "  R";
            for (int b = 0; b < reading.bands; ++b) {
                std::snprintf(text, sizeof text, " %.2f", reading.bandLevels[c][b]);
                line += text;
            }
        }
    } else {
        line += "  no meter reading";
    }
    std::printf("%s\n", line.c_str());
    // Makes each line appear at once when the output goes to a pipe or a file, where stdout is
    // normally buffered in blocks.
    std::fflush(stdout);
}

std::string timeText(QTTime time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(time.timeValue) / time.timeScale);
    return text;
}

// The movie's attributes, its metadata items, its tracks and its length, one fact a line.
void printInfo(const QTMovie& movie) {
    const auto optionalText = [](const std::optional<std::string>& text) {
        return text ? "\"" + *text + "\"" : std::string("none");
    };
    std::printf("time scale: %d\n", static_cast<int>(movie.timeScale()));
    std::printf("display name: %s\n", optionalText(movie.displayName()).c_str());
    std::printf("has video: %s\n", movie.hasVideo() ? "yes" : "no");
    std::printf("copyright: %s\n", optionalText(movie.copyright()).c_str());
    std::printf("data size: %lld bytes\n", static_cast<long long>(movie.dataSize()));
    const std::vector<QTMetadataItem> items = movie.metadataItems();
    std::printf("metadata items: %zu\n", items.size());
    for (const QTMetadataItem& item : items) {
        std::printf("  key \"%s\"  key space %s  value \"%s\"\n", item.key.c_str(),
                    QTMetadataItem::kKeySpace, item.value.c_str());
    }
    const std::vector<std::string> tracks = movie.trackFormatSummaries();
    std::printf("tracks: %zu\n", tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::printf("  track %zu: %s\n", i + 1, tracks[i].c_str());
    }
    const QTTime length = movie.duration();
    std::printf("length: %s s (%s)\n", timeText(length).c_str(),
                QTStringFromTime(length).value_or("indefinite").c_str());
}

// The grid as the player's analysis finds it, one item a line: the tempo, the meter, then each
// beat in order of time, a downbeat followed by its bar, in seconds of the file; then the key,
// each change of the chords bar by bar (beat by beat when there are no bars) and the tuning, as
// heard `cents` up.
int printAnalysis(const std::string& path, double cents) {
    // A file that does not open is told below, once; the log would say it first.
    setSystemLogMuted(true);
    rz::analysis::TrackAnalysis found = rz::analysis::analyseTrack(path, {}, nullptr);
    setSystemLogMuted(false);
    if (!found.beats.analysed) {
        std::fprintf(stderr, "rehearza-play: cannot analyse %s: %s\n", path.c_str(),
                     found.beats.error.c_str());
        return 1;
    }
    const rz::analysis::BeatGrid& grid = found.beats.grid;
    std::printf("tempo: %.2f\n", grid.tempo);
    std::printf("meter: %d/4\n", grid.beatsPerBar);
    for (std::size_t beat = 0; beat < grid.beats.size(); ++beat) {
        std::printf("beat: %.3f\n", grid.beats[beat]);
        if (grid.isDownbeat(beat)) {
            std::printf("bar: %.3f\n", grid.beats[beat]);
        }
    }
    if (!found.barChords.empty()) {
        found.harmony.chords = std::move(found.barChords);
    }
    for (const std::string& line :
         rz::harmony::analysisLines(rz::harmony::shiftedBy(found.harmony, cents))) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int run(const Options& options) {
    if (options.analyse) {
        return printAnalysis(options.path, options.cents);
    }
    std::string error;
    // A file that does not open is told below, once; the log would say it first.
    setSystemLogMuted(true);
    std::unique_ptr<QTMovie> movie = QTMovie::movieWithFile(options.path, &error);
    setSystemLogMuted(false);
    if (!movie) {
        std::fprintf(stderr, "rehearza-play: cannot open %s: %s\n", options.path.c_str(),
                     error.c_str());
        return 1;
    }
    if (options.info) {
        printInfo(*movie);
        return 0;
    }
    const int32_t scale = movie->timeScale();
    movie->setMuted(false);
    movie->setVolume(options.volume);
    movie->setBalance(options.balance);
    movie->setPitchCents(options.cents);
    movie->setBassAndTreble(static_cast<int16_t>(options.bass),
                            static_cast<int16_t>(options.treble));
    movie->setIsolation(options.isolation);
    movie->setVolumeMeteringEnabled(true);
    movie->setFrequencyMeteringNumBands(4);  // as the player's level meters ask
    if (options.loop) {
        const auto [a, b] = *options.loop;
        movie->setSelection(QTMakeTimeRange(seconds(a, scale), seconds(b - a, scale)));
        movie->setLoops(true);
        movie->setPlaysSelectionOnly(true);
    }
    if (options.from) {
        movie->setCurrentTime(seconds(*options.from, scale));
    } else if (options.loop) {
        const auto [a, b] = *options.loop;
        const double start = options.rate < 0 ? std::max(a, b) : std::min(a, b);
        movie->setCurrentTime(seconds(start, scale));
    } else if (options.rate < 0) {
        movie->setCurrentTime(movie->duration());  // backwards from the end
    }
    movie->play();
    movie->setRate(options.rate);

    const auto started = std::chrono::steady_clock::now();
    auto nextReport = started + kReportEvery;
    for (;;) {
        std::this_thread::sleep_for(kPoll);
        const auto now = std::chrono::steady_clock::now();
        if (movie->isDone()) {
            report(*movie);
            break;
        }
        if (options.seconds &&
            std::chrono::duration<double>(now - started).count() >= *options.seconds) {
            report(*movie);
            break;
        }
        if (now >= nextReport) {
            report(*movie);
            nextReport += kReportEvery;
        }
    }
    movie->stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (rz::tools::answerHelpOrVersion(argc, argv, "rehearza-play", kUsage.c_str())) {
        return 0;
    }
    setSystemLogProcessName("rehearza-play");
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        return 2;
    }
    return run(*options);
}
