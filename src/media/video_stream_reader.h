#pragma once

// The FFmpeg side of a VideoDecoder: one video track of one file, sought to key frames,
// decoded picture by picture, converted to painted pixels. Private to the media layer; used by
// the decoder thread only, after `open`.

#include <memory>
#include <string>

#include "media/av_input.h"
#include "media/video_decoder.h"

struct SwsContext;

namespace rz::media {

struct AvScalerDeleter {
    void operator()(SwsContext* scaler) const;
};

class VideoStreamReader {
public:
    struct OpenResult {
        std::unique_ptr<VideoStreamReader> reader;
        std::string error;
    };

    // Any thread. `interrupt` outlives the reader; its deadline is cleared once open.
    static OpenResult open(const std::string& path, AvInterrupt* interrupt);
    VideoStreamReader() = default;  // unusable until `open` has filled it
    ~VideoStreamReader();
    VideoStreamReader(const VideoStreamReader&) = delete;
    VideoStreamReader& operator=(const VideoStreamReader&) = delete;

    int displayWidth() const { return displayWidth_; }
    int displayHeight() const { return displayHeight_; }
    double frameRate() const { return frameRate_; }
    double frameDuration() const { return 1.0 / frameRate_; }
    double duration() const { return duration_; }

    // The latest key frame at or before `seconds` that the file's index knows; negative when
    // the index says nothing (formats without one).
    double keyFrameAtOrBefore(double seconds) const;

    // Positions the reading at the key frame at or before `seconds` and forgets the pictures
    // under way. False when the file cannot seek there (reading then goes on from the start).
    bool seek(double seconds);

    enum class Next { Picture, End };
    // The next picture in showing order into `picture`, with its start in movie time. End at
    // the end of the track, on a read error, or when the interrupt is raised.
    Next next(AVFrame* picture, double* start);

    // `picture` as painted pixels fitting `width` x `height` (0 x 0: the picture's own size),
    // shown from `start` to `end`. Empty when out of memory.
    std::shared_ptr<VideoFrame> convert(const AVFrame* picture, int width, int height, double start,
                                        double end);

private:
    void fitOutput(int width, int height, int* outWidth, int* outHeight) const;

    AvInterrupt* interrupt_ = nullptr;
    AvInputPtr input_;
    AvCodecContextPtr codec_;
    AvPacketPtr packet_;
    std::unique_ptr<SwsContext, AvScalerDeleter> scaler_;  // kept while the sizes stay
    int stream_ = -1;
    double timeBase_ = 0;  // seconds a tick of the stream
    double origin_ = 0;    // stream seconds at movie time 0
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    double frameRate_ = 25;
    double duration_ = 0;
    double lastStart_ = -1;      // to time a picture that comes without a time stamp
    bool draining_ = false;      // the file has ended; the codec gives what it still holds
    bool fromFileStart_ = true;  // the next picture is the track's first: shown from time 0
};

}  // namespace rz::media
