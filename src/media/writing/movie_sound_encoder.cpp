/*
 * Turns rendered stereo float sound into encoded packets, pulled one at a time by the caller.
 * open() must succeed first; it sets up the encoder, resampler and FIFO that the later calls
 * share. next() asks the encoder for a packet and supplies sound only when it wants more: feed()
 * reads and converts a block into the FIFO, and sendFrame() cuts encoder-sized frames from it.
 * When the sound ends, the resampler's tail, a possibly short last frame and the encoder's own
 * delayed packets are drained in that order.
 */
#include "media/writing/movie_sound_encoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern "C" {
#include <libavutil/opt.h>
}

namespace rz::media {

namespace {

constexpr int kChannels = 2;
// Transparent for music at 44.1 and 48 kHz, in AAC and in MP3 alike.
constexpr int64_t kAudioBitRate = 256000;
// Frames of sound per packet for encoders that take any size (PCM): about 0.1 s, small enough
// to interleave finely with the pictures.
constexpr int kVariableFrameSize = 4096;

// The list ends with a zero, and a null list sets no restriction. On a tie the earlier entry
// stays: with 48000 and 44100 listed, 96000 gives 48000.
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

}  // namespace

std::string SoundEncoder::open(AVFormatContext* output, const std::string& codecName,
                               SoundRender& sound) {
    // Only the pointer is kept, so the render must outlive this encoder's use.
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
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLT;
    c->sample_rate = nearestRate(codec, sound.sampleRate());
    av_channel_layout_default(&c->ch_layout, kChannels);
    c->time_base = AVRational{1, c->sample_rate};
    // PCM's bit rate follows from its sample rate and format, so only compressing encoders are
    // given one.
    if (codec->type == AVMEDIA_TYPE_AUDIO && codecName.rfind("pcm_", 0) != 0) {
        c->bit_rate = kAudioBitRate;
    }
    // Containers with this flag keep the codec's setup data in their header, so the encoder must
    // be told before it is opened.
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
    stream_->time_base = c->time_base;
    // Read after avcodec_open2, which is what fills in the encoder's frame size.
    frameSize_ = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0
                     ? kVariableFrameSize
                     : c->frame_size;

    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, kChannels);
    SwrContext* resampler = nullptr;
    const int made =
        swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &stereo,
                            AV_SAMPLE_FMT_FLT, sound.sampleRate(), 0, nullptr);
    resampler_.reset(resampler);
    // The size is only a start: the FIFO grows when a write needs more room.
    fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, kChannels, frameSize_));
    if (made < 0 || swr_init(resampler) < 0 || !fifo_) {
        return "The sound cannot be converted for the encoder.";
    }
    return {};
}

// Converts the next block of the rendered sound (or the resampler's tail) into the FIFO.
bool SoundEncoder::feed() {
    rendered_.resize(static_cast<size_t>(kVariableFrameSize) * kChannels);
    const int64_t read = sound_->read(rendered_.data(), kVariableFrameSize);
    if (read < 0) {
        return false;
    }
    const int count = static_cast<int>(read);
    const int capacity = swr_get_out_samples(resampler_.get(), count) + 1;
    const int bytes = av_get_bytes_per_sample(codec_->sample_fmt);
    const bool planar = av_sample_fmt_is_planar(codec_->sample_fmt) != 0;
    // Planar formats have one plane per channel, packed ones a single plane holding both. For 1000
    // frames of 4-byte samples that is 4000 bytes a plane, or 8000 in the first.
    const size_t planeBytes =
        static_cast<size_t>(capacity) * static_cast<size_t>(bytes) * (planar ? 1 : kChannels);
    converted_.resize(planeBytes * kChannels);
    uint8_t* planes[kChannels] = {converted_.data(), converted_.data() + planeBytes};
    const uint8_t* in = count > 0 ? reinterpret_cast<const uint8_t*>(rendered_.data()) : nullptr;
    // A null input flushes the samples the resampler still holds back for its filter.
    const int got =
        swr_convert(resampler_.get(), planes, capacity, count > 0 ? &in : nullptr, count);
    if (got < 0) {
        return false;
    }
    if (count == 0) {
        inputDone_ = true;
    }
    // Nothing converted is no failure: the resampler may keep a small block until more input
    // comes.
    return got == 0 ||
           av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), got) == got;
}

int SoundEncoder::sendFrame() {
    // next() fills the FIFO to a whole frame first, so a shorter count occurs only once the input
    // is done.
    const int count = std::min(frameSize_, av_audio_fifo_size(fifo_.get()));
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
    // Timestamps count samples in a time base of one over the sample rate: frames of 1024 start at
    // 0, 1024, 2048.
    frame->pts = pts_;
    pts_ += count;
    return avcodec_send_frame(codec_.get(), frame);
}

int SoundEncoder::next(AVPacket* packet) {
    for (;;) {
        const int received = avcodec_receive_packet(codec_.get(), packet);
        if (received == 0) {
            // The muxer may change the stream's time base when it writes the header, so packets
            // are converted to its current value.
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
        // One block may not fill a frame, or may fill several, in which case later rounds send
        // from the FIFO without reading.
        while (!inputDone_ && av_audio_fifo_size(fifo_.get()) < frameSize_) {
            if (!feed()) {
                // A failed render read also ends up as this code; renderError() gives the render's
                // own reason.
                return AVERROR(ENOMEM);
            }
        }
        if (av_audio_fifo_size(fifo_.get()) > 0) {
            if (const int r = sendFrame(); r < 0) {
                return r;
            }
        } else if (!sentEnd_) {
            // The null frame starts the encoder's draining and may be sent only once; its
            // remaining packets then come out until AVERROR_EOF.
            sentEnd_ = true;
            if (const int r = avcodec_send_frame(codec_.get(), nullptr); r < 0) {
                return r;
            }
        }
    }
}

}  // namespace rz::media
