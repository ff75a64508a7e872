#include "media/capture/capture_file_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "media/common/ffmpeg_handles.h"
#include "media/common/ffmpeg_log.h"

namespace rz::media {

namespace {

// Near-transparent for a recorded instrument with FFmpeg's own AAC encoder at 48 kHz stereo,
// at about 86 MB an hour.
constexpr int64_t kBitRate = 192000;
// Big enough that a second of sound (24 kB at that rate) goes out in one or two writes.
constexpr int kIoBufferBytes = 64 * 1024;
// The muxer cuts a fragment only when told to (each second, see writeFragment); the header
// is an empty movie whose fragments carry all the samples, each fragment addressed from its own
// start so that it reads on its own.
constexpr const char* kMovieFlags = "frag_custom+empty_moov+default_base_moof";

std::string ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

// Why `path` could not be created, in the user's terms.
std::string createError(const std::string& path, int code) {
    const std::string prefix = "Cannot record to \"" + path + "\": ";
    switch (code) {
        case ENOENT:
            return prefix + "the folder \"" + folderOf(path) + "\" does not exist.";
        case ENOTDIR:
            return prefix + "\"" + folderOf(path) + "\" is not a folder.";
        case EEXIST:
            return prefix + "a file of that name exists already.";
        case EACCES:
        case EPERM:
        case EROFS:
            return prefix + "the folder \"" + folderOf(path) + "\" cannot be written (" +
                   std::strerror(code) + ").";
        default:
            return prefix + std::strerror(code) + ".";
    }
}

// The hidden name a take is written under until its first second is on disk: a take killed
// before that is no movie at all, and must not stand under the name the user chose.
std::string temporaryOf(const std::string& path) {
    const std::filesystem::path whole(path);
    return (whole.parent_path() / ("." + whole.filename().string() + ".recording")).string();
}

// A live take writes and syncs its file every second; one unchanged this long was killed
// before its first second was whole, and holds nothing to keep.
constexpr time_t kAbandonedAfterSeconds = 10;

// Makes the temporary for `path`, taking the place of one a killed take left behind.
int createTemporary(const std::string& temporary) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    struct stat status {};
    if (fd >= 0 || errno != EEXIST || ::lstat(temporary.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_mtime >= std::time(nullptr) - kAbandonedAfterSeconds) {
        return fd;
    }
    ::unlink(temporary.c_str());
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// Syncs the folder holding `path`, so that the new file's name is on disk as well as its data.
void syncFolder(const std::string& path) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace

struct CaptureFileWriter::Codec {
    std::string target;  // the take's name
    std::string path;    // what is being written: the temporary, then the target
    int fd = -1;
    std::string closedAt;  // where the file was when it was closed; empty when it was gone
    int64_t bytesWritten = 0;
    int writeErrno = 0;  // the errno of the write that failed, for the message
    // The muxer writes through `io`, which therefore outlives it.
    IoContextPtr io;
    OutputContextPtr format;
    CodecContextPtr encoder;
    FramePtr frame;
    PacketPtr packet;
    AVStream* stream = nullptr;
    int channels = 0;
    int filled = 0;             // frames in `frame` not yet sent to the encoder
    int64_t nextPts = 0;        // the next frame's first sample, counted from the start
    int64_t pendingFrames = 0;  // sound in packets muxed since the last fragment

    ~Codec() {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // The file's path now, as the kernel names the open descriptor: its folder may have been
    // moved or renamed since it was made. Empty once no name leads to it.
    std::string whereNow() const {
        struct stat open {};
        if (::fstat(fd, &open) != 0 || open.st_nlink == 0) {
            return {};
        }
        // Still where it was made: under the name it was made with, links and all.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == open.st_dev &&
            named.st_ino == open.st_ino) {
            return path;
        }
        std::error_code failed;
        const std::filesystem::path now =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), failed);
        return failed ? std::string() : now.string();
    }

    void close() {
        closedAt = whereNow();
        ::close(fd);
        fd = -1;
    }

    // Runs on the writer thread, called by the muxer through the AVIOContext.
    static int writePacket(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<Codec*>(opaque);
        int left = size;
        while (left > 0) {
            const ssize_t written = ::write(self->fd, data, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                self->writeErrno = written < 0 ? errno : ENOSPC;
                return AVERROR(self->writeErrno);
            }
            data += written;
            left -= static_cast<int>(written);
            self->bytesWritten += written;
        }
        return size;
    }

    std::string writeFailure(int code) const {
        const std::string reason = writeErrno != 0 ? std::strerror(writeErrno) : ffmpegError(code);
        return "Writing \"" + target + "\" failed: " + reason + ".";
    }

    // Everything up to the last write is in the file and on the disk.
    int syncToDisk() {
        avio_flush(io.get());
        if (io->error < 0) {
            return io->error;
        }
        if (::fsync(fd) != 0) {
            writeErrno = errno;
            return AVERROR(writeErrno);
        }
        return 0;
    }

