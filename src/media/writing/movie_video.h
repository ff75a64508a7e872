#pragma once

// The video stream of a written movie, as packets for its container: copied from the source
// with stretched timestamps, or decoded and encoded again where a copy cannot do (reversed
// pictures: a compressed stream only decodes forwards).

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

// The writer's worker. Stream `index` of `input` copied into a new stream of `output`, each
// picture lasting 1/|rate| of its time; empty with `error` set when `output` cannot carry the
// stream as it is (the error names the kinds of file that can).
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
