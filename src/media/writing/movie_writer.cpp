/*
 * Writes one movie on a background thread and lets other threads follow it. The destination's
 * extension picks a row of a fixed format table; the worker then makes a temporary file, opens the
 * sound, muxes into the temporary and commits it, with any failure ending the run before the
 * commit. The threads share atomics for progress, cancelling and the end, plus a plain error
 * string that doubles as the result: empty means success. That string may be read only once the
 * worker is seen to have finished or has been joined.
 */
#include "media/writing/movie_writer.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/system_log.h"
#include "media/writing/movie_mux.h"
#include "media/writing/movie_temporary.h"

namespace rz::media {

namespace {

// The extensions a movie can be written under, and what each holds.
const std::array<WritableFormat, 10> kFormats = {{
    {"mov", {"mov", "aac", true}},
    {"mp4", {"mp4", "aac", true}},
    {"m4v", {"mp4", "aac", true}},
    {"m4a", {"ipod", "aac", false}},
    {"wav", {"wav", "pcm_s16le", false}},
    {"aif", {"aiff", "pcm_s16be", false}},
    {"aiff", {"aiff", "pcm_s16be", false}},
    {"caf", {"caf", "pcm_s16be", false}},
    {"mp3", {"mp3", "libmp3lame", false}},
    {"avi", {"avi", "libmp3lame", true}},
}};

// The progress shown until the file is complete and in place.
constexpr double kProgressBeforeEnd = 0.99;

// Only a dot inside the last path component counts, and not as its first character: "/a.b/take"
// and ".mov" both give nothing, "x.tar.MP3" gives "mp3".
std::string extensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return {};
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::span<const WritableFormat> writableFormats() {
    return kFormats;
}

std::optional<OutputFormat> outputFormatFor(const std::string& path, std::string* error) {
    const std::string extension = extensionOf(path);
    if (extension.empty()) {
        // Row 0 has to stay the mov row, since names without an extension take it.
        return kFormats[0].format;
    }
    for (const WritableFormat& row : kFormats) {
        if (extension == row.extension) {
            return row.format;
        }
    }
    if (error) {
        *error = "A movie cannot be written as a \"." + extension +
                 "\" file. Choose one of .mov, .mp4, .m4v, .m4a, .wav, .aif, .aiff, .caf, .mp3 "
                 "or .avi.";
    }
    return std::nullopt;
}

std::unique_ptr<MovieWriter> MovieWriter::start(const std::string& sourcePath,
                                                const std::string& destination,
                                                const RenderSettings& settings) {
    auto writer = std::make_unique<MovieWriter>(Key{});
    // The thread holds a bare pointer to the writer, which stays valid because the destructor
    // joins before the members go.
    writer->worker_ = std::thread([w = writer.get(), sourcePath, destination, settings] {
        w->run(sourcePath, destination, settings);
        // Stored last, with release: a thread that reads true through the acquiring load also sees
        // the final error_ and progress_.
        w->finished_.store(true, std::memory_order_release);
    });
    return writer;
}

MovieWriter::~MovieWriter() {
    cancel();
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool MovieWriter::wait(std::string* error) {
    // A second call skips the join and gives the same answer.
    if (worker_.joinable()) {
        worker_.join();
    }
    if (error) {
        *error = error_;
    }
    return error_.empty();
}

void MovieWriter::run(const std::string& sourcePath, const std::string& destination,
                      const RenderSettings& settings) {
    std::optional<OutputFormat> format = outputFormatFor(destination, &error_);
    if (!format) {
        return;
    }
    // A destination such as "/tmp/" has no extension and so passes the format check as a mov; its
    // missing name is caught here.
    if (nameOf(destination).empty()) {
        error_ = "The movie needs a file name.";
        return;
    }
    // Make sure the folder takes a file before the long render.
    const std::unique_ptr<MovieTemporary> temporary = MovieTemporary::create(destination, &error_);
    if (!temporary) {
        return;
    }
    // For a source without a sound track, a mov destination goes on with a null render, while a
    // wav one, whose format has no video, ends with sound.error.
    SoundRender::OpenResult sound = SoundRender::open(sourcePath, settings, cancelled_);
    // A track without sound still has its pictures to write, where the container takes them.
    if (!sound.render && !(sound.noSoundTrack && format->video)) {
        error_ = sound.error;
    } else {
        // The sound is rendered as the encoder takes it: the stretching is most of the work.
        error_ = muxMovie(
            sourcePath, temporary->path(), *format, sound.render.get(), settings.rate,
            [this](double done) {
                progress_.store(kProgressBeforeEnd * done, std::memory_order_relaxed);
            },
            cancelled_);
        sound.render.reset();  // its workers stopped before the file is synced
    }
    // Committing after a failed mux would put an incomplete file in the destination's place.
    if (error_.empty()) {
        error_ = temporary->commit();
    }
    if (!error_.empty()) {
        // The temporary goes with its owner.
        systemLog("writeToFile: " + error_);
        return;
    }
    progress_.store(1.0, std::memory_order_relaxed);
}

}  // namespace rz::media
