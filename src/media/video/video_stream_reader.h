#pragma once

// The FFmpeg side of a VideoDecoder: one video track of one file, sought to key frames,
// decoded picture by picture, converted to painted pixels. Private to the media layer; used by
// the decoder thread only, after `open`.

#include <memory>
#include <string>

#include "media/common/ffmpeg_handles.h"
#include "media/source/media_input.h"
#include "media/video/video_decoder.h"

namespace rz::media {

class VideoStreamReader {
public:
    struct OpenResult {
        std::unique_ptr<VideoStreamReader> reader;
        std::string error;
    };

    // Any thread. Gives up within about two seconds whatever the file.
    static OpenResult open(const std::string& path);
    VideoStreamReader() = default;  // unusable until `open` has filled it
    ~VideoStreamReader();
    VideoStreamReader(const VideoStreamReader&) = delete;
    VideoStreamReader& operator=(const VideoStreamReader&) = delete;

    // Any thread. Makes the reading under way, and every later one, give up.
    void requestStop() { input_->requestStop(); }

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
    // Positions the reading at the file's first byte: exact where a seek by time is not (MPEG
    // transport and program streams). False when the format cannot.
    bool seekToFileStart();

    enum class Next { Picture, End };
    // The next picture in showing order into `picture`, with its start in movie time. End at
    // the end of the track, on a read error, or when the interrupt is raised.
    Next next(AVFrame* picture, double* start);

    // `picture` as kept in the cache for showing at `width` x `height` (0 x 0: its own size):
    // the decoded picture itself when it is not larger than that, else a copy scaled down to
    // fit (still YUV: a third of the memory of painted pixels). Empty when out of memory.
    FramePtr keep(const AVFrame* picture, int width, int height);
    // Bytes a picture kept for that size takes.
    int64_t keptBytes(int width, int height) const;

    // A kept picture as painted pixels of its size (its aspect applied), shown from `start` to
    // `end`. Empty when out of memory.
    std::shared_ptr<VideoFrame> paint(const AVFrame* kept, double start, double end);

private:
    // The size a picture is kept at for showing at `width` x `height`; false when that is the
    // decoded size itself.
    bool fitOutput(int width, int height, int* outWidth, int* outHeight) const;
    void restart(bool atFileStart);

    std::unique_ptr<MediaInput> input_;
    AVFormatContext* format_ = nullptr;  // input_'s
    CodecContextPtr codec_;
    PacketPtr packet_;
    // Each kept while its sizes and formats stay.
    SwsContextPtr shrinker_;
    SwsContextPtr painter_;
    int stream_ = -1;
    double timeBase_ = 0;  // seconds a tick of the stream
    double origin_ = 0;    // stream seconds at movie time 0
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    double frameRate_ = 25;
    double duration_ = 0;
    double lastStart_ = 0;  // to time a picture that comes without a time stamp
    bool hasLastStart_ = false;
    bool draining_ = false;      // the file has ended; the codec gives what it still holds
    bool fromFileStart_ = true;  // the next picture is the track's first: shown from time 0
};

}  // namespace rz::media
