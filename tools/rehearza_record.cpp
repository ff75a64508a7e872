// rehearza-record OUT.mov --seconds N
//
// Records N seconds from the default sound input into a new movie file through the media
// layer's capture chain, the same way the recorder window does. SIGINT, SIGTERM or SIGHUP finish
// the file early; until its first second is on disk the take is a hidden temporary, so that a
// kill leaves either no file under OUT or a playable one. Exit status: 0 recorded, 1 the
// recording failed, 2 bad arguments.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/system_log.h"
#include "media/capture/capture_device.h"
#include "media/capture/capture_movie_file_output.h"
#include "media/capture/capture_session.h"
#include "tools/tool_help.h"

using rz::media::QTCaptureDevice;
using rz::media::QTCaptureDeviceInput;
using rz::media::QTCaptureMovieFileOutput;
using rz::media::QTCaptureSession;
using rz::media::QTMediaTypeSound;

namespace {

// Lock-free, so the signal handler may set it.
std::atomic<bool> stopSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onStopSignal(int) {
    stopSignal.store(true);
}

constexpr const char* kUsage =
    "usage: rehearza-record OUT.mov --seconds N\n"
    "  records N seconds (0 < N <= 86400) of the default sound input\n";

// A recording of up to a day: longer is a typing mistake, not a rehearsal.
constexpr double kMaxSeconds = 24 * 3600;

std::optional<double> parseSeconds(const char* text) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0) || seconds > kMaxSeconds) {
        return std::nullopt;
    }
    return seconds;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "rehearza-record: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (rz::tools::answerHelpOrVersion(argc, argv, "rehearza-record", kUsage)) {
        return 0;
    }
    setSystemLogProcessName("rehearza-record");
    if (argc != 4 || std::string(argv[2]) != "--seconds") {
        std::fprintf(stderr, "rehearza-record: a file and --seconds N are needed\n%s", kUsage);
        return 2;
    }
    const std::optional<double> seconds = parseSeconds(argv[3]);
    if (!seconds) {
        std::fprintf(stderr, "rehearza-record: bad value for --seconds: %s (0 < N <= 86400)\n%s",
                     argv[3], kUsage);
        return 2;
    }
    const std::string path = argv[1];

    std::string error;
    auto session = std::make_unique<QTCaptureSession>();
    auto device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeSound);
    if (!device->open(&error)) {
        return fail(error);
    }
    auto input = std::make_shared<QTCaptureDeviceInput>(device);
    auto output = std::make_shared<QTCaptureMovieFileOutput>();
    if (!session->addInput(input, &error) || !session->addOutput(output, &error)) {
        return fail(error);
    }
    // The file is made before the sound starts, so the recording holds all of it.
    if (!output->recordToOutputFileURL(path, &error)) {
        return fail(error);
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGHUP, onStopSignal);  // a closed terminal finishes the take as Ctrl+C does
    session->startRunning();
    if (!session->isRunning()) {
        output->recordToOutputFileURL(std::nullopt);
        return fail("the sound input does not deliver sound");
    }
    std::printf("recording to %s\n", path.c_str());
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(*seconds);
    while (std::chrono::steady_clock::now() < end && !stopSignal.load() && output->isRecording()) {
        // Polling often enough that a stop is prompt and the length exact to a few milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool finished = output->recordToOutputFileURL(std::nullopt, &error);
    const double recorded = static_cast<double>(output->recordedDuration().timeValue) /
                            output->recordedDuration().timeScale;
    if (!finished) {
        const std::string kept = recorded <= 0 ? "not a second was complete; no file was kept"
                                 : std::filesystem::is_regular_file(path)
                                     ? std::to_string(recorded) + " s kept in " + path
                                     : "no file was kept";
        return fail(error + " (" + kept + ")");
    }
    std::printf("recorded %.3f s to %s\n", recorded, path.c_str());
    return 0;
}
