// rehearza-render: the player's movie writer from the command line. Writes IN rendered at a
// speed, pitch, part heard, tone, balance and gain into OUT, whose extension picks the container
// and codecs, with a progress bar when standard error is a terminal. SIGTERM, SIGINT and SIGHUP
// stop the render and remove its temporary, so that nothing half-written is left beside OUT.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/system_log.h"
#include "media/writing/movie_writer.h"
#include "tools/isolation_options.h"
#include "tools/tool_help.h"

namespace {

const std::string kUsage =
    std::string(
        "usage: rehearza-render IN OUT [--speed R] [--cents C] [--bass B] [--treble T]\n"
        "                       [--balance X] [--gain G]\n") +
    "  speed signed (negative writes it reversed), not 0; cents -2400..2400;\n"
    "  bass and treble 0..256 (128 flat); balance -1..1; gain 0..1\n" +
    rz::tools::kIsolationUsage;

constexpr auto kPoll = std::chrono::milliseconds(100);  // the bar moves ten times a second
constexpr int kBarWidth = 40;
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal that asked the render to stop, or 0; lock-free, so the handler may set it.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int number) {
    stopSignal.store(number);
}

// The writer is cancelled from the poll loop, outside the handler; its temporary goes with it.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kStopSignals) {
        sigaction(number, &action, nullptr);
    }
}

// Ends the process by the signal that stopped it, as its sender expects.
[[noreturn]] void endBySignal(int number) {
    std::signal(number, SIG_DFL);
    std::raise(number);
    std::_Exit(128 + number);
}

// Settings not named on the command line keep the defaults that RenderSettings gives them.
struct Options {
    std::string in;
    std::string out;
    rz::media::RenderSettings settings;
};

// Both bounds are allowed values, and the text must be a number to its last character: with 0 and
// 256, "256" passes while "257" and "12x" give nothing.
std::optional<double> parseNumber(std::string_view text, double lo, double hi) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < lo || value > hi) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    auto fail = [](const std::string& message) -> std::optional<Options> {
        std::fprintf(stderr, "rehearza-render: %s\n%s", message.c_str(), kUsage.c_str());
        return std::nullopt;
    };
    int files = 0;
    rz::tools::IsolationOptions isolation;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--")) {
            if (files == 2) {
                return fail("more than two files given: " + std::string(arg));
            }
            (files++ == 0 ? options.in : options.out) = arg;
            continue;
        }
        if (i + 1 >= argc) {
            return fail(std::string(arg) + " needs a value");
        }
        const std::string_view text = argv[++i];
        rz::media::RenderSettings& s = options.settings;
        std::optional<double> value;
        std::string error;
        if (isolation.take(arg, text, &error)) {
            if (!error.empty()) {
                return fail(error);
            }
            continue;
        }
        // Speeds beyond 0.01..100 are no practice speed and would make a file of days or none.
        if (arg == "--speed" && (value = parseNumber(text, -100, 100)) &&
            std::fabs(*value) >= 0.01) {
            s.rate = static_cast<float>(*value);
        } else if (arg == "--cents" && (value = parseNumber(text, -2400, 2400))) {
            s.pitchCents = static_cast<float>(*value);
        } else if (arg == "--bass" && (value = parseNumber(text, 0, 256))) {
            s.bass = static_cast<int>(std::lround(*value));
        } else if (arg == "--treble" && (value = parseNumber(text, 0, 256))) {
            s.treble = static_cast<int>(std::lround(*value));
        } else if (arg == "--balance" && (value = parseNumber(text, -1, 1))) {
            s.balance = static_cast<float>(*value);
        } else if (arg == "--gain" && (value = parseNumber(text, 0, 1))) {
            s.gain = static_cast<float>(*value);
        } else {
            return fail("bad option or value: " + std::string(arg) + " " + std::string(text));
        }
    }
    if (files != 2) {
        return fail("an input and an output file are needed");
    }
    options.settings.isolation = isolation.settings();
    return options;
}

// done must lie in 0..1, or the count of blanks could go negative and turn huge as a size_t. Both
// figures truncate, so 0.999 shows 39 marks and 99%. The carriage return redraws over the same
// line.
void drawBar(double done) {
    const int filled = static_cast<int>(done * kBarWidth);
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kBarWidth - filled), ' ').c_str(),
                 static_cast<int>(done * 100));
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (rz::tools::answerHelpOrVersion(argc, argv, "rehearza-render", kUsage.c_str())) {
        return 0;
    }
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        return 2;
    }
    // Every failure is told below in one line naming the files; the writer's log would say it
    // a second time.
    setSystemLogMuted(true);
    std::string error;
    if (!rz::media::outputFormatFor(options->out, &error)) {
        std::fprintf(stderr, "rehearza-render: %s\n", error.c_str());
        return 1;
    }
    const bool bar = ::isatty(STDERR_FILENO) != 0;
    // Before the writer makes its temporary, so that no signal can come between the two.
    catchStopSignals();
    auto writer = rz::media::MovieWriter::start(options->in, options->out, options->settings);
    while (!writer->isFinished()) {
        if (stopSignal.load() != 0) {
            writer->cancel();
        }
        if (bar) {
            drawBar(writer->progress());
        }
        std::this_thread::sleep_for(kPoll);
    }
    const bool written = writer->wait(&error);
    if (bar) {
        drawBar(written ? 1.0 : writer->progress());
        std::fputc('\n', stderr);
    }
    // A signal that came after the movie took its name stops nothing: the file is whole.
    if (!written && stopSignal.load() != 0) {
        std::fprintf(stderr, "rehearza-render: stopped by signal %d; %s was not written\n",
                     stopSignal.load(), options->out.c_str());
        endBySignal(stopSignal.load());
    }
    if (!written) {
        std::fprintf(stderr, "rehearza-render: cannot render %s into %s: %s\n", options->in.c_str(),
                     options->out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
