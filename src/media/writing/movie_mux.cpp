/*
 * Writes one movie or sound file: muxMovie creates the output container, adds a sound stream
 * encoded from a SoundRender and a video stream taken from the source, then writes header, packets
 * and trailer. Sound is pulled through SoundEncoder, which converts it and cuts it into
 * encoder-sized frames. Pictures come through the VideoPackets interface, served by VideoCopy when
 * the packets can pass as they are and by the reversed or encoded variants otherwise. Both kinds
 * of stream belong to the output context and have to be added before its header is written. The
 * packet loop in interleave then pulls from each side and writes the earlier packet first.
 * Functions that return a string report success as an empty one.
 */
#include "media/writing/movie_mux.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
}

#include "media/common/ffmpeg_log.h"
#include "media/source/media_input.h"
#include "media/writing/movie_video.h"
#include "media/writing/video_fit.h"

namespace rz::media {

namespace {

// Fixed at stereo: the buffer sizes, the resampler's input layout and the two plane pointers in
// feed all count on it.
constexpr int kChannels = 2;
// Transparent for music at 44.1 and 48 kHz, in AAC and in MP3 alike.
constexpr int64_t kAudioBitRate = 256000;
// Frames of sound per packet for encoders that take any size (PCM): about 0.1 s, small enough
// to interleave finely with the pictures.
constexpr int kVariableFrameSize = 4096;
// Limits the opening of a source only; openVideo lifts it before the long reading starts.
constexpr auto kOpenTimeout = std::chrono::seconds(5);

// av_audio_fifo_free takes the pointer itself, while av_bsf_free below wants its address and nulls
// it, which here only touches the parameter's copy.
struct FifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFreer>;
struct BsfFreer {
    void operator()(AVBSFContext* context) const { av_bsf_free(&context); }
};
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFreer>;

// An output context: its file is closed (if still open) and the context freed.
struct OutputFreer {
    // avformat_free_context does not close pb, so the file is closed first. After muxMovie's own
    // successful close pb is null and avio_closep does nothing.
    void operator()(AVFormatContext* context) const {
        if (context) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFreer>;

// Encodes the rendered sound, a frame at a time, into packets of one output stream.
class SoundEncoder {
public:
    // Must succeed before any other call. Adds the stream to `output` and keeps a pointer to
    // `sound`, so both have to outlive the encoder's use.
    std::string open(AVFormatContext* output, const std::string& codecName, SoundRender& sound);
    // 1 and a packet in the stream's time base, 0 at the end, or an FFmpeg error.
    int next(AVPacket* packet);
    double done() const { return sound_->done(); }
    AVStream* stream() const { return stream_; }
    // Why the sound stopped coming, when it did.
    const std::string& renderError() const { return sound_->error(); }

private:
    bool feed();
    int sendFrame();

    // Borrowed from the caller of open; it is read further on each feed.
    SoundRender* sound_ = nullptr;
    // Owned by the output context, not by this class.
    AVStream* stream_ = nullptr;
    CodecContextPtr codec_;
    SwrContextPtr resampler_;
    // Holds converted sound in the encoder's sample format, evening out the resampler's irregular
    // block sizes into frames of frameSize_.
    FifoPtr fifo_;
    FramePtr frame_;
    // This and converted_ are scratch for feed, kept as members so that their memory is reused
    // from block to block.
    std::vector<float> rendered_;
    std::vector<uint8_t> converted_;
    int frameSize_ = 0;
    int64_t pts_ = 0;  // output frames sent to the encoder
    // Set once the render has given its last block and the resampler's tail has been fetched; from
    // then on a frame shorter than frameSize_ may be sent.
    bool inputDone_ = false;
    // Guards the null frame that tells the encoder to flush, so that it is sent once.
    bool sentEnd_ = false;
};

// The encoder's supported rate closest to `rate`. A null list means no restriction, and the list
// ends with a zero. With 44100, 48000 and 32000 on offer, 96000 gives 48000. On a tie the earlier
// entry stays, as the comparison is strict.
int nearestRate(const AVCodec* codec, int rate) {
    if (!codec->supported_samplerates) {
        return rate;
    }
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (std::abs(*r - rate) < std::abs(best - rate)) {
            best = *r;
        }
    }
    return best;
}

std::string SoundEncoder::open(AVFormatContext* output, const std::string& codecName,
                               SoundRender& sound) {
    sound_ = &sound;
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName.c_str());
    if (!codec) {
        return "This system has no " + codecName + " encoder to write the sound with.";
    }
    stream_ = avformat_new_stream(output, nullptr);
    codec_.reset(avcodec_alloc_context3(codec));
    frame_.reset(av_frame_alloc());
    if (!stream_ || !codec_ || !frame_) {
        return "Out of memory writing the movie.";
    }
    AVCodecContext* c = codec_.get();
    // The encoder's first listed format is taken, whatever it is, because the resampler below
    // converts the rendered floats to it; an encoder that lists none gets interleaved float.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLT;
    c->sample_rate = nearestRate(codec, sound.sampleRate());
    av_channel_layout_default(&c->ch_layout, kChannels);
    // One tick is one sample frame, which lets sendFrame use its running frame count directly as
    // the time stamp.
    c->time_base = AVRational{1, c->sample_rate};
    // PCM has no bit rate to choose: it follows from the sample rate and the sample size.
    if (codec->type == AVMEDIA_TYPE_AUDIO && codecName.rfind("pcm_", 0) != 0) {
        c->bit_rate = kAudioBitRate;
    }
    // Containers with this flag keep the codec's setup data in their header rather than in the
    // packets. The encoder must know before avcodec_open2, since it produces that data there for
    // codecpar.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (codecName == "aac") {
        // FFmpeg's own AAC encoder: its fast coder is the better one at high bit rates and
        // takes half the time of the default, which otherwise is the slowest stage of a write.
        av_opt_set(c->priv_data, "aac_coder", "fast", 0);
    }
    if (avcodec_open2(c, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(stream_->codecpar, c) < 0) {
        return "The sound encoder " + codecName + " cannot be set up.";
    }
    // Only a wish: avformat_write_header may choose another time base, which is why next rescales
    // each packet to the stream's current one.
    stream_->time_base = c->time_base;
    // Encoders with a fixed frame, such as AAC with 1024 samples, set frame_size when opened, so
    // this has to come after avcodec_open2.
    frameSize_ = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0
                     ? kVariableFrameSize
                     : c->frame_size;

    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, kChannels);
    SwrContext* resampler = nullptr;
    const int made =
        swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &stereo,
                            AV_SAMPLE_FMT_FLT, sound.sampleRate(), 0, nullptr);
    // Taken over before `made` is checked, so that the early return below frees it too.
    resampler_.reset(resampler);
    // The size is only a starting one; av_audio_fifo_write enlarges the FIFO when a block does not
    // fit.
    fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, kChannels, frameSize_));
    if (made < 0 || swr_init(resampler) < 0 || !fifo_) {
        return "The sound cannot be converted for the encoder.";
    }
    return {};
}

