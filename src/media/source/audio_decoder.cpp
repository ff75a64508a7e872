#include "media/source/audio_decoder.h"

#include <algorithm>
#include <string>

#include "media/source/finite_samples.h"
#include "media/source/mpeg_audio_index.h"

namespace rz::media {

namespace {

// A demuxer that keeps failing without reaching the end of the file is stuck on damage it cannot
// resynchronise past; this many failures in a row ends the decoding.
constexpr int kMaxConsecutiveReadErrors = 64;
// A run that starts in the middle of the track starts decoding this long before its first
// frame, besides the codec's own preroll: an mp3 frame may take its bits from up to 511 bytes
// before it (several frames at low rates), and every transform codec overlaps a frame with the
// one before.
constexpr int kPrimingDivisor = 4;  // a quarter of a second
// A frame without a timestamp that counts samples at the store's rate (stamps may be negative:
// the priming of AAC and Opus comes before zero).
constexpr int64_t kNoStamp = INT64_MIN;

AVChannelLayout layoutOf(const AVChannelLayout& given) {
    AVChannelLayout layout{};
    if (given.order == AV_CHANNEL_ORDER_UNSPEC || given.order == AV_CHANNEL_ORDER_CUSTOM) {
        // Only a count is known: take the usual layout for it, which is what a player hears.
        av_channel_layout_default(&layout, given.nb_channels);
    } else {
        av_channel_layout_copy(&layout, &given);
    }
    return layout;
}

}  // namespace

AudioDecoder::CreateResult AudioDecoder::create(std::unique_ptr<MediaInput> input, int streamIndex,
                                                std::shared_ptr<FrameSink> store) {
    AVFormatContext* format = input->format();
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        return {nullptr, "The file's sound is in a format that cannot be decoded."};
    }
    auto decoder =
        std::make_unique<AudioDecoder>(Key{}, std::move(input), streamIndex, std::move(store));
    decoder->codec_.reset(avcodec_alloc_context3(codec));
    decoder->packet_.reset(av_packet_alloc());
    decoder->frame_.reset(av_frame_alloc());
    if (!decoder->codec_ || !decoder->packet_ || !decoder->frame_) {
        return {nullptr, "Out of memory opening the file."};
    }
    if (avcodec_parameters_to_context(decoder->codec_.get(), stream->codecpar) < 0) {
        return {nullptr, "The file's sound cannot be decoded."};
    }
    decoder->codec_->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder->codec_.get(), codec, nullptr) < 0) {
        return {nullptr, "The file's sound cannot be decoded."};
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != streamIndex) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    return {std::move(decoder), {}};
}

AudioDecoder::AudioDecoder(Key, std::unique_ptr<MediaInput> input, int streamIndex,
                           std::shared_ptr<FrameSink> store)
    : input_(std::move(input)), streamIndex_(streamIndex), store_(std::move(store)) {}

AudioDecoder::~AudioDecoder() {
    av_channel_layout_uninit(&resamplerLayout_);
}

AudioDecoder::Step AudioDecoder::step() {
    // A stopped input fails its reads, so a packet read across the stop comes back cut short
    // and the next read fails its seek: both only give FFmpeg errors to log for a file that is
    // fine. Once stopped, nothing more is read, and a packet read meanwhile is not decoded.
    if (input_->interrupted()) {
        return Step::kStopped;
    }
    AVFormatContext* format = input_->format();
    const int read = av_read_frame(format, packet_.get());
    if (read >= 0 && input_->interrupted()) {
        av_packet_unref(packet_.get());
        return Step::kStopped;
    }
    if (read == AVERROR(EAGAIN)) {
        return Step::kMore;
    }
    if (read < 0) {
        if (input_->interrupted()) {
            return Step::kStopped;
        }
        if (read == AVERROR_EOF || avio_feof(format->pb)) {
            return drain();
        }
        return ++consecutiveReadErrors_ > kMaxConsecutiveReadErrors ? Step::kFailed : Step::kMore;
    }
    consecutiveReadErrors_ = 0;
    if (packet_->stream_index != streamIndex_) {
        av_packet_unref(packet_.get());
        return Step::kMore;
    }
    if (av_packet_get_side_data(packet_.get(), AV_PKT_DATA_ENCRYPTION_INFO, nullptr)) {
        av_packet_unref(packet_.get());
        return Step::kProtected;
    }
    // A packet the codec refuses is damaged: it is skipped and the next one decoded.
    if (avcodec_send_packet(codec_.get(), packet_.get()) < 0) {
        damagedSinceLastFrame_ = true;
    }
    av_packet_unref(packet_.get());
    return receiveFrames();
}

