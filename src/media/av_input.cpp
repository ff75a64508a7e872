#include "media/av_input.h"

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <string_view>

namespace rz::media {

namespace {

// Enough for every container we play to show its streams; a file that needs more to say what
// it holds is not one we can play anyway.
constexpr const char* kProbeBytes = "8000000";
constexpr const char* kAnalyzeMicroseconds = "5000000";

// Demuxers that read other files or URLs named inside the file: a media file must not make us
// open what it names.
constexpr std::string_view kRefusedDemuxers[] = {"hls", "concat", "dash", "image2", "ffmetadata"};

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int interruptCallback(void* opaque) {
    const auto* interrupt = static_cast<const AvInterrupt*>(opaque);
    if (interrupt->abort.load(std::memory_order_relaxed)) {
        return 1;
    }
    const int64_t deadline = interrupt->deadlineNs.load(std::memory_order_relaxed);
    return deadline != 0 && steadyNowNs() > deadline ? 1 : 0;
}

}  // namespace

void AvInputDeleter::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}
void AvCodecContextDeleter::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}
void AvFrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}
void AvPacketDeleter::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

void AvInterrupt::setDeadline(std::chrono::steady_clock::duration fromNow) {
    deadlineNs.store(
        steadyNowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(fromNow).count(),
        std::memory_order_relaxed);
}

void AvInterrupt::clearDeadline() {
    deadlineNs.store(0, std::memory_order_relaxed);
}

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

AvInputResult openAvInput(const std::string& path, AvInterrupt* interrupt) {
    AvInputResult result;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        result.error = "The file does not exist or cannot be reached.";
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.error = "The path is not a regular file.";
        return result;
    }
    if (status.st_size == 0) {
        result.error = "The file is empty.";
        return result;
    }

    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) {
        result.error = "Out of memory.";
        return result;
    }
    raw->interrupt_callback.callback = interruptCallback;
    raw->interrupt_callback.opaque = interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // "file:" so that a name such as "concat:a|b" or "http://x" is a file name, nothing more.
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {  // FFmpeg has freed the context
        result.error =
            "The file is not a media file FFmpeg can read (" + avErrorText(opened) + ").";
        return result;
    }
    AvInputPtr input(raw);
    for (std::string_view refused : kRefusedDemuxers) {
        if (input->iformat != nullptr && input->iformat->name == refused) {
            result.error = "The file is a list of other files, not media.";
            return result;
        }
    }
    const int found = avformat_find_stream_info(input.get(), nullptr);
    if (found < 0) {
        result.error = "The file's streams cannot be read (" + avErrorText(found) + ").";
        return result;
    }
    result.input = std::move(input);
    return result;
}

}  // namespace rz::media