// Converts the next block of the rendered sound (or the resampler's tail) into the FIFO.
bool SoundEncoder::feed() {
    rendered_.resize(static_cast<size_t>(kVariableFrameSize) * kChannels);
    // Sample frames read: negative is a failure whose reason renderError gives, and 0 is the end
    // of the sound.
    const int64_t read = sound_->read(rendered_.data(), kVariableFrameSize);
    if (read < 0) {
        return false;
    }
    const int count = static_cast<int>(read);
    // An upper bound that includes what the resampler still holds from earlier blocks. From 44100
    // to 48000 Hz, a block of 4096 frames can become about 4459. The extra one keeps the buffer
    // from being empty when nothing is left to flush.
    const int capacity = swr_get_out_samples(resampler_.get(), count) + 1;
    const int bytes = av_get_bytes_per_sample(codec_->sample_fmt);
    const bool planar = av_sample_fmt_is_planar(codec_->sample_fmt) != 0;
    // Planar formats have a plane per channel, each of `capacity` samples. Packed ones put both
    // channels in the first plane, which is therefore twice as long, and the second pointer goes
    // unused.
    const size_t planeBytes =
        static_cast<size_t>(capacity) * static_cast<size_t>(bytes) * (planar ? 1 : kChannels);
    converted_.resize(planeBytes * kChannels);
    uint8_t* planes[kChannels] = {converted_.data(), converted_.data() + planeBytes};
    const uint8_t* in = count > 0 ? reinterpret_cast<const uint8_t*>(rendered_.data()) : nullptr;
    // A null input with count 0 makes the resampler hand out its delayed tail, without which the
    // last moments of the sound would be missing.
    const int got =
        swr_convert(resampler_.get(), planes, capacity, count > 0 ? &in : nullptr, count);
    if (got < 0) {
        return false;
    }
    if (count == 0) {
        inputDone_ = true;
    }
    // Getting nothing is no failure, as the resampler may keep a small block back for its filter.
    // True thus does not mean that the FIFO grew, and next calls again until it holds enough.
    return got == 0 ||
           av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), got) == got;
}