AudioDecoder::Step AudioDecoder::receiveFrames() {
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received < 0) {
            // EAGAIN: wants the next packet; EOF: drained; anything else: the packet was damaged.
            if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) {
                damagedSinceLastFrame_ = true;
            }
            return Step::kMore;
        }
        damagedPackets_ += decodedAny_ && damagedSinceLastFrame_ ? 1 : 0;
        decodedAny_ = true;
        damagedSinceLastFrame_ = false;
        const bool appended = convertAndWrite(frame_.get());
        av_frame_unref(frame_.get());
        if (!appended) {
            return Step::kStoreFull;
        }
    }
}

AudioDecoder::Step AudioDecoder::drain() {
    avcodec_send_packet(codec_.get(), nullptr);
    if (receiveFrames() == Step::kStoreFull) {
        return Step::kStoreFull;
    }
    // The run's last frame, with nothing after it to confirm its stamp.
    if (heldFrames_ > 0 && !placeHeld()) {
        return Step::kStoreFull;
    }
    if (resampler_) {
        // Whatever the resampler still holds (only when the rate changed midway).
        const int pending = swr_get_out_samples(resampler_.get(), 0);
        if (pending > 0) {
            converted_.resize(static_cast<size_t>(pending) * FrameSink::kChannels);
            auto* out = reinterpret_cast<uint8_t*>(converted_.data());
            const int got = swr_convert(resampler_.get(), &out, pending, nullptr, 0);
            if (got > 0 && !writeRun(nextPosition_, converted_.data(), got)) {
                return Step::kStoreFull;
            }
        }
    }
    return Step::kEnd;
}

bool AudioDecoder::configureResampler(const AVFrame* frame) {
    AVChannelLayout in = layoutOf(frame->ch_layout);
    if (resampler_ && resamplerFormat_ == frame->format && resamplerRate_ == frame->sample_rate &&
        av_channel_layout_compare(&in, &resamplerLayout_) == 0) {
        av_channel_layout_uninit(&in);
        return true;
    }
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_FLT, store_->sampleRate(), &in,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                            nullptr) < 0) {
        av_channel_layout_uninit(&in);
        return false;
    }
    SwrContextPtr resampler(raw);
    if (in.nb_channels == 1) {
        // Mono is the same sound in both ears, at its own level (the default mix-down would
        // lower it by 3 dB).
        const double duplicate[] = {1.0, 1.0};
        swr_set_matrix(resampler.get(), duplicate, 1);
    }
    if (swr_init(resampler.get()) < 0) {
        av_channel_layout_uninit(&in);
        return false;
    }
    resampler_ = std::move(resampler);
    av_channel_layout_uninit(&resamplerLayout_);
    resamplerLayout_ = in;
    resamplerFormat_ = frame->format;
    resamplerRate_ = frame->sample_rate;
    return true;
}

void AudioDecoder::seek(int64_t position) {
    runStart_ = position;
    nextPosition_ = position;
    consecutiveReadErrors_ = 0;
    previousStamp_ = kNoStamp;
    heldFrames_ = 0;
    avcodec_flush_buffers(codec_.get());
    resampler_.reset();
    AVFormatContext* format = input_->format();
    const AVStream* stream = format->streams[streamIndex_];
    countedFromStart_ = !placedByTime_;
    runPlaced_ = !placedByTime_;
    if (placedByTime_) {
        const int rate = store_->sampleRate();
        const int64_t priming = rate / kPrimingDivisor + stream->codecpar->seek_preroll;
        const int64_t tick = codec_->pkt_timebase.den / rate;
        const int64_t at = (std::max<int64_t>(0, position - priming) + originFrames_) * tick;
        if (!indexed_) {
            // The frames' headers alone, as far as this seek goes: it goes straight to its place
            // instead of reading every packet before it, and reads no more of the file than it
            // needs (a pass over a stretch near the start, of an hour's file); a later seek
            // further on reads on from there.
            indexMpegAudioFrames(format, streamIndex_, at);
        }
        avformat_seek_file(format, streamIndex_, INT64_MIN, at, at, 0);
        return;
    }
    // Counted from the start: the first frame decoded again is frame 0.
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    avformat_seek_file(format, streamIndex_, INT64_MIN, start, start, 0);
    nextPosition_ = 0;
}

