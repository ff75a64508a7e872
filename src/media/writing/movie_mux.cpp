#include "media/writing/movie_mux.h"

#include <chrono>
#include <memory>

#include "media/common/ffmpeg_log.h"
#include "media/source/media_input.h"
#include "media/writing/movie_sound_encoder.h"
#include "media/writing/movie_video.h"

namespace rz::media {

namespace {

constexpr auto kOpenTimeout = std::chrono::seconds(5);

// The video stream of `sourcePath` for `output`, copied or (reversed) encoded again; none,
// and no error, when the source has no pictures.
std::string openVideo(const std::string& sourcePath, AVFormatContext* output, float rate,
                      std::unique_ptr<VideoPackets>* video) {
    MediaInput::OpenResult opened =
        MediaInput::open(sourcePath, std::chrono::steady_clock::now() + kOpenTimeout);
    if (!opened.input) {
        return opened.error;
    }
    opened.input->clearDeadline();
    AVFormatContext* format = opened.input->format();
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0 || (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        return {};  // nothing to write: a sound file, or one with only cover art
    }
    std::string error;
    *video = rate < 0 ? openReversedVideo(std::move(opened.input), index, output, rate, &error)
                      : openCopiedVideo(std::move(opened.input), index, output, rate, &error);
    return error;
}

// Writes the two streams' packets in time order until both end.
std::string interleave(AVFormatContext* output, SoundEncoder* sound, VideoPackets* video,
                       const std::function<void(double)>& progress,
                       const std::atomic<bool>& cancelled) {
    PacketPtr soundPacket(av_packet_alloc());
    PacketPtr videoPacket(av_packet_alloc());
    if (!soundPacket || !videoPacket) {
        return "Out of memory writing the movie.";
    }
    bool soundHeld = false;
    bool videoHeld = false;
    bool soundEnded = sound == nullptr;
    bool videoEnded = video == nullptr;
    while (!soundEnded || !videoEnded || soundHeld || videoHeld) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return "Cancelled.";
        }
        if (!soundHeld && !soundEnded) {
            const int r = sound->next(soundPacket.get());
            if (r < 0) {
                return sound->renderError().empty() ? "The sound could not be encoded."
                                                    : sound->renderError();
            }
            soundHeld = r == 1;
            soundEnded = r == 0;
        }
        if (!videoHeld && !videoEnded) {
            const int r = video->next(videoPacket.get());
            if (r < 0 && r != AVERROR(EAGAIN)) {
                return "The track's video could not be read to its end.";
            }
            videoHeld = r == 1;
            videoEnded = r == 0;
        }
        if (!soundHeld && !videoHeld) {
            continue;
        }
        bool takeSound = soundHeld;
        if (soundHeld && videoHeld) {
            takeSound = av_compare_ts(soundPacket->dts, sound->stream()->time_base,
                                      videoPacket->dts, video->stream()->time_base) <= 0;
        }
        AVPacket* packet = takeSound ? soundPacket.get() : videoPacket.get();
        (takeSound ? soundHeld : videoHeld) = false;
        if (const int r = av_interleaved_write_frame(output, packet); r < 0) {
            return writeErrorText(r);
        }
        progress(sound ? sound->done() : video->done());
    }
    return {};
}

}  // namespace

std::string writeErrorText(int averror) {
    if (averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT)) {
        return "There is not enough room on the disk for the movie.";
    }
    if (averror == AVERROR(EACCES) || averror == AVERROR(EPERM) || averror == AVERROR(EROFS)) {
        return "The folder cannot be written to.";
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return std::string("The movie could not be written (") + text + ").";
}

std::string muxMovie(const std::string& sourcePath, const std::string& outputPath,
                     const OutputFormat& format, SoundRender* sound, float rate,
                     const std::function<void(double)>& progress,
                     const std::atomic<bool>& cancelled) {
    routeFfmpegLog();
    const AVOutputFormat* container = av_guess_format(format.muxer.c_str(), nullptr, nullptr);
    AVFormatContext* made = nullptr;
    if (!container ||
        avformat_alloc_output_context2(&made, container, nullptr, outputPath.c_str()) < 0) {
        return "This system cannot write " + format.muxer + " files.";
    }
    OutputFileContextPtr output(made);

    SoundEncoder soundEncoder;
    const bool hasSound = sound != nullptr;
    if (hasSound) {
        if (std::string error = soundEncoder.open(output.get(), format.audioCodec, *sound);
            !error.empty()) {
            return error;
        }
    }
    std::unique_ptr<VideoPackets> video;
    if (format.video) {
        if (std::string error = openVideo(sourcePath, output.get(), rate, &video); !error.empty()) {
            return error;
        }
    }
    if (!hasSound && !video) {
        return "The track has nothing that this kind of file can carry.";
    }
    // The track's tags (title, artist, album...) go with it, so that a phone lists it by name.
    if (MediaInput::OpenResult source =
            MediaInput::open(sourcePath, std::chrono::steady_clock::now() + kOpenTimeout);
        source.input) {
        av_dict_copy(&output->metadata, source.input->format()->metadata, 0);
    }
    // The file protocol only: a chosen name is never taken for a URL or a device.
    const std::string url = "file:" + outputPath;
    if (const int r = avio_open(&output->pb, url.c_str(), AVIO_FLAG_WRITE); r < 0) {
        return writeErrorText(r);
    }
    if (const int r = avformat_write_header(output.get(), nullptr); r < 0) {
        return writeErrorText(r);
    }
    if (std::string error = interleave(output.get(), hasSound ? &soundEncoder : nullptr,
                                       video.get(), progress, cancelled);
        !error.empty()) {
        return error;
    }
    if (const int r = av_write_trailer(output.get()); r < 0) {
        return writeErrorText(r);
    }
    // A write error may only show when the last buffer is flushed.
    if (output->pb->error < 0) {
        return writeErrorText(output->pb->error);
    }
    if (const int r = avio_closep(&output->pb); r < 0) {
        return writeErrorText(r);
    }
    return {};
}

}  // namespace rz::media
