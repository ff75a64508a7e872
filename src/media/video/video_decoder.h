#pragma once

// The picture of a movie with video. A decoder thread of its own decodes ahead of the movie's
// position in the direction it plays and keeps the frames it will show soon in a cache bounded
// by memory. Playing backwards it decodes a stretch at a time (a group of pictures where one
// fits) from the key frame before it, so every frame is shown, in order, at any rate. The view
// asks for the frame due at the movie's time and gets what is there without waiting.
//
// Movie time 0 is the start of the file's first sound track (or of its picture when it has no
// sound), so that the picture keeps step with the sound the movie plays.

#include <cstdint>
#include <memory>
#include <string>

namespace rz::media {

// One picture ready to paint: 32-bit pixels 0xffRRGGBB in native byte order (the layout of
// QImage::Format_RGB32), `stride` bytes a line, shown from `start` to `end` seconds of movie
// time. Immutable once published; shared by the cache and whoever paints it.
struct VideoFrame {
    struct PixelsFree {
        void operator()(uint8_t* pixels) const;
    };

    int width = 0;
    int height = 0;
    int stride = 0;
    double start = 0;
    double end = 0;
    std::unique_ptr<uint8_t, PixelsFree> pixels;

    bool covers(double seconds) const { return seconds >= start && seconds < end; }
};

class VideoDecoder {
public:
    struct OpenResult {
        std::shared_ptr<VideoDecoder> decoder;  // empty on failure
        std::string error;                      // why not, one sentence
    };

    // Any thread. Opens the first video track of `path` (cover art does not count) and starts
    // its decoder thread. Refuses a file without one, or one whose picture size is not
    // plausible. Gives up within about two seconds whatever the file.
    static OpenResult open(const std::string& path);

    // Any thread. Stops the decoder thread and waits for it (it finishes the frame at hand).
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Any thread; never waits for decoding. The frame due at `seconds` of movie time while the
    // movie plays at `rate` (signed; 0 stands still), and the decoder is told where to go
    // next. When that frame is not decoded yet (just after a seek, or a decoder falling
    // behind): the frame last returned, so the picture holds rather than jumps; none before the
    // first frame has been decoded. A jump from where the clock was heading is a seek: the work
    // under way for the old place is dropped.
    std::shared_ptr<const VideoFrame> frameAt(double seconds, double rate);

    // Any thread. The size in pixels the picture is shown at: frames are scaled to fit it,
    // keeping their aspect, and never beyond the picture's own size. 0 x 0 (the default) is the
    // picture's own size. Frames already decoded keep theirs.
    void setOutputSize(int width, int height);

    // Any thread. The picture's size as it is meant to be seen (its pixel aspect applied), its
    // nominal frame rate, and the track's length in seconds as the file states it (0 unknown).
    int displayWidth() const;
    int displayHeight() const;
    double frameRate() const;
    double duration() const;

private:
    struct Impl;
    struct Key {
        explicit Key() = default;
    };
    std::unique_ptr<Impl> impl_;

public:
    VideoDecoder(Key, std::unique_ptr<Impl> impl);  // made by `open` only
};

}  // namespace rz::media