// Sends one frame from the FIFO to the encoder. With a frame size of 1024 and 2500 frames left at
// the end, the calls send 1024, 1024 and then 452.
int SoundEncoder::sendFrame() {
    const int count = std::min(frameSize_, av_audio_fifo_size(fifo_.get()));
    // The encoder may still refer to the previous frame's samples, so the frame lets go of them
    // and gets a new buffer instead of being overwritten.
    av_frame_unref(frame_.get());
    AVFrame* frame = frame_.get();
    frame->nb_samples = count;
    frame->format = codec_->sample_fmt;
    frame->sample_rate = codec_->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &codec_->ch_layout);
    if (const int r = av_frame_get_buffer(frame, 0); r < 0) {
        return r;
    }
    if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), count) != count) {
        return AVERROR(ENOMEM);
    }
    // The stamp is the position of the frame's first sample: 0, 1024, 2048 and so on for full
    // frames of 1024. It is advanced afterwards by the real count, so no gap or overlap arises.
    frame->pts = pts_;
    pts_ += count;
    return avcodec_send_frame(codec_.get(), frame);
}

int SoundEncoder::next(AVPacket* packet) {
    for (;;) {
        // Asked before sending anything, since one frame may yield no packet or several. EAGAIN
        // means that the encoder wants more input, which the rest of the loop supplies.
        const int received = avcodec_receive_packet(codec_.get(), packet);
        if (received == 0) {
            av_packet_rescale_ts(packet, codec_->time_base, stream_->time_base);
            packet->stream_index = stream_->index;
            return 1;
        }
        if (received == AVERROR_EOF) {
            return 0;
        }
        if (received != AVERROR(EAGAIN)) {
            return received;
        }
        // Fills up to a whole frame unless the sound has ended, so only the last frame can come
        // out short.
        while (!inputDone_ && av_audio_fifo_size(fifo_.get()) < frameSize_) {
            if (!feed()) {
                // Stands for any failure of feed; interleave shows the render's own message in its
                // place when there is one.
                return AVERROR(ENOMEM);
            }
        }
        if (av_audio_fifo_size(fifo_.get()) > 0) {
            if (const int r = sendFrame(); r < 0) {
                return r;
            }
        } else if (!sentEnd_) {
            // The FIFO is empty and the input is over. The null frame makes the encoder release
            // the packets it has delayed, after which receiving reports AVERROR_EOF and next
            // returns 0.
            sentEnd_ = true;
            if (const int r = avcodec_send_frame(codec_.get(), nullptr); r < 0) {
                return r;
            }
        }
    }
}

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

    // Owned here, because next keeps reading packets from it until the end.
    std::unique_ptr<MediaInput> input_;
    int sourceIndex_ = -1;
    AVStream* stream_ = nullptr;
    AVRational stretched_{1, 1};  // the source's time base, each tick lasting 1/|rate| longer
    // The container's start time in ticks of the source's time base; retime subtracts it so that
    // the movie begins at 0.
    int64_t start_ = 0;
    // H.264 and HEVC as MP4 stores them, rewritten with start codes for containers that want
    // them (AVI); empty where the packets pass as they are.
    BsfPtr annexB_;
    // Set when the file has no more packets, while the filter may still have some to give.
    bool readEnded_ = false;
};

