#pragma once

// Opening a media file for reading with FFmpeg, the guarded way: only regular files, bounded
// probing, and an interrupt deadline so that a hostile or slow file cannot hang the caller.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace rz::media {

struct AvInputDeleter {
    void operator()(AVFormatContext* context) const;
};
struct AvCodecContextDeleter {
    void operator()(AVCodecContext* context) const;
};
struct AvFrameDeleter {
    void operator()(AVFrame* frame) const;
};
struct AvPacketDeleter {
    void operator()(AVPacket* packet) const;
};
using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputDeleter>;
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;

// What FFmpeg's blocking calls on one input look at between reads: they give up once the
// deadline has passed or `abort` is set. Owned by the caller and outliving the input.
struct AvInterrupt {
    std::atomic<int64_t> deadlineNs{0};  // steady_clock nanoseconds; 0 = no deadline
    std::atomic<bool> abort{false};

    void setDeadline(std::chrono::steady_clock::duration fromNow);  // Any thread
    void clearDeadline();                                           // Any thread
};

struct AvInputResult {
    AvInputPtr input;   // empty on failure
    std::string error;  // why not, one sentence
};

// Any thread. Opens `path` and reads its stream information within the deadline that
// `interrupt` carries (the caller sets it). The input keeps `interrupt` as its callback.
AvInputResult openAvInput(const std::string& path, AvInterrupt* interrupt);

// FFmpeg's error text for an error code.
std::string avErrorText(int code);

}  // namespace rz::media
