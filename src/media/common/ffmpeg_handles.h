#pragma once

// Owning handles for FFmpeg objects: each frees its object with the matching FFmpeg call, so no
// code outside this header calls av_*_free, avformat_close_input or the like.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace rz::media {

struct FormatContextCloser {
    // An opened input must be closed (which also frees it); one never opened is only freed.
    // Both cases are handled by avformat_close_input, which accepts either.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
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

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFreer>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrFreer>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsFreer>;

}  // namespace rz::media
