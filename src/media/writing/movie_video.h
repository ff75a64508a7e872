#pragma once

// The video stream of a written movie, as packets for its container: copied from the source
// with stretched timestamps, or decoded and encoded again where a copy cannot do (a codec the
// container does not carry; reversed pictures: a compressed stream only decodes forwards).

#include <functional>
#include <memory>
#include <string>

#include "media/common/ffmpeg_handles.h"
#include "media/source/media_input.h"

namespace rz::media {

class VideoPackets {
public:
    virtual ~VideoPackets() = default;
    // The writer's worker. 1 and a packet in the output stream's time base, 0 at the end, or
    // an FFmpeg error.
    virtual int next(AVPacket* packet) = 0;
    virtual AVStream* stream() const = 0;
    virtual double done() const = 0;  // 0..1
};

// The writer's worker. The next packet of `encoder` for `stream` (1), the end (0) or an FFmpeg
// error, calling `feed` for more pictures while the encoder wants them and `sentEnd` is false.
int nextEncodedPacket(AVCodecContext* encoder, const AVStream* stream, AVPacket* packet,
                      const bool& sentEnd, const std::function<int()>& feed);

// The writer's worker. Only stream `index` of `format` read on from here, and a decoder opened
// for its pictures. Empty on success, else why not.
std::string openPictureDecoder(AVFormatContext* format, int index, CodecContextPtr* decoder);

// The writer's worker. An encoder for the pictures of `source`, each lasting 1/|rate| of its
// time, and its new stream in `output`: H.264 where the container takes it, else MPEG-4, in the
// picture format every player decodes. Empty on success, else why not.
std::string openPictureEncoder(const AVStream* source, AVFormatContext* output, float rate,
                               CodecContextPtr* encoder, AVStream** stream);

// The writer's worker. The pictures of stream `index` of `input` in their order, each lasting
// 1/|rate| of its time, decoded and encoded again for a container that cannot carry their codec
// as it is; empty with `error` set when the stream cannot be decoded or no encoder fits.
std::unique_ptr<VideoPackets> openEncodedVideo(std::unique_ptr<MediaInput> input, int index,
                                               AVFormatContext* output, float rate,
                                               std::string* error);

// The writer's worker. Stream `index` of `input` copied into a new stream of `output`, each
// picture lasting 1/|rate| of its time, or its pictures encoded again where `output` cannot
// carry the stream as it is (openEncodedVideo).
std::unique_ptr<VideoPackets> openCopiedVideo(std::unique_ptr<MediaInput> input, int index,
                                              AVFormatContext* output, float rate,
                                              std::string* error);

// The writer's worker. The pictures of stream `index` of `input` backwards, each lasting
// 1/|rate| of its time, encoded into a new stream of `output`; empty with `error` set when the
// stream cannot be decoded or no encoder fits.
std::unique_ptr<VideoPackets> openReversedVideo(std::unique_ptr<MediaInput> input, int index,
                                                AVFormatContext* output, float rate,
                                                std::string* error);

}  // namespace rz::media
