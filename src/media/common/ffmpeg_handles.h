#pragma once

// Owning handles for FFmpeg objects: each frees its object with the matching FFmpeg call, so no
// code outside this header calls av_*_free, avformat_close_input or the like.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace rz::media {

struct FormatContextCloser {
    // An opened input must be closed (which also frees it); one never opened is only freed.
    // Both cases are handled by avformat_close_input, which accepts either.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output context whose I/O is its owner's (a custom I/O context, freed by its own handle):
// only the context is freed.
struct OutputContextFreer {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
// An output context writing a file it opened itself (avio_open): the file is closed, if still
// open, and the context freed.
struct OutputFileContextFreer {
    void operator()(AVFormatContext* context) const {
        if (context) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
// A custom I/O context: FFmpeg may have replaced the buffer it was given, so the one it holds now
// is freed. Free it only after the format context that reads through it.
struct IoContextFreer {
    void operator()(AVIOContext* context) const {
        if (context) {
            av_freep(&context->buffer);
        }
        avio_context_free(&context);
    }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct SwrFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct SwsFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct AudioFifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct BsfContextFreer {
    void operator()(AVBSFContext* context) const { av_bsf_free(&context); }
};
struct DictionaryFreer {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFreer>;
using OutputFileContextPtr = std::unique_ptr<AVFormatContext, OutputFileContextFreer>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFreer>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrFreer>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsFreer>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFreer>;
using BsfContextPtr = std::unique_ptr<AVBSFContext, BsfContextFreer>;
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryFreer>;

}  // namespace rz::media
