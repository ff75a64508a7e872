// The video of a written movie copied from the source packet by packet, its timestamps
// stretched by 1/|rate|.

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/writing/movie_video.h"
#include "media/writing/movie_writer.h"
#include "media/writing/video_fit.h"

namespace rz::media {

namespace {

// The source's video stream copied packet by packet, its timestamps stretched by 1/|rate|.
class VideoCopy final : public VideoPackets {
public:
    std::string open(std::unique_ptr<MediaInput> input, int index, AVFormatContext* output,
                     float rate);
    int next(AVPacket* packet) override;
    double done() const override;
    AVStream* stream() const override { return stream_; }

private:
    int retime(AVPacket* packet) const;

    std::unique_ptr<MediaInput> input_;
    int sourceIndex_ = -1;
    AVStream* stream_ = nullptr;
    AVRational stretched_{1, 1};  // the source's time base, each tick lasting 1/|rate| longer
    int64_t start_ = 0;
    // H.264 and HEVC as MP4 stores them, rewritten with start codes for containers that want
    // them (AVI); empty where the packets pass as they are.
    BsfContextPtr annexB_;
    bool readEnded_ = false;
};

// The filter a stream needs to go into `output` as it is, or none.
const char* annexBFilter(const AVFormatContext* output, const AVCodecParameters* parameters) {
    const bool mp4Style = parameters->extradata_size > 0 && parameters->extradata[0] == 1;
    if (std::string(output->oformat->name) != "avi" || !mp4Style) {
        return nullptr;
    }
    if (parameters->codec_id == AV_CODEC_ID_H264) {
        return "h264_mp4toannexb";
    }
    return parameters->codec_id == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb" : nullptr;
}

// Why the video cannot go into `output`, naming only the other containers that take `codec` as
// it is.
std::string videoRefusal(const AVOutputFormat* output, AVCodecID codec) {
    std::vector<std::string> fitting;
    std::vector<std::string> asked{output->name};
    for (const WritableFormat& row : writableFormats()) {
        const std::string& muxer = row.format.muxer;
        if (!row.format.video || std::find(asked.begin(), asked.end(), muxer) != asked.end()) {
            continue;  // sound only, or a second extension of a container already asked
        }
        asked.push_back(muxer);
        if (carriesAsItIs(muxer, codec)) {
            fitting.push_back(std::string(".") + row.extension);
        }
    }
    const std::string start = "The track's video cannot be carried in this kind of file";
    if (fitting.empty()) {
        return start + ", nor in any other that Rehearza writes.";
    }
    std::string choices = fitting.front();
    for (size_t i = 1; i < fitting.size(); ++i) {
        choices += (i + 1 == fitting.size() ? " or " : ", ") + fitting[i];
    }
    return start + "; choose " + choices + ".";
}

std::string VideoCopy::open(std::unique_ptr<MediaInput> input, int index, AVFormatContext* output,
                            float rate) {
    AVFormatContext* format = input->format();
    const AVStream* source = format->streams[index];
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard =
            static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    stream_ = avformat_new_stream(output, nullptr);
    if (!stream_ || avcodec_parameters_copy(stream_->codecpar, source->codecpar) < 0) {
        return "Out of memory writing the movie.";
    }
    if (const char* name = annexBFilter(output, source->codecpar)) {
        AVBSFContext* filter = nullptr;
        const AVBitStreamFilter* kind = av_bsf_get_by_name(name);
        if (!kind || av_bsf_alloc(kind, &filter) < 0) {
            return videoRefusal(output->oformat, source->codecpar->codec_id);
        }
        annexB_.reset(filter);
        filter->time_base_in = source->time_base;
        if (avcodec_parameters_copy(filter->par_in, source->codecpar) < 0 ||
            av_bsf_init(filter) < 0 ||
            avcodec_parameters_copy(stream_->codecpar, filter->par_out) < 0) {
            return videoRefusal(output->oformat, source->codecpar->codec_id);
        }
    }
    stream_->codecpar->codec_tag = 0;  // the container's own tag for the codec
    stream_->sample_aspect_ratio = source->sample_aspect_ratio;
    const AVRational speed = av_d2q(std::fabs(static_cast<double>(rate)), 1 << 16);
    stretched_ = av_div_q(source->time_base, speed);
    AVRational frameRate =
        source->avg_frame_rate.num > 0 ? source->avg_frame_rate : source->r_frame_rate;
    if (frameRate.num > 0) {
        stream_->avg_frame_rate = av_mul_q(frameRate, speed);
    }
    // AVI counts time in frames: its time base must be the frame duration; the others keep
    // the source's resolution.
    const bool countsFrames = std::string(output->oformat->name) == "avi";
    stream_->time_base =
        countsFrames && frameRate.num > 0 ? av_inv_q(stream_->avg_frame_rate) : stretched_;
    start_ = format->start_time != AV_NOPTS_VALUE
                 ? av_rescale_q(format->start_time, AV_TIME_BASE_Q, source->time_base)
                 : 0;
    sourceIndex_ = index;
    input_ = std::move(input);
    return {};
}

int VideoCopy::next(AVPacket* packet) {
    for (;;) {
        if (annexB_) {
            const int filtered = av_bsf_receive_packet(annexB_.get(), packet);
            if (filtered == AVERROR_EOF) {
                return 0;
            }
            if (filtered < 0 && filtered != AVERROR(EAGAIN)) {
                return filtered;
            }
            if (filtered == 0) {
                return retime(packet);
            }
            if (readEnded_) {
                return 0;
            }
        }
        const int read = av_read_frame(input_->format(), packet);
        if (read == AVERROR_EOF) {
            readEnded_ = true;
            if (!annexB_) {
                return 0;
            }
            av_bsf_send_packet(annexB_.get(), nullptr);
            continue;
        }
        if (read < 0) {
            return read;
        }
        if (packet->stream_index != sourceIndex_) {
            av_packet_unref(packet);
            continue;
        }
        if (annexB_) {
            if (const int r = av_bsf_send_packet(annexB_.get(), packet); r < 0) {
                return r;
            }
            continue;
        }
        return retime(packet);
    }
}

int VideoCopy::retime(AVPacket* packet) const {
    const auto rounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts =
            av_rescale_q_rnd(packet->pts - start_, stretched_, stream_->time_base, rounding);
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts =
            av_rescale_q_rnd(packet->dts - start_, stretched_, stream_->time_base, rounding);
    }
    packet->duration = av_rescale_q(packet->duration, stretched_, stream_->time_base);
    packet->pos = -1;
    packet->stream_index = stream_->index;
    return 1;
}

double VideoCopy::done() const {
    const int64_t bytes = std::max<int64_t>(1, input_->fileBytes());
    return std::clamp(static_cast<double>(avio_tell(input_->format()->pb)) / bytes, 0.0, 1.0);
}

}  // namespace

std::unique_ptr<VideoPackets> openCopiedVideo(std::unique_ptr<MediaInput> input, int index,
                                              AVFormatContext* output, float rate,
                                              std::string* error) {
    const AVCodecID codec = input->format()->streams[index]->codecpar->codec_id;
    if (!carriesAsItIs(output->oformat->name, codec)) {
        // A codec the container does not carry: its pictures are encoded again.
        return openEncodedVideo(std::move(input), index, output, rate, error);
    }
    auto copy = std::make_unique<VideoCopy>();
    *error = copy->open(std::move(input), index, output, rate);
    if (!error->empty()) {
        return nullptr;
    }
    return copy;
}

}  // namespace rz::media
