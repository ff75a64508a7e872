// Pictures encoded again in their order, for a container that cannot carry their codec as it
// is (VP8 in QuickTime, Theora in MPEG-4): each decoded frame goes to the encoder at its own
// time stretched by 1/|rate|, so that the pictures keep their place beside the sound.

#include <algorithm>
#include <cmath>
#include <functional>

#include "media/writing/movie_video.h"
#include "media/writing/video_fit.h"

namespace rz::media {

namespace {

// Enough for practice video at any size; the encoder's quality setting decides the rest.
constexpr int64_t kVideoBitRate = 4000000;

// Work is pulled from the far end: next asks the encoder for a packet, and while the encoder lacks
// input feedEncoder pulls a picture from the decoder, which gets its packets from the source. open
// must have succeeded before next or done is called, since both use what it sets up.
class EncodedVideo final : public VideoPackets {
public:
    std::string open(std::unique_ptr<MediaInput> input, int index, AVFormatContext* output,
                     float rate);
    int next(AVPacket* packet) override;
    AVStream* stream() const override { return stream_; }
    double done() const override;

private:
    // Reads and decodes until a picture has gone to the encoder, or sends it the end.
    int feedEncoder();
    int encode(AVFrame* decoded);

    std::unique_ptr<MediaInput> input_;
    int index_ = -1;
    AVStream* stream_ = nullptr;
    CodecContextPtr decoder_;
    CodecContextPtr encoder_;
    SwsContextPtr scaler_;
    PacketPtr packet_;
    FramePtr decoded_;
    AVRational stretched_{1, 1};  // the source's time base, each tick lasting 1/|rate| longer
    int64_t start_ = 0;
    // Below the time of any picture, so the first one keeps its own time, even a negative one, and
    // adding 1 cannot overflow.
    int64_t lastPts_ = INT64_MIN;
    // The source ends before the encoder is told so: between the two flags the decoder still hands
    // out the pictures it held back.
    bool readEnded_ = false;
    bool sentEnd_ = false;
};

std::string EncodedVideo::open(std::unique_ptr<MediaInput> input, int index,
                               AVFormatContext* output, float rate) {
    input_ = std::move(input);
    index_ = index;
    AVFormatContext* format = input_->format();
    if (std::string error = openPictureDecoder(format, index, &decoder_); !error.empty()) {
        return error;
    }
    const AVStream* source = format->streams[index];
    packet_.reset(av_packet_alloc());
    decoded_.reset(av_frame_alloc());
    if (!packet_ || !decoded_) {
        return "Out of memory writing the movie.";
    }
    decoder_->pkt_timebase = source->time_base;
    if (std::string error = openPictureEncoder(source, output, rate, &encoder_, &stream_);
        !error.empty()) {
        return error;
    }
    // A source in 1/1000 s at rate 0.5 gives ticks of 1/500 s, so a picture at tick 40 moves from
    // 0.04 s to 0.08 s. The sign of the rate plays no part.
    stretched_ = av_div_q(source->time_base, av_d2q(std::fabs(static_cast<double>(rate)), 1 << 16));
    // The start of the whole container, not of this stream, so a video that begins after the sound
    // keeps that delay. A start of 500000 microseconds is 500 ticks of 1/1000 s, and a picture
    // stamped 540 counts as 40.
    start_ = format->start_time != AV_NOPTS_VALUE
                 ? av_rescale_q(format->start_time, AV_TIME_BASE_Q, source->time_base)
                 : 0;
    return {};
}

// Scales and converts one decoded picture to the encoder's size and pixel format, then sends it
// with its output time. The result is 0 or a negative FFmpeg error.
int EncodedVideo::encode(AVFrame* decoded) {
    AVCodecContext* c = encoder_.get();
    // The cached call keeps the scaler while the picture's size and format stay the same, and
    // otherwise frees it and makes another, so a change in mid-stream still fits the encoder.
    // Ownership is released first because that call may free the old one.
    scaler_.reset(sws_getCachedContext(scaler_.release(), decoded->width, decoded->height,
                                       static_cast<AVPixelFormat>(decoded->format), c->width,
                                       c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr,
                                       nullptr));
    // A new frame for each picture, as the encoder may hold a reference to earlier ones while it
    // looks ahead.
    FramePtr converted(av_frame_alloc());
    if (!scaler_ || !converted) {
        return AVERROR(ENOMEM);
    }
    converted->format = c->pix_fmt;
    converted->width = c->width;
    converted->height = c->height;
    if (av_frame_get_buffer(converted.get(), 0) < 0 ||
        sws_scale(scaler_.get(), decoded->data, decoded->linesize, 0, decoded->height,
                  converted->data, converted->linesize) < 0) {
        return AVERROR(ENOMEM);
    }
    const int64_t source = decoded->best_effort_timestamp != AV_NOPTS_VALUE
                               ? decoded->best_effort_timestamp - start_
                               : lastPts_ + 1;
    // At 25 pictures a second a tick is 40 ms: pictures at 40 and 50 ms both round to tick 1, and
    // the second is moved to tick 2.
    const auto rounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);
    // Never two pictures at one time, which the encoder refuses.
    lastPts_ = std::max(lastPts_ + 1, av_rescale_q_rnd(source, stretched_, c->time_base, rounding));
    converted->pts = lastPts_;
    return avcodec_send_frame(c, converted.get());
}

// The decoder is emptied before another packet is read, so it has room for the packet it is then
// given. One packet may yield no picture yet, hence the loop.
int EncodedVideo::feedEncoder() {
    for (;;) {
        const int got = avcodec_receive_frame(decoder_.get(), decoded_.get());
        if (got == 0) {
            const int sent = encode(decoded_.get());
            av_frame_unref(decoded_.get());
            return sent;
        }
        if (got == AVERROR_EOF) {
            // Set along with the encoder's flush, after which nextEncodedPacket only drains and
            // does not call here again.
            sentEnd_ = true;
            return avcodec_send_frame(encoder_.get(), nullptr);
        }
        if (got != AVERROR(EAGAIN)) {
            return got;
        }
        if (readEnded_) {
            return AVERROR_EOF;  // a decoder that neither drains nor ends
        }
        const int read = av_read_frame(input_->format(), packet_.get());
        if (read == AVERROR_EOF) {
            readEnded_ = true;
            // A null packet starts draining: the decoder gives up its delayed pictures, then
            // reports its end.
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        if (read < 0) {
            return read;
        }
        if (packet_->stream_index == index_) {
            // A damaged packet is passed over; the pictures after it still come.
            avcodec_send_packet(decoder_.get(), packet_.get());
        }
        av_packet_unref(packet_.get());
    }
}

int EncodedVideo::next(AVPacket* packet) {
    // The flag goes by reference because feedEncoder changes it while the loop in
    // nextEncodedPacket is running.
    return nextEncodedPacket(encoder_.get(), stream_, packet, sentEnd_,
                             [this] { return feedEncoder(); });
}

double EncodedVideo::done() const {
    // Progress is the read position in the file; the floor of 1 avoids dividing by zero when no
    // size is known.
    const int64_t bytes = std::max<int64_t>(1, input_->fileBytes());
    return std::clamp(static_cast<double>(avio_tell(input_->format()->pb)) / bytes, 0.0, 1.0);
}

}  // namespace

// The encoder is asked for output before it is fed, so finished packets leave first and one
// picture at a time goes in only on demand.
int nextEncodedPacket(AVCodecContext* encoder, const AVStream* stream, AVPacket* packet,
                      const bool& sentEnd, const std::function<int()>& feed) {
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        if (received == 0) {
            // The stream's time base is read for each packet because the muxer may change it when
            // the header is written. With 1/25 and 1/12800, tick 3 becomes 1536.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            return 1;
        }
        if (received == AVERROR_EOF) {
            return 0;
        }
        // Once the end is sent, a request for more input is returned as an error, since there is
        // nothing left to feed.
        if (received != AVERROR(EAGAIN) || sentEnd) {
            return received;
        }
        if (const int r = feed(); r < 0) {
            return r;
        }
    }
}