bool AudioDecoder::indexWholeStream() {
    if (indexed_) {
        return false;
    }
    indexed_ = true;
    AVFormatContext* format = input_->format();
    const std::string name = format->iformat->name;
    const AVStream* stream = format->streams[streamIndex_];
    if (!placedByTime_ || (name != "mp3" && name != "aac") || stream->duration <= 0) {
        return false;
    }
    runStart_ = -1;  // no run is under way
    nextPosition_ = -1;
    heldFrames_ = 0;
    if (indexMpegAudioFrames(format, streamIndex_, INT64_MAX)) {
        return true;
    }
    const int64_t end = stream->duration + std::max<int64_t>(0, stream->start_time);
    avformat_seek_file(format, streamIndex_, INT64_MIN, end, end, 0);
    return true;
}

int64_t AudioDecoder::stampOf(const AVFrame* frame) {
    const int rate = store_->sampleRate();
    const AVRational base = codec_->pkt_timebase;
    const bool exact = frame->pts != AV_NOPTS_VALUE && frame->sample_rate == rate &&
                       base.num == 1 && base.den > 0 && base.den % rate == 0;
    const int64_t stamp = exact ? frame->pts / (base.den / rate) : kNoStamp;
    if (!originKnown_) {
        // The first frame of the track: whether timestamps can place a run that starts midway.
        originKnown_ = true;
        placedByTime_ = exact;
        originFrames_ = exact ? stamp : 0;
    }
    return stamp;
}

bool AudioDecoder::convertAndWrite(const AVFrame* frame) {
    if (frame->nb_samples <= 0) {
        return true;
    }
    if (!configureResampler(frame)) {
        return true;  // a frame in a shape that cannot be converted is skipped like damage
    }
    const int capacity = swr_get_out_samples(resampler_.get(), frame->nb_samples);
    if (capacity <= 0) {
        return true;
    }
    converted_.resize(static_cast<size_t>(capacity) * FrameSink::kChannels);
    auto* out = reinterpret_cast<uint8_t*>(converted_.data());
    const int64_t stamp = stampOf(frame);
    const int got =
        swr_convert(resampler_.get(), &out, capacity,
                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got <= 0) {
        return true;
    }
    return place(stamp, got);
}

bool AudioDecoder::place(int64_t stamp, int64_t frames) {
    const bool agrees = stamp != kNoStamp && previousStamp_ != kNoStamp &&
                        stamp == previousStamp_ + previousFrames_;
    bool written = true;
    if (runPlaced_) {
        if (countedFromStart_ && agrees) {
            checkStamps(stamp);
        }
        written = writeRun(nextPosition_, converted_.data(), frames);
    } else if (heldFrames_ > 0 && agrees) {
        // Two stamps in a row agree: the run starts where they say, and counts on from there.
        runPlaced_ = true;
        heldFrames_ = 0;
        written = writeRun(previousStamp_ - originFrames_, held_.data(), previousFrames_) &&
                  writeRun(nextPosition_, converted_.data(), frames);
    } else {
        written = heldFrames_ == 0 || placeHeld();
        held_.assign(converted_.begin(),
                     converted_.begin() + static_cast<ptrdiff_t>(frames) * FrameSink::kChannels);
        heldFrames_ = frames;
    }
    previousStamp_ = stamp;
    previousFrames_ = frames;
    return written;
}

void AudioDecoder::checkStamps(int64_t stamp) {
    if (!placedByTime_) {
        return;
    }
    const int64_t origin = stamp - nextPosition_;
    if (!originConfirmed_) {
        originConfirmed_ = true;
        originFrames_ = origin;
    } else if (origin != originFrames_) {
        placedByTime_ = false;
    }
}

bool AudioDecoder::placeHeld() {
    const int64_t frames = heldFrames_;
    heldFrames_ = 0;
    const int64_t at = previousStamp_ != kNoStamp ? previousStamp_ - originFrames_ : nextPosition_;
    return writeRun(at, held_.data(), frames);
}

bool AudioDecoder::writeRun(int64_t position, float* samples, int64_t frames) {
    // The one door by which decoded sound enters a store, for playback and export alike.
    const int64_t skip = std::clamp<int64_t>(runStart_ - position, 0, frames);
    nextPosition_ = position + frames;  // a frame the store refuses still counts
    if (skip == frames) {
        return true;
    }
    float* kept = samples + skip * FrameSink::kChannels;
    keepSamplesFinite(kept, static_cast<size_t>(frames - skip) * FrameSink::kChannels);
    return store_->write(position + skip, kept, frames - skip);
}

}  // namespace rz::media
