#include "media/writing/movie_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "base/system_log.h"
#include "media/writing/movie_mux.h"

namespace rz::media {

namespace {

struct FormatRow {
    const char* extension;
    OutputFormat format;
};

// The extensions a movie can be written under, and what each holds.
const std::array<FormatRow, 10> kFormats = {{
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

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderErrorText(int error, const std::string& folder) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "There is not enough room on the disk for the movie.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "The folder \"" + folder + "\" cannot be written to.";
        case ENOENT:
        case ENOTDIR:
            return "The folder \"" + folder + "\" does not exist.";
        case ENAMETOOLONG:
            return "The file name is too long.";
        default:
            return "The movie could not be written in \"" + folder + "\" (" + std::strerror(error) +
                   ").";
    }
}

// A new, empty file beside the destination with a name no one else uses, made with the
// permissions a new file gets (0666 less the umask). Empty with `error` set when it cannot be.
std::string createTemporary(const std::string& destination, std::string* error) {
    const std::string folder = folderOf(destination);
    std::random_device seed;
    std::mt19937_64 random(seed());
    constexpr int kAttempts = 16;  // names are 64 random bits; a clash is all but impossible
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        // Hidden, so that a file browser shows no half-written movie; it ends in the real name,
        // extension included, which some muxers check.
        const std::string path = folder + "/." + suffix + "." + nameOf(destination);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            *error = folderErrorText(errno, folder);
            return {};
        }
    }
    *error = folderErrorText(EEXIST, folder);
    return {};
}

// The written bytes on the disk before the name points at them, so that a crash just after the
// rename does not leave an empty movie.
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

std::optional<OutputFormat> outputFormatFor(const std::string& path, std::string* error) {
    const std::string extension = extensionOf(path);
    if (extension.empty()) {
        return kFormats[0].format;
    }
    for (const FormatRow& row : kFormats) {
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
    writer->worker_ = std::thread([w = writer.get(), sourcePath, destination, settings] {
        w->run(sourcePath, destination, settings);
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
    if (settings.isPassage()) {
        format->video = false;  // the pictures would be the whole track's
    }
    if (nameOf(destination).empty()) {
        error_ = "The movie needs a file name.";
        return;
    }
    // Make sure the folder takes a file before the long render.
    const std::string temporary = createTemporary(destination, &error_);
    if (temporary.empty()) {
        return;
    }
    SoundRender::OpenResult sound = SoundRender::open(sourcePath, settings, cancelled_);
    // A track without sound still has its pictures to write, where the container takes them.
    if (!sound.render && !(sound.noSoundTrack && format->video)) {
        error_ = sound.error;
    } else {
        // The sound is rendered as the encoder takes it: the stretching is most of the work.
        error_ = muxMovie(
            sourcePath, temporary, *format, sound.render.get(), settings.rate,
            [this](double done) {
                progress_.store(kProgressBeforeEnd * done, std::memory_order_relaxed);
            },
            cancelled_);
        sound.render.reset();  // its workers stopped before the file is synced
    }
    if (error_.empty() && !syncFile(temporary)) {
        error_ = folderErrorText(errno, folderOf(destination));
    }
    if (error_.empty() && std::rename(temporary.c_str(), destination.c_str()) != 0) {
        error_ = errno == EISDIR ? "A folder of that name is in the way."
                                 : folderErrorText(errno, folderOf(destination));
    }
    if (!error_.empty()) {
        ::unlink(temporary.c_str());
        systemLog("writeToFile: " + error_);
        return;
    }
    progress_.store(1.0, std::memory_order_relaxed);
}

}  // namespace rz::media
