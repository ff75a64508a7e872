#include "media/video/video_stream_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace rz::media {

namespace {

// Opening reads the header and the first pictures; past this a file is hostile or the disk is
// gone.
constexpr auto kOpenDeadline = std::chrono::seconds(2);

// Larger than any camera or screen records (8K is 7680 x 4320); a header claiming more is
// damaged or made to exhaust memory.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{8192} * 8192;
// Frames are scaled down to at most a 4K screen's worth: more cannot be seen, only stored.
constexpr int64_t kMaxOutputPixels = int64_t{3840} * 2160;

// Decoding threads: enough for 1080p H.264 several times faster than real time, leaving the
// other cores to the sound and the interface.
constexpr unsigned kMaxCodecThreads = 4;
// A frame rate the file states beyond these is a time base, not a rate of pictures.
constexpr double kLowestRate = 1;
constexpr double kHighestRate = 1000;
constexpr double kFallbackRate = 25;
// A track's first picture that starts this soon after the sound is shown from time 0: a
// container may place the picture a few milliseconds after the sound (Matroska, MPEG
// transport streams), and there is no earlier picture to show.
constexpr double kLeadInSeconds = 0.5;
// Rows of pixels are aligned for the scaler's vector code.
constexpr int kRowAlignment = 64;

bool plausibleSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           int64_t{width} * height <= kMaxPixels &&
           av_image_check_size(static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                               nullptr) == 0;
}

int firstPictureStream(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool isFullRange(const AVFrame* picture) {
    switch (picture->format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
            return true;
        default:
            return picture->color_range == AVCOL_RANGE_JPEG;
    }
}

}  // namespace

void VideoFrame::PixelsFree::operator()(uint8_t* pixels) const {
    av_free(pixels);
}

VideoStreamReader::~VideoStreamReader() = default;

VideoStreamReader::OpenResult VideoStreamReader::open(const std::string& path) {
    OpenResult result;
    MediaInput::OpenResult opened =
        MediaInput::open(path, std::chrono::steady_clock::now() + kOpenDeadline);
    if (!opened.input) {
        result.error = opened.error;
        return result;
    }
    auto reader = std::make_unique<VideoStreamReader>();
    reader->input_ = std::move(opened.input);
    reader->format_ = reader->input_->format();
    AVFormatContext* input = reader->format_;
    reader->stream_ = firstPictureStream(input);
    if (reader->stream_ < 0) {
        result.error = "The file has no video track.";
        return result;
    }
    AVStream* stream = input->streams[reader->stream_];
    const AVCodecParameters* parameters = stream->codecpar;
    if (!plausibleSize(parameters->width, parameters->height)) {
        result.error = "The video's picture size (" + std::to_string(parameters->width) + " x " +
                       std::to_string(parameters->height) + ") is not plausible.";
        return result;
    }
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) {
        result.error = "The video's codec cannot be decoded.";
        return result;
    }
    reader->codec_.reset(avcodec_alloc_context3(decoder));
    reader->packet_.reset(av_packet_alloc());
    if (!reader->codec_ || !reader->packet_ ||
        avcodec_parameters_to_context(reader->codec_.get(), parameters) < 0) {
        result.error = "Out of memory.";
        return result;
    }
    AVCodecContext* codec = reader->codec_.get();
    codec->pkt_timebase = stream->time_base;
    codec->thread_count =
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxCodecThreads));
    if (avcodec_open2(codec, decoder, nullptr) < 0) {
        result.error = "The video's decoder does not start.";
        return result;
    }

    reader->timeBase_ = av_q2d(stream->time_base);
    // Movie time follows the sound: its 0 is where the first sound track starts.
    const int sound = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVStream* clock = sound >= 0 ? input->streams[sound] : stream;
    if (clock->start_time != AV_NOPTS_VALUE) {
        reader->origin_ = static_cast<double>(clock->start_time) * av_q2d(clock->time_base);
    }
    const AVRational rate = av_guess_frame_rate(input, stream, nullptr);
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) >= kLowestRate &&
        av_q2d(rate) <= kHighestRate) {
        reader->frameRate_ = av_q2d(rate);
    } else {
        reader->frameRate_ = kFallbackRate;
    }
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        reader->duration_ =
            static_cast<double>(start + stream->duration) * reader->timeBase_ - reader->origin_;
    } else if (input->duration > 0) {
        reader->duration_ = static_cast<double>(input->duration) / AV_TIME_BASE;
    }
    reader->displayWidth_ = parameters->width;
    reader->displayHeight_ = parameters->height;
    const AVRational aspect = av_guess_sample_aspect_ratio(input, stream, nullptr);
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den) {
        const double pixelAspect = av_q2d(aspect);
        if (pixelAspect > 1) {
            reader->displayWidth_ = std::min<int>(
                kMaxSide, static_cast<int>(std::lround(parameters->width * pixelAspect)));
        } else {
            reader->displayHeight_ = std::min<int>(
                kMaxSide, static_cast<int>(std::lround(parameters->height / pixelAspect)));
        }
    }
    // Reading a regular file never blocks; from here on only the decoder's end stops it.
    reader->input_->clearDeadline();
    result.reader = std::move(reader);
    return result;
}