    bool openEncoder(int sampleRate, std::string* error);
    bool openMuxer(std::string* error);
};

bool CaptureFileWriter::Codec::openEncoder(int sampleRate, std::string* error) {
    routeFfmpegLog();
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    encoder.reset(aac ? avcodec_alloc_context3(aac) : nullptr);
    if (!encoder) {
        *error = "No AAC encoder is available to record with.";
        return false;
    }
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = sampleRate;
    av_channel_layout_default(&encoder->ch_layout, channels);
    encoder->bit_rate = kBitRate;
    encoder->time_base = AVRational{1, sampleRate};
    encoder->flags |=
        AV_CODEC_FLAG_GLOBAL_HEADER;  // the movie keeps the decoder set-up in its header
    const int opened = avcodec_open2(encoder.get(), aac, nullptr);
    if (opened < 0) {
        *error = "The AAC encoder does not start: " + ffmpegError(opened) + ".";
        return false;
    }
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !packet) {
        *error = "Out of memory.";
        return false;
    }
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = encoder->frame_size;
    frame->sample_rate = sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        *error = "Out of memory.";
        return false;
    }
    return true;
}

bool CaptureFileWriter::Codec::openMuxer(std::string* error) {
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mov", nullptr) < 0) {
        *error = "The QuickTime movie writer is not available.";
        return false;
    }
    format.reset(made);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    io.reset(buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr,
                                         &Codec::writePacket, nullptr)
                    : nullptr);
    if (!io) {
        av_free(buffer);
        *error = "Out of memory.";
        return false;
    }
    // Not seekable: a fragmented movie is written front to back and never patched afterwards,
    // which is what keeps every synced byte valid.
    io->seekable = 0;
    format->pb = io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    stream = avformat_new_stream(format.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0) {
        *error = "Out of memory.";
        return false;
    }
    stream->time_base = encoder->time_base;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", kMovieFlags, 0);
    const int written = avformat_write_header(format.get(), &options);
    const DictionaryPtr unused(options);
    if (written < 0) {
        *error = writeFailure(written);
        return false;
    }
    const int synced = syncToDisk();
    if (synced < 0) {
        *error = writeFailure(synced);
        return false;
    }
    return true;
}

std::unique_ptr<CaptureFileWriter> CaptureFileWriter::create(const std::string& path,
                                                             int sampleRate, int channels,
                                                             std::string* error) {
    std::string reason;
    auto codec = std::make_unique<Codec>();
    codec->target = path;
    codec->path = temporaryOf(path);
    codec->channels = channels;
    // A recording never replaces a file, so an earlier take cannot be lost here; the name is
    // checked again when the take takes it.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        reason = createError(path, EEXIST);
    } else if ((codec->fd = createTemporary(codec->path)) < 0) {
        reason = createError(path, errno);
    } else if (codec->openEncoder(sampleRate, &reason) && codec->openMuxer(&reason)) {
        syncFolder(path);
        auto writer = std::make_unique<CaptureFileWriter>(std::move(codec));
        writer->durableBytes_ = writer->codec_->bytesWritten;
        return writer;
    } else {
        ::unlink(codec->path.c_str());  // a failed start leaves nothing behind
    }
    if (error) {
        *error = reason;
    }
    return nullptr;
}

CaptureFileWriter::CaptureFileWriter(std::unique_ptr<Codec> codec) : codec_(std::move(codec)) {}

CaptureFileWriter::~CaptureFileWriter() = default;

std::string CaptureFileWriter::currentPath() const {
    return codec_->fd >= 0 ? codec_->whereNow() : codec_->closedAt;
}

bool CaptureFileWriter::append(const float* interleaved, int64_t frames, std::string* error) {
    if (failed_) {
        return false;
    }
    Codec& c = *codec_;
    const int frameSize = c.encoder->frame_size;
    while (frames > 0) {
        if (c.filled == 0 && av_frame_make_writable(c.frame.get()) < 0) {
            return fail("Out of memory.", error);
        }
        const int count = static_cast<int>(std::min<int64_t>(frames, frameSize - c.filled));
        for (int channel = 0; channel < c.channels; ++channel) {
            float* plane = reinterpret_cast<float*>(c.frame->extended_data[channel]) + c.filled;
            for (int i = 0; i < count; ++i) {
                plane[i] = interleaved ? interleaved[i * c.channels + channel] : 0.0f;
            }
        }
        if (interleaved) {
            interleaved += static_cast<ptrdiff_t>(count) * c.channels;
        }
        frames -= count;
        c.filled += count;
        if (c.filled == frameSize) {
            c.frame->nb_samples = frameSize;
            c.frame->pts = c.nextPts;
            c.nextPts += frameSize;
            c.filled = 0;
            const int sent = avcodec_send_frame(c.encoder.get(), c.frame.get());
            if (sent < 0) {
                return fail("The AAC encoder failed: " + ffmpegError(sent) + ".", error);
            }
            if (!encodePending(false, error)) {
                return false;
            }
        }
    }
    return true;
}

