// How much of a recording survives a SIGKILL 3.5 s in: rehearza-record (a fragment flushed and
// synced every second) against the two ways of writing a movie that do not flush, a plain movie
// (its index is written at the end) and a fragmented one left to the muxer's own buffering. The
// sound is a tone read in real time by SDL's disk capture driver, and for the other two the
// same tone encoded at the same pace with the same AAC settings.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr auto kKillAfter = std::chrono::milliseconds(3500);

// Encodes a tone at real-time pace into `path` until killed. `fragmented` picks fragments of a
// second left to the muxer's own buffering (its default flushing), never flushed by us. Nothing is
// freed: the process only ever ends by the kill.
[[noreturn]] void encodeUntilKilled(const std::string& path, bool fragmented) {
    AVFormatContext* format = nullptr;
    avformat_alloc_output_context2(&format, nullptr, "mov", path.c_str());
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* encoder = avcodec_alloc_context3(aac);
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = kRate;
    av_channel_layout_default(&encoder->ch_layout, kChannels);
    encoder->bit_rate = 192000;  // as the recorder
    encoder->time_base = AVRational{1, kRate};
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(encoder, aac, nullptr);
    AVStream* stream = avformat_new_stream(format, nullptr);
    avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        std::_Exit(1);  // reads as nothing kept
    }
    AVDictionary* options = nullptr;
    if (fragmented) {
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    if (avformat_write_header(format, &options) < 0) {
        std::_Exit(1);  // reads as nothing kept
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = encoder->frame_size;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    const auto start = std::chrono::steady_clock::now();
    for (int64_t pts = 0;; pts += frame->nb_samples) {
        av_frame_make_writable(frame);
        for (int c = 0; c < kChannels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                plane[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * (pts + i) / kRate));
            }
        }
        frame->pts = pts;
        avcodec_send_frame(encoder, frame);
        while (avcodec_receive_packet(encoder, packet) == 0) {
            packet->stream_index = 0;
            av_write_frame(format, packet);
        }
        std::this_thread::sleep_until(start + std::chrono::microseconds(pts * 1000000 / kRate));
    }
}

struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct DecoderDeleter {
    void operator()(AVCodecContext* decoder) const { avcodec_free_context(&decoder); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Seconds of sound that decode from `path`; 0 when it does not open.
double decodedSeconds(const std::string& path) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        return 0;
    }
    const std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0 || format->nb_streams == 0) {
        return 0;
    }
    const AVCodecParameters* parameters = format->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    const std::unique_ptr<AVCodecContext, DecoderDeleter> decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), parameters);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return 0;
    }
    const std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    int64_t frames = 0;
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            frames += frame->nb_samples;
        }
    }
    return static_cast<double>(frames) / parameters->sample_rate;
}

void killAfterTheDelay(pid_t pid) {
    std::this_thread::sleep_for(kKillAfter);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

double keptByRecorder(const std::string& folder) {
    // The disk driver reads the tone (stereo floats) in real time; 10 s is more than needed.
    const std::string tone = folder + "/tone.f32";
    std::ofstream out(tone, std::ios::binary);
    for (int64_t i = 0; i < 10 * kRate; ++i) {
        const float sample = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / kRate));
        out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
    }
    out.close();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", tone.c_str(), 1);
    const std::string movie = folder + "/recorder.mov";
    const std::string tool = REHEARZA_RECORD_TOOL;
    const pid_t pid = rz::bench::spawnChild({tool, movie, "--seconds", "60"});
    if (pid < 0) {
        return 0;
    }
    killAfterTheDelay(pid);
    return decodedSeconds(movie);
}

double keptByPlainWriter(const std::string& folder, bool fragmented) {
    const std::string movie = folder + (fragmented ? "/fragmented.mov" : "/plain.mov");
    const pid_t pid = ::fork();
    if (pid == 0) {
        encodeUntilKilled(movie, fragmented);
    }
    killAfterTheDelay(pid);
    return decodedSeconds(movie);
}

}  // namespace

int main() {
    av_log_set_level(AV_LOG_QUIET);  // a movie without its index is expected here
    char pattern[] = "/tmp/rehearza-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const double recorder = keptByRecorder(folder);
    const double plain = keptByPlainWriter(folder, false);
    const double fragmented = keptByPlainWriter(folder, true);
    std::filesystem::remove_all(folder);
    std::printf(
        "sound kept when killed 3.5 s into a recording\t%.2f s\tplain movie %.2f s, unflushed "
        "fragments %.2f s\t>= 2.5 s\n",
        recorder, plain, fragmented);
    return 0;
}
