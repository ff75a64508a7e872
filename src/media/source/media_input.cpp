#include "media/source/media_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "media/common/ffmpeg_log.h"

namespace rz::media {

namespace {

// FFmpeg's own default probe size, stated so that it stays bounded whatever the default becomes;
// enough to see past a large cover picture in an ID3 tag.
constexpr int64_t kProbeBytes = 5'000'000;
// Seconds of packets analysed for stream parameters: the sound codecs need a frame or two, and
// less keeps the opening of a long file quick.
constexpr int64_t kAnalyzeMicroseconds = 3'000'000;
// The I/O buffer FFmpeg reads through: a few reads per typical packet burst.
constexpr int kIoBufferBytes = 64 * 1024;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// Demuxers that take text for media: the ANSI-art reader would make a "video" of any text file.
bool isTextReader(const AVInputFormat* format) {
    return format && std::string_view(format->name) == "tty";
}

// FFmpeg's nested-open hook: a playlist or reference inside the file may not reach any other
// file or URL.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// The checks made before anything opens the path for reading: opening a FIFO for reading blocks
// until a writer comes, so only a regular file is opened at all.
std::string checkPath(const std::string& path, struct stat& info) {
    if (path.empty()) {
        return "No file was given.";
    }
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "The file does not exist."
                               : "The file cannot be examined: " + errnoText(errno) + ".";
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? "The path is a folder, not a media file."
                                     : "The path is not a regular file.";
    }
    if (info.st_size == 0) {
        return "The file is empty.";
    }
    return {};
}

}  // namespace

MediaInput::OpenResult MediaInput::open(const std::string& path,
                                        std::chrono::steady_clock::time_point deadline) {
    routeFfmpegLog();
    struct stat info {};
    if (std::string error = checkPath(path, info); !error.empty()) {
        return {nullptr, error};
    }
    auto input = std::make_unique<MediaInput>(Key{});
    input->deadlineNs_.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count(),
        std::memory_order_relaxed);
    // Non-blocking so that a FIFO put in the file's place since the stat cannot hang us; the
    // fstat then checks what was really opened.
    input->fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (input->fd_ < 0) {
        return {nullptr, errno == EACCES ? "The file cannot be read: permission denied."
                                         : "The file cannot be opened: " + errnoText(errno) + "."};
    }
    if (::fstat(input->fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return {nullptr, "The file changed while it was being opened."};
    }
    input->fileBytes_ = info.st_size;
    if (std::string error = input->probe(); !error.empty()) {
        return {nullptr, error};
    }
    return {std::move(input), {}};
}

std::string MediaInput::probe() {
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!ioBuffer) {
        return "Out of memory opening the file.";
    }
    io_.reset(avio_alloc_context(ioBuffer, kIoBufferBytes, 0, this, &readCallback, nullptr,
                                 &seekCallback));
    if (!io_) {
        av_free(ioBuffer);
        return "Out of memory opening the file.";
    }
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        return "Out of memory opening the file.";
    }
    format->pb = io_.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->interrupt_callback = {&interruptCallback, this};
    format->io_open = &refuseNestedOpen;
    format->probesize = kProbeBytes;
    format->max_analyze_duration = kAnalyzeMicroseconds;
    // No name is passed: the probe would otherwise let the extension tip the choice.
    if (avformat_open_input(&format, "", nullptr, nullptr) < 0) {  // FFmpeg freed the context
        return interrupted() ? "The file took too long to open."
                             : "The file is not a media file that can be read.";
    }
    format_.reset(format);
    if (isTextReader(format->iformat)) {
        return "The file is not a media file that can be read.";
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        return interrupted() ? "The file took too long to open."
                             : "The file's streams cannot be read.";
    }
    return {};
}

MediaInput::~MediaInput() {
    // The format context may still read or seek while it closes: free it before the file.
    format_.reset();
    io_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void MediaInput::clearDeadline() {
    deadlineNs_.store(0, std::memory_order_relaxed);
}

bool MediaInput::deadlinePassed() const {
    const int64_t deadline = deadlineNs_.load(std::memory_order_relaxed);
    return deadline != 0 && nowNs() >= deadline;
}

bool MediaInput::interrupted() const {
    return stop_.load(std::memory_order_relaxed) || deadlinePassed();
}

int MediaInput::interruptCallback(void* opaque) {
    return static_cast<const MediaInput*>(opaque)->interrupted() ? 1 : 0;
}

int MediaInput::readCallback(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<MediaInput*>(opaque);
    // Checked here too: a demuxer scanning a large damaged file may not ask the interrupt
    // callback between reads.
    if (input->interrupted()) {
        return AVERROR_EXIT;
    }
    for (;;) {
        const ssize_t got = ::read(input->fd_, buffer, static_cast<size_t>(size));
        if (got > 0) {
            return static_cast<int>(got);
        }
        if (got == 0) {
            return AVERROR_EOF;
        }
        if (errno != EINTR) {
            return AVERROR(errno);
        }
    }
}

int64_t MediaInput::seekCallback(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<MediaInput*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(input->fd_, &info) == 0 ? static_cast<int64_t>(info.st_size)
                                               : AVERROR(errno);
    }
    const off_t to = ::lseek(input->fd_, offset, whence & ~AVSEEK_FORCE);
    return to < 0 ? AVERROR(errno) : static_cast<int64_t>(to);
}

}  // namespace rz::media
