#pragma once

// The sound of a written movie: the rendered sound encoded, a frame at a time, into packets of
// one output stream.

#include <string>
#include <vector>

#include "media/common/ffmpeg_handles.h"
#include "media/writing/movie_render.h"

namespace rz::media {

// The writer's worker, like everything of it.
class SoundEncoder {
public:
    // Adds the stream to `output`, encoded by `codecName`, of the sound `sound` renders. Empty
    // on success, else the reason in one sentence.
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

    SoundRender* sound_ = nullptr;
    AVStream* stream_ = nullptr;
    CodecContextPtr codec_;
    SwrContextPtr resampler_;
    AudioFifoPtr fifo_;
    FramePtr frame_;
    std::vector<float> rendered_;
    std::vector<uint8_t> converted_;
    int frameSize_ = 0;
    int64_t pts_ = 0;  // output frames sent to the encoder
    bool inputDone_ = false;
    bool sentEnd_ = false;
};

}  // namespace rz::media