std::string openPictureDecoder(AVFormatContext* format, int index, CodecContextPtr* decoder) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard =
            static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* source = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(source->codecpar->codec_id);
    if (!codec) {
        return "The track's video is in a format that cannot be decoded.";
    }
    // The parameters must be copied before opening, as they carry the codec's setup data and the
    // picture size.
    decoder->reset(avcodec_alloc_context3(codec));
    if (!*decoder || avcodec_parameters_to_context(decoder->get(), source->codecpar) < 0 ||
        avcodec_open2(decoder->get(), codec, nullptr) < 0) {
        return "The track's video cannot be decoded.";
    }
    return {};
}

std::string openPictureEncoder(const AVStream* source, AVFormatContext* output, float rate,
                               CodecContextPtr* encoder, AVStream** stream) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    // MPEG-4 steps in both when libx264 is not built in and when the container does not take
    // H.264.
    if (!codec || !carriesAsItIs(output->oformat->name, AV_CODEC_ID_H264)) {
        codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    }
    *stream = avformat_new_stream(output, nullptr);
    encoder->reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!*stream || !*encoder) {
        return "This system has no video encoder to write the pictures with.";
    }
    AVCodecContext* c = encoder->get();
    // 25 pictures a second stands in where the source states no average rate.
    const AVRational frameRate =
        source->avg_frame_rate.num > 0 ? source->avg_frame_rate : AVRational{25, 1};
    // 30 pictures a second at rate 2 become 60, with a time base of 1/60 s. Reversed video counts
    // its pictures in these ticks, one per picture.
    const AVRational outRate =
        av_mul_q(frameRate, av_d2q(std::fabs(static_cast<double>(rate)), 1 << 16));
    c->width = source->codecpar->width;
    c->height = source->codecpar->height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;  // what every player decodes
    c->sample_aspect_ratio = source->codecpar->sample_aspect_ratio;
    c->time_base = av_inv_q(outRate);
    c->framerate = outRate;
    c->bit_rate = kVideoBitRate;
    // Such containers keep the codec's headers once, in the file's own header. The flag has to be
    // set before the encoder opens, which is when those headers are made.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The stream's parameters are taken only after opening, when the encoder has filled them in.
    if (avcodec_open2(c, codec, nullptr) < 0 ||
        avcodec_parameters_from_context((*stream)->codecpar, c) < 0) {
        return "The video encoder cannot be set up.";
    }
    (*stream)->time_base = c->time_base;
    (*stream)->avg_frame_rate = outRate;
    (*stream)->sample_aspect_ratio = c->sample_aspect_ratio;
    return {};
}

std::unique_ptr<VideoPackets> openEncodedVideo(std::unique_ptr<MediaInput> input, int index,
                                               AVFormatContext* output, float rate,
                                               std::string* error) {
    // The object owns the input from here on, so a failed open also releases the source when it is
    // destroyed.
    auto video = std::make_unique<EncodedVideo>();
    *error = video->open(std::move(input), index, output, rate);
    if (!error->empty()) {
        return nullptr;
    }
    return video;
}

}  // namespace rz::media