// The filter a stream needs to go into `output` as it is, or none.
const char* annexBFilter(const AVFormatContext* output, const AVCodecParameters* parameters) {
    // The setup data of MP4-style H.264 and HEVC begins with a version byte of 1, whereas data
    // with start codes begins with a zero byte and needs no rewriting.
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
    // Begins with the refused container itself, so that it is never offered as an alternative.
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
    // Joins the extensions as a sentence would: three of them give ".a, .b or .c", and two give
    // ".a or .b".
    for (size_t i = 1; i < fitting.size(); ++i) {
        choices += (i + 1 == fitting.size() ? " or " : ", ") + fitting[i];
    }
    return start + "; choose " + choices + ".";
}

// The video stream of `sourcePath` for `output`, copied or (reversed) encoded again; none,
// and no error, when the source has no pictures.
std::string openVideo(const std::string& sourcePath, AVFormatContext* output, float rate,
                      std::unique_ptr<VideoPackets>* video) {
    MediaInput::OpenResult opened =
        MediaInput::open(sourcePath, std::chrono::steady_clock::now() + kOpenTimeout);
    if (!opened.input) {
        return opened.error;
    }
    // The time limit was for opening alone; copying a long file may rightly take longer.
    opened.input->clearDeadline();
    AVFormatContext* format = opened.input->format();
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Cover art is stored as a video stream holding a single picture, so finding a stream is not
    // enough.
    if (index < 0 || (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        return {};  // nothing to write: a sound file, or one with only cover art
    }
    std::string error;
    // Packets depend on earlier pictures and cannot simply be put in reverse order, so a negative
    // rate goes to the encoder even if the container could carry the codec.
    if (rate < 0) {
        *video = openReversedVideo(std::move(opened.input), index, output, rate, &error);
        return error;
    }
    if (!carriesAsItIs(output->oformat->name, format->streams[index]->codecpar->codec_id)) {
        *video = openEncodedVideo(std::move(opened.input), index, output, rate, &error);
        return error;
    }
    auto copy = std::make_unique<VideoCopy>();
    error = copy->open(std::move(opened.input), index, output, rate);
    if (error.empty()) {
        *video = std::move(copy);
    }
    return error;
}

// `rate` must not be zero, as the time base is divided by it. The input is taken into the member
// last, so on an error it is closed when the parameter goes.
std::string VideoCopy::open(std::unique_ptr<MediaInput> input, int index, AVFormatContext* output,
                            float rate) {
    AVFormatContext* format = input->format();
    const AVStream* source = format->streams[index];
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        // Tells the demuxer to skip the other streams instead of delivering packets that next
        // would drop.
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
        // The filter needs its input's time base and parameters before av_bsf_init. The output
        // stream then takes par_out, because the filter changes the setup data along with the
        // packets.
        filter->time_base_in = source->time_base;
        if (avcodec_parameters_copy(filter->par_in, source->codecpar) < 0 ||
            av_bsf_init(filter) < 0 ||
            avcodec_parameters_copy(stream_->codecpar, filter->par_out) < 0) {
            return videoRefusal(output->oformat, source->codecpar->codec_id);
        }
    }
    stream_->codecpar->codec_tag = 0;  // the container's own tag for the codec
    stream_->sample_aspect_ratio = source->sample_aspect_ratio;
    // As a fraction with terms of at most 65536, so that the time arithmetic stays in exact
    // rationals: 0.5 becomes 1/2.
    const AVRational speed = av_d2q(std::fabs(static_cast<double>(rate)), 1 << 16);
    // At rate 0.5, a source time base of 1/1000 becomes 1/500: a packet at tick 2000, 2 s into the
    // source, is shown at 4 s. The tick numbers stay and only their length changes.
    stretched_ = av_div_q(source->time_base, speed);
    AVRational frameRate =
        source->avg_frame_rate.num > 0 ? source->avg_frame_rate : source->r_frame_rate;
    if (frameRate.num > 0) {
        // The pictures stay the same in number, so their rate scales with the speed: 25 a second
        // at rate 0.5 become 12.5, and an AVI time base of 2/25 s.
        stream_->avg_frame_rate = av_mul_q(frameRate, speed);
    }
    // AVI counts time in frames: its time base must be the frame duration; the others keep
    // the source's resolution.
    const bool countsFrames = std::string(output->oformat->name) == "avi";
    stream_->time_base =
        countsFrames && frameRate.num > 0 ? av_inv_q(stream_->avg_frame_rate) : stretched_;
    // Based on the start of the whole file, not of this stream, so a video that begins later than
    // the sound keeps its delay.
    start_ = format->start_time != AV_NOPTS_VALUE
                 ? av_rescale_q(format->start_time, AV_TIME_BASE_Q, source->time_base)
                 : 0;
    sourceIndex_ = index;
    input_ = std::move(input);
    return {};
}