bool CaptureFileWriter::encodePending(bool draining, std::string* error) {
    Codec& c = *codec_;
    while (true) {
        const int received = avcodec_receive_packet(c.encoder.get(), c.packet.get());
        if (received == AVERROR(EAGAIN) || (draining && received == AVERROR_EOF)) {
            return true;
        }
        if (received < 0) {
            return fail("The AAC encoder failed: " + ffmpegError(received) + ".", error);
        }
        c.pendingFrames += c.packet->duration;
        c.packet->stream_index = c.stream->index;
        av_packet_rescale_ts(c.packet.get(), c.encoder->time_base, c.stream->time_base);
        const int written = av_write_frame(c.format.get(), c.packet.get());
        av_packet_unref(c.packet.get());
        if (written < 0) {
            return fail(c.writeFailure(written), error);
        }
        // At most a second of sound is ever at risk.
        if (c.pendingFrames >= c.encoder->sample_rate && !writeFragment(error)) {
            return false;
        }
    }
}

bool CaptureFileWriter::writeFragment(std::string* error) {
    Codec& c = *codec_;
    const int cut = av_write_frame(c.format.get(), nullptr);
    const int synced = cut < 0 ? cut : c.syncToDisk();
    if (synced < 0) {
        return fail(c.writeFailure(synced), error);
    }
    durableFrames_ += c.pendingFrames;
    durableBytes_ = c.bytesWritten;
    c.pendingFrames = 0;
    return takeName(error);
}

bool CaptureFileWriter::takeName(std::string* error) {
    Codec& c = *codec_;
    if (c.path == c.target) {
        return true;
    }
    // Never over a file made under the name during the take.
    if (::renameat2(AT_FDCWD, c.path.c_str(), AT_FDCWD, c.target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == ENOENT) {
            // Its folder was moved during the take: the name is taken where the folder went,
            // so that the take is found there under its own name. With no name leading to it
            // any more, the recording says so when it ends.
            const std::string now = c.whereNow();
            if (now.empty()) {
                return true;
            }
            const std::string there = (std::filesystem::path(now).parent_path() /
                                       std::filesystem::path(c.target).filename())
                                          .string();
            if (::renameat2(AT_FDCWD, now.c_str(), AT_FDCWD, there.c_str(), RENAME_NOREPLACE) !=
                0) {
                return true;  // the hidden take stays where it went, and is told as such
            }
            c.path = c.target = there;
            syncFolder(c.path);
            return true;
        }
        const std::string reason =
            createError(c.target, errno) + " The take so far is in \"" + c.path + "\".";
        return fail(reason, error);
    }
    c.path = c.target;
    syncFolder(c.path);
    return true;
}

bool CaptureFileWriter::finish(std::string* error) {
    if (failed_) {
        return false;
    }
    Codec& c = *codec_;
    if (c.filled > 0) {
        // The encoder takes a short last frame; one that does not gets it padded with silence.
        if (c.encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
            c.frame->nb_samples = c.filled;
            c.frame->pts = c.nextPts;
            c.filled = 0;
            const int sent = avcodec_send_frame(c.encoder.get(), c.frame.get());
            if (sent < 0) {
                return fail("The AAC encoder failed: " + ffmpegError(sent) + ".", error);
            }
        } else if (!append(nullptr, c.encoder->frame_size - c.filled, error)) {
            return false;
        }
    }
    const int drained = avcodec_send_frame(c.encoder.get(), nullptr);
    if (drained < 0) {
        return fail("The AAC encoder failed: " + ffmpegError(drained) + ".", error);
    }
    if (!encodePending(true, error) || (c.pendingFrames > 0 && !writeFragment(error))) {
        return false;
    }
    const int trailer = av_write_trailer(c.format.get());
    const int synced = trailer < 0 ? trailer : c.syncToDisk();
    if (synced < 0) {
        return fail(c.writeFailure(synced), error);
    }
    // A take stopped before its first second still gets its name.
    if (!takeName(error)) {
        return false;
    }
    durableBytes_ = c.bytesWritten;
    c.close();
    return true;
}

bool CaptureFileWriter::fail(const std::string& reason, std::string* error) {
    failed_ = true;
    Codec& c = *codec_;
    if (c.fd >= 0) {
        // Cut off a fragment that was written only in part, so the movie reads to its last
        // complete second. What the muxer still buffers is dropped with it.
        if (::ftruncate(c.fd, durableBytes_) == 0) {
            ::fsync(c.fd);
        }
        c.close();
        // Without a complete second the file is an empty movie, which would pass for a take.
        // It goes from where it is now, wherever its folder was moved.
        if (durableFrames_ == 0 && !c.closedAt.empty()) {
            ::unlink(c.closedAt.c_str());
            c.closedAt.clear();
        }
    }
    if (error) {
        *error = reason;
    }
    return false;
}

}  // namespace rz::media
