// Reversed pictures: the source is scanned once for its key frames and the times of its
// frames; then, from the last group of pictures to the first, each group is decoded from its
// key frame and its frames are encoded last first. Only a window of decoded frames is held at
// a time (a group is decoded again for each window), so a long group costs time, not memory.

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/writing/movie_video.h"

namespace rz::media {

namespace {

// Decoded frames held at once: 32 frames of 1080p video are about 100 MB.
constexpr size_t kWindowFrames = 32;

struct Group {
    int64_t keyDts = 0;
    std::vector<int64_t> pts;  // every frame of the group, in presentation order
};

class ReversedVideo final : public VideoPackets {
public:
    std::string open(std::unique_ptr<MediaInput> input, int index, AVFormatContext* output,
                     float rate);
    int next(AVPacket* packet) override;
    AVStream* stream() const override { return stream_; }
    double done() const override {
        return frames_ > 0 ? static_cast<double>(encoded_) / static_cast<double>(frames_) : 1.0;
    }

private:
    bool scan();
    int decodeWindow();
    int sendNextFrame();

    std::unique_ptr<MediaInput> input_;
    int index_ = -1;
    AVStream* stream_ = nullptr;
    CodecContextPtr decoder_;
    CodecContextPtr encoder_;
    SwsContextPtr scaler_;
    PacketPtr packet_;
    std::vector<Group> groups_;
    int64_t frames_ = 0;
    int64_t encoded_ = 0;
    // Where the reading stands: group `group_`, frames [windowStart_, windowEnd_) of it.
    int group_ = -1;
    size_t windowEnd_ = 0;
    std::vector<FramePtr> window_;  // decoded, converted for the encoder, latest first
    bool sentEnd_ = false;
};

bool ReversedVideo::scan() {
    AVFormatContext* format = input_->format();
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return false;
    }
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == index_) {
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if ((packet->flags & AV_PKT_FLAG_KEY) || groups_.empty()) {
                groups_.push_back({packet->dts != AV_NOPTS_VALUE ? packet->dts : pts, {}});
            }
            groups_.back().pts.push_back(pts);
            ++frames_;
        }
        av_packet_unref(packet.get());
    }
    for (Group& group : groups_) {
        std::sort(group.pts.begin(), group.pts.end());
    }
    group_ = static_cast<int>(groups_.size()) - 1;
    windowEnd_ = group_ >= 0 ? groups_.back().pts.size() : 0;
    return frames_ > 0;
}

std::string ReversedVideo::open(std::unique_ptr<MediaInput> input, int index,
                                AVFormatContext* output, float rate) {
    input_ = std::move(input);
    index_ = index;
    AVFormatContext* format = input_->format();
    if (std::string error = openPictureDecoder(format, index, &decoder_); !error.empty()) {
        return error;
    }
    const AVStream* source = format->streams[index];
    packet_.reset(av_packet_alloc());
    if (!packet_) {
        return "Out of memory writing the movie.";
    }
    if (!scan()) {
        return "The track's video has no pictures to write.";
    }

    AVStream* stream = nullptr;
    if (std::string error = openPictureEncoder(source, output, rate, &encoder_, &stream);
        !error.empty()) {
        return error;
    }
    stream_ = stream;
    const AVCodecContext* c = encoder_.get();
    scaler_.reset(sws_getContext(c->width, c->height, decoder_->pix_fmt, c->width, c->height,
                                 c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) {
        return "The track's pictures cannot be converted for the encoder.";
    }
    return {};
}

// Decodes the current group from its key frame and keeps the frames of the window, converted.
int ReversedVideo::decodeWindow() {
    const Group& group = groups_[static_cast<size_t>(group_)];
    const size_t windowStart = windowEnd_ > kWindowFrames ? windowEnd_ - kWindowFrames : 0;
    const int64_t first = group.pts[windowStart];
    const int64_t last = group.pts[windowEnd_ - 1];
    AVFormatContext* format = input_->format();
    if (const int r = av_seek_frame(format, index_, group.keyDts, AVSEEK_FLAG_BACKWARD); r < 0) {
        return r;
    }
    avcodec_flush_buffers(decoder_.get());
    window_.clear();
    FramePtr frame(av_frame_alloc());
    bool draining = false;
    while (window_.size() < windowEnd_ - windowStart) {
        if (!draining) {
            const int read = av_read_frame(format, packet_.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder_.get(), nullptr);
            } else if (packet_->stream_index == index_) {
                const bool nextGroup = (packet_->flags & AV_PKT_FLAG_KEY) &&
                                       packet_->dts != AV_NOPTS_VALUE &&
                                       packet_->dts > group.keyDts;
                if (nextGroup) {
                    draining = true;
                    avcodec_send_packet(decoder_.get(), nullptr);
                } else {
                    avcodec_send_packet(decoder_.get(), packet_.get());
                }
            }
            av_packet_unref(packet_.get());
        }
        const int got = avcodec_receive_frame(decoder_.get(), frame.get());
        if (got == AVERROR_EOF) {
            break;
        }
        if (got == AVERROR(EAGAIN)) {
            continue;
        }
        if (got < 0) {
            return got;
        }
        const int64_t pts = frame->best_effort_timestamp;
        if (pts >= first && pts <= last) {
            FramePtr converted(av_frame_alloc());
            converted->format = encoder_->pix_fmt;
            converted->width = encoder_->width;
            converted->height = encoder_->height;
            if (av_frame_get_buffer(converted.get(), 0) < 0 ||
                sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height,
                          converted->data, converted->linesize) < 0) {
                return AVERROR(ENOMEM);
            }
            converted->pts = pts;  // sorted below; replaced by the output time when sent
            window_.push_back(std::move(converted));
        }
        av_frame_unref(frame.get());
    }
    // Latest first, which is the order they are written in.
    std::sort(window_.begin(), window_.end(),
              [](const FramePtr& a, const FramePtr& b) { return a->pts < b->pts; });
    std::reverse(window_.begin(), window_.end());
    windowEnd_ = windowStart;
    return 0;
}

int ReversedVideo::sendNextFrame() {
    while (window_.empty()) {
        if (windowEnd_ == 0) {
            if (--group_ < 0) {
                sentEnd_ = true;
                return avcodec_send_frame(encoder_.get(), nullptr);
            }
            windowEnd_ = groups_[static_cast<size_t>(group_)].pts.size();
        }
        if (const int r = decodeWindow(); r < 0) {
            return r;
        }
    }
    FramePtr frame = std::move(window_.front());
    window_.erase(window_.begin());
    frame->pts = encoded_++;  // frame by frame at the stretched rate
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    return avcodec_send_frame(encoder_.get(), frame.get());
}

int ReversedVideo::next(AVPacket* packet) {
    return nextEncodedPacket(encoder_.get(), stream_, packet, sentEnd_,
                             [this] { return sendNextFrame(); });
}

}  // namespace

std::unique_ptr<VideoPackets> openReversedVideo(std::unique_ptr<MediaInput> input, int index,
                                                AVFormatContext* output, float rate,
                                                std::string* error) {
    auto video = std::make_unique<ReversedVideo>();
    *error = video->open(std::move(input), index, output, rate);
    if (!error->empty()) {
        return nullptr;
    }
    return video;
}

}  // namespace rz::media