int VideoCopy::next(AVPacket* packet) {
    for (;;) {
        // With a filter in use, its waiting output is drained before another packet is read;
        // EAGAIN means that it has nothing more until it is fed.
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
            // The null packet tells the filter that the input is over, and the loop then goes
            // round to collect what it still holds.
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
            // On success the filter takes over the packet's data and leaves the packet blank,
            // ready for the next read.
            if (const int r = av_bsf_send_packet(annexB_.get(), packet); r < 0) {
                return r;
            }
            continue;
        }
        return retime(packet);
    }
}

// Moves a packet from source time to output time and stream. With start_ 500, rate 2 and a source
// time base of 1/1000, pts 1500 is 1000 ticks of 1/2000, half a second: 45000 if the output counts
// in 1/90000. Returns 1 so that next can pass it on as "a packet".
int VideoCopy::retime(AVPacket* packet) const {
    const auto rounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);
    // A missing time stamp is a special value, which subtracting start_ would turn into an
    // ordinary, wrong time.
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts =
            av_rescale_q_rnd(packet->pts - start_, stretched_, stream_->time_base, rounding);
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts =
            av_rescale_q_rnd(packet->dts - start_, stretched_, stream_->time_base, rounding);
    }
    packet->duration = av_rescale_q(packet->duration, stretched_, stream_->time_base);
    // The byte position in the source file means nothing in the output; -1 marks it as unknown.
    packet->pos = -1;
    packet->stream_index = stream_->index;
    return 1;
}

