#pragma once

// A media file opened for demuxing: the checks made before FFmpeg sees the file, and FFmpeg's
// format context reading it through our own file descriptor. Content alone decides the format
// (FFmpeg is never shown the name), nothing but the file itself is ever opened (a playlist that
// names other files or URLs is refused), and every FFmpeg call made through it gives up at a
// deadline or when asked to stop.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "media/common/ffmpeg_handles.h"

namespace rz::media {

class MediaInput {
public:
    struct OpenResult {
        std::unique_ptr<MediaInput> input;  // empty on failure
        std::string error;                  // why not, one sentence
    };

    // Any thread. Checks the path, opens it, probes its format and streams; the deadline covers
    // all of it and stays set until clearDeadline().
    static OpenResult open(const std::string& path, std::chrono::steady_clock::time_point deadline);

    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // The thread that owns the input.
    AVFormatContext* format() const { return format_.get(); }
    int64_t fileBytes() const { return fileBytes_; }
    void clearDeadline();
    bool deadlinePassed() const;

    // Any thread. Makes the FFmpeg call under way (and every later one) give up.
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool interrupted() const;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    explicit MediaInput(Key) {}

private:
    // Reads the file's format and streams through FFmpeg; an error sentence, or empty.
    std::string probe();
    static int interruptCallback(void* opaque);
    static int readCallback(void* opaque, uint8_t* buffer, int size);
    static int64_t seekCallback(void* opaque, int64_t offset, int whence);

    int fd_ = -1;
    int64_t fileBytes_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> deadlineNs_{0};  // steady clock; 0 for none
    // Declared before the format context, which reads through it, so that it is freed after.
    IoContextPtr io_;
    FormatContextPtr format_;
};

}  // namespace rz::media