double VideoStreamReader::keyFrameAtOrBefore(double seconds) const {
    AVStream* stream = format_->streams[stream_];
    const auto ticks = std::llround((seconds + origin_) / timeBase_);
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(stream, ticks, AVSEEK_FLAG_BACKWARD);
    if (entry == nullptr || entry->timestamp == AV_NOPTS_VALUE) {
        return -1;
    }
    return std::max(0.0, static_cast<double>(entry->timestamp) * timeBase_ - origin_);
}

bool VideoStreamReader::seek(double seconds) {
    const auto ticks = std::llround((seconds + origin_) / timeBase_);
    const bool sought = avformat_seek_file(format_, stream_, INT64_MIN, ticks, ticks, 0) >= 0 ||
                        av_seek_frame(format_, stream_, ticks, AVSEEK_FLAG_BACKWARD) >= 0;
    if (!sought) {
        return seekToFileStart();  // formats that cannot seek by time can still start over
    }
    restart(seconds <= 0);
    return true;
}

bool VideoStreamReader::seekToFileStart() {
    const bool sought = (format_->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0 &&
                        av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
    restart(true);
    return sought;
}

void VideoStreamReader::restart(bool atFileStart) {
    avcodec_flush_buffers(codec_.get());
    draining_ = false;
    hasLastStart_ = false;
    fromFileStart_ = atFileStart;
}

VideoStreamReader::Next VideoStreamReader::next(AVFrame* picture, double* start) {
    AVCodecContext* codec = codec_.get();
    for (;;) {
        const int received = avcodec_receive_frame(codec, picture);
        if (received == 0) {
            // A picture without a time stamp of its own (MPEG program streams stamp only some)
            // follows the one before; FFmpeg's guess from the decoding time stamp would be a
            // frame early.
            double seconds = 0;
            if (picture->pts != AV_NOPTS_VALUE) {
                seconds = static_cast<double>(picture->pts) * timeBase_ - origin_;
            } else if (hasLastStart_) {
                seconds = lastStart_ + frameDuration();
            } else if (picture->best_effort_timestamp != AV_NOPTS_VALUE) {
                seconds = static_cast<double>(picture->best_effort_timestamp) * timeBase_ - origin_;
            }
            if (fromFileStart_ && seconds <= kLeadInSeconds) {
                seconds = std::min(seconds, 0.0);  // the track's first picture: up from time 0
            }
            fromFileStart_ = false;
            lastStart_ = seconds;
            hasLastStart_ = true;
            *start = seconds;
            return Next::Picture;
        }
        if (received != AVERROR(EAGAIN) || draining_) {
            return Next::End;
        }
        const int read = av_read_frame(format_, packet_.get());
        if (read < 0) {
            draining_ = true;  // the end, a read error or the interrupt: give what is held
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            // A damaged packet is passed over; the pictures that depend on it come out as the
            // codec conceals them.
            avcodec_send_packet(codec, packet_.get());
        }
        av_packet_unref(packet_.get());
    }
}

bool VideoStreamReader::fitOutput(int width, int height, int* outWidth, int* outHeight) const {
    double scale = 1;
    if (width > 0 && height > 0) {
        scale = std::min({1.0, static_cast<double>(width) / displayWidth_,
                          static_cast<double>(height) / displayHeight_});
    }
    const double pixels = scale * scale * displayWidth_ * displayHeight_;
    if (pixels > static_cast<double>(kMaxOutputPixels)) {
        scale *= std::sqrt(static_cast<double>(kMaxOutputPixels) / pixels);
    }
    const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
    *outWidth = std::max(1, static_cast<int>(std::lround(displayWidth_ * scale)));
    *outHeight = std::max(1, static_cast<int>(std::lround(displayHeight_ * scale)));
    // Shrinking by less than this saves too little memory to be worth a pass of the scaler.
    constexpr double kWorthShrinking = 0.75;
    if (int64_t{*outWidth} * *outHeight >=
        kWorthShrinking * parameters->width * parameters->height) {
        *outWidth = parameters->width;
        *outHeight = parameters->height;
        return false;
    }
    return true;
}

int64_t VideoStreamReader::keptBytes(int width, int height) const {
    int keptWidth = 0;
    int keptHeight = 0;
    const auto format = fitOutput(width, height, &keptWidth, &keptHeight)
                            ? AV_PIX_FMT_YUV420P
                            : static_cast<AVPixelFormat>(codec_->pix_fmt);
    const int bytes = av_image_get_buffer_size(format, keptWidth, keptHeight, 1);
    // A format not known yet (before the first picture): as much as painted pixels.
    return bytes > 0 ? bytes : int64_t{keptWidth} * keptHeight * 4;
}

FramePtr VideoStreamReader::keep(const AVFrame* picture, int width, int height) {
    int keptWidth = 0;
    int keptHeight = 0;
    FramePtr kept(av_frame_alloc());
    if (!kept) {
        return nullptr;
    }
    if (!fitOutput(width, height, &keptWidth, &keptHeight)) {
        return av_frame_ref(kept.get(), picture) == 0 ? std::move(kept) : nullptr;
    }
    const auto format = static_cast<AVPixelFormat>(picture->format);
    // Area averaging: a picture shrunk to a panel stays sharp without shimmering.
    shrinker_.reset(sws_getCachedContext(shrinker_.release(), picture->width, picture->height,
                                         format, keptWidth, keptHeight, AV_PIX_FMT_YUV420P,
                                         SWS_AREA, nullptr, nullptr, nullptr));
    kept->format = AV_PIX_FMT_YUV420P;
    kept->width = keptWidth;
    kept->height = keptHeight;
    if (!shrinker_ || av_frame_get_buffer(kept.get(), 0) < 0) {
        return nullptr;
    }
    av_frame_copy_props(kept.get(), picture);  // the colour matrix goes with the pixels
    if (format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
        format == AV_PIX_FMT_YUVJ444P) {
        kept->color_range = AVCOL_RANGE_MPEG;  // the scaler has narrowed the full range
    }
    sws_scale(shrinker_.get(), picture->data, picture->linesize, 0, picture->height, kept->data,
              kept->linesize);
    return kept;
}

std::shared_ptr<VideoFrame> VideoStreamReader::paint(const AVFrame* kept, double start,
                                                     double end) {
    // A picture kept at its decoded size is shown with its pixel aspect by the view; one
    // shrunk is already of the aspect it is seen with.
    const int width = kept->width;
    const int height = kept->height;
    const auto format = static_cast<AVPixelFormat>(kept->format);
    painter_.reset(sws_getCachedContext(painter_.release(), width, height, format, width, height,
                                        AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr));
    if (!painter_) {
        return nullptr;
    }
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
        // Files often leave their colour matrix unstated: high-definition pictures are then
        // BT.709, smaller ones BT.601, as their encoders assume.
        const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
        int matrix = kept->colorspace;
        if (matrix == AVCOL_SPC_UNSPECIFIED || matrix == AVCOL_SPC_RGB) {
            matrix = parameters->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        }
        constexpr int kUnit = 1 << 16;  // brightness 0, contrast and saturation 1 in 16.16
        sws_setColorspaceDetails(painter_.get(), sws_getCoefficients(matrix),
                                 isFullRange(kept) ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 0, kUnit, kUnit);
    }
    auto frame = std::make_shared<VideoFrame>();
    frame->width = width;
    frame->height = height;
    frame->stride = FFALIGN(width * 4, kRowAlignment);
    frame->start = start;
    frame->end = end;
    frame->pixels.reset(
        static_cast<uint8_t*>(av_malloc(static_cast<size_t>(frame->stride) * height)));
    if (!frame->pixels) {
        return nullptr;
    }
    uint8_t* planes[4] = {frame->pixels.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {frame->stride, 0, 0, 0};
    sws_scale(painter_.get(), kept->data, kept->linesize, 0, height, planes, strides);
    return frame;
}

}  // namespace rz::media
