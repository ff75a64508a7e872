#pragma once

// One recording in progress: the writer thread that takes the captured sound out of the
// stream's ring and encodes it into a crash-safe movie file. Private to the movie-file output.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rz::media {

class CaptureFileWriter;
class CaptureStream;

class CaptureRecording {
public:
    // GUI thread. Creates the file at `path` and starts keeping the stream's sound from now on.
    // None, with the reason in `error` and no file left behind, when the file cannot be made.
    static std::unique_ptr<CaptureRecording> start(std::shared_ptr<CaptureStream> stream,
                                                   const std::string& path, std::string* error);
    // GUI thread: finishes the recording if `finish` was not called.
    ~CaptureRecording();
    CaptureRecording(const CaptureRecording&) = delete;
    CaptureRecording& operator=(const CaptureRecording&) = delete;

    // GUI thread. Writes what was captured up to now, completes the file and ends the writer
    // thread. False, with the reason, when the recording failed (now or earlier): the file then
    // holds the sound up to its last complete second.
    bool finish(std::string* error);

    // GUI thread. The writer stopped by itself: the device was lost or the file could not be
    // written. The file is already complete up to its last second.
    bool hasEnded() const { return ended_.load(std::memory_order_acquire); }
    // Any thread. Why the writer stopped by itself; empty while it has not.
    std::string error() const;

    // Any thread. Sound on disk in complete fragments, and the file's size up to them.
    int64_t durableFrames() const { return durableFrames_.load(std::memory_order_acquire); }
    int64_t durableBytes() const { return durableBytes_.load(std::memory_order_acquire); }

    // Any thread (fixed at the start).
    const std::string& path() const { return path_; }
    // GUI thread, once finished: where the file is now (its folder may have been moved during
    // the take); empty when no file is left.
    const std::string& location() const { return location_; }

    // Public for std::make_unique; use `start`.
    CaptureRecording(std::shared_ptr<CaptureStream> stream,
                     std::unique_ptr<CaptureFileWriter> writer, std::string path);

private:
    void run();
    bool drain(std::string* error);
    void publish();
    void endWithError(const std::string& reason);

    std::shared_ptr<CaptureStream> stream_;
    std::unique_ptr<CaptureFileWriter> writer_;
    std::string path_;
    std::string location_;
    uint64_t droppedSeen_ = 0;  // writer thread: lost frames already made up with silence
    int64_t lostFrames_ = 0;    // writer thread: of this recording
    std::vector<float> chunk_;  // writer thread: what one read takes out of the ring

    mutable std::mutex mutex_;  // GUI and writer threads only; guards stopRequested_ and error_
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::string error_;
    std::atomic<bool> ended_{false};
    std::atomic<int64_t> durableFrames_{0};
    std::atomic<int64_t> durableBytes_{0};
    std::thread thread_;
};

}  // namespace rz::media