// Estimated from the bytes read so far: 25 MB into a file of 100 MB is 0.25. The lower bound of 1
// avoids dividing by zero when no size is known.
double VideoCopy::done() const {
    const int64_t bytes = std::max<int64_t>(1, input_->fileBytes());
    return std::clamp(static_cast<double>(avio_tell(input_->format()->pb)) / bytes, 0.0, 1.0);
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
    // At most one packet of each stream is held. A held packet stays until it is written, so the
    // side that lost the comparison is not asked again meanwhile.
    bool soundHeld = false;
    bool videoHeld = false;
    bool soundEnded = sound == nullptr;
    bool videoEnded = video == nullptr;
    while (!soundEnded || !videoEnded || soundHeld || videoHeld) {
        // Looked at once per round, so a cancel takes effect between packets. It returns like an
        // error, and muxMovie then leaves without writing the trailer.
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
            // EAGAIN is no failure here: the video has no packet yet, so it is neither held nor
            // ended and is asked again in the next round. Sound that is held meanwhile is written
            // without waiting for it.
            if (r < 0 && r != AVERROR(EAGAIN)) {
                return "The track's video could not be read to its end.";
            }
            videoHeld = r == 1;
            videoEnded = r == 0;
        }
        // Either both streams have just ended, and the loop condition stops, or the video had
        // nothing ready yet.
        if (!soundHeld && !videoHeld) {
            continue;
        }
        bool takeSound = soundHeld;
        if (soundHeld && videoHeld) {
            // Compares decoding times across different time bases. Sound at 48000 in 1/48000 (1 s)
            // against video at 24 in 1/25 (0.96 s) writes the video first; on a tie the sound goes
            // first.
            takeSound = av_compare_ts(soundPacket->dts, sound->stream()->time_base,
                                      videoPacket->dts, video->stream()->time_base) <= 0;
        }
        AVPacket* packet = takeSound ? soundPacket.get() : videoPacket.get();
        (takeSound ? soundHeld : videoHeld) = false;
        // Takes over the packet's data and leaves it blank, even on failure, so the same two
        // packets serve for the whole movie.
        if (const int r = av_interleaved_write_frame(output, packet); r < 0) {
            return writeErrorText(r);
        }
        // The sound's progress counts when there is sound, else the video's.
        progress(sound ? sound->done() : video->done());
    }
    return {};
}

}  // namespace

// FFmpeg passes system errors on as negated errno values, hence the AVERROR comparisons. A full
// disk and a used-up quota read the same to the user, as do the three kinds of refused access.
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
    // Declared before the encoder and the video, so it is destroyed after them: both keep pointers
    // to streams that it owns.
    OutputPtr output(made);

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
    // openVideo reports no error for a source without pictures, so this is where a movie with
    // neither stream is caught.
    if (!hasSound && !video) {
        return "The track has nothing that this kind of file can carry.";
    }
    // The track's tags (title, artist, album...) go with it, so that a phone lists it by name.
    if (MediaInput::OpenResult source =
            MediaInput::open(sourcePath, std::chrono::steady_clock::now() + kOpenTimeout);
        source.input) {
        // Has to happen before the header is written, since many containers store the tags there.
        // If the source cannot be opened this time, the movie is written without tags rather than
        // refused.
        av_dict_copy(&output->metadata, source.input->format()->metadata, 0);
    }
    // The file protocol only: a chosen name is never taken for a URL or a device.
    const std::string url = "file:" + outputPath;
    if (const int r = avio_open(&output->pb, url.c_str(), AVIO_FLAG_WRITE); r < 0) {
        return writeErrorText(r);
    }
    // The streams must be complete by now. This call may also replace their time bases, so no
    // packet is timed before it.
    if (const int r = avformat_write_header(output.get(), nullptr); r < 0) {
        return writeErrorText(r);
    }
    if (std::string error = interleave(output.get(), hasSound ? &soundEncoder : nullptr,
                                       video.get(), progress, cancelled);
        !error.empty()) {
        return error;
    }
    // Writes out the packets still queued for interleaving and what the container needs at its
    // end, such as the index of an MP4, so it runs only after every packet went through.
    if (const int r = av_write_trailer(output.get()); r < 0) {
        return writeErrorText(r);
    }
    // A write error may only show when the last buffer is flushed.
    if (output->pb->error < 0) {
        return writeErrorText(output->pb->error);
    }
    // Closed here rather than left to OutputFreer, whose close cannot report an error.
    if (const int r = avio_closep(&output->pb); r < 0) {
        return writeErrorText(r);
    }
    return {};
}

}  // namespace rz::media
