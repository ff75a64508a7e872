#include "media/capture/capture_recording.h"

#include <chrono>

#include "base/system_log.h"
#include "media/capture/capture_file_writer.h"
#include "media/capture/capture_stream.h"

namespace rz::media {

namespace {

// The writer looks at the ring this often: 20 ms holds under 1,000 frames, a small part of the
// ring, and costs nothing worth measuring.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// Frames taken out of the ring at a time (85 ms at 48 kHz).
constexpr size_t kChunkFrames = 4096;

}  // namespace

std::unique_ptr<CaptureRecording> CaptureRecording::start(std::shared_ptr<CaptureStream> stream,
                                                          const std::string& path,
                                                          std::string* error) {
    auto writer = CaptureFileWriter::create(path, CaptureStream::kSampleRate,
                                            CaptureStream::kChannels, error);
    if (!writer) {
        return nullptr;
    }
    return std::make_unique<CaptureRecording>(std::move(stream), std::move(writer), path);
}

CaptureRecording::CaptureRecording(std::shared_ptr<CaptureStream> stream,
                                   std::unique_ptr<CaptureFileWriter> writer, std::string path)
    : stream_(std::move(stream)),
      writer_(std::move(writer)),
      path_(std::move(path)),
      chunk_(kChunkFrames * CaptureStream::kChannels) {
    durableBytes_.store(writer_->durableBytes(), std::memory_order_release);
    // The ring's reading end passes to the writer thread when it starts.
    droppedSeen_ = stream_->droppedFrames();
    stream_->beginConsuming();
    thread_ = std::thread([this] { run(); });
}

CaptureRecording::~CaptureRecording() {
    if (thread_.joinable()) {
        finish(nullptr);
    }
}

bool CaptureRecording::finish(std::string* error) {
    // Nothing captured after this moment belongs to the recording.
    stream_->endConsuming();
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    // The writer finished a file it held open, which follows its folder when that was moved
    // or renamed meanwhile; had it been deleted, the take would be reported as recorded while
    // no file of it is anywhere.
    location_ = writer_->currentPath();
    if (error_.empty() && location_.empty()) {
        error_ = "The recording's file \"" + path_ +
                 "\" is no longer there: its folder was moved or deleted during the take.";
    }
    if (error) {
        *error = error_;
    }
    return error_.empty();
}

std::string CaptureRecording::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void CaptureRecording::run() {
    std::string error;
    while (true) {
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            stopping = stopRequested_;
        }
        // Read after the stop was seen, so everything captured before the stop goes in.
        if (!drain(&error)) {
            endWithError(error);
            return;
        }
        if (stopping) {
            break;
        }
        if (stream_->isLost()) {
            // What it delivered before it went is kept, to the last frame.
            if (drain(&error) && writer_->finish(&error)) {
                error = "The sound input device was lost.";
            }
            publish();
            endWithError(error);
            return;
        }
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, kPollInterval, [this] { return stopRequested_; });
    }
    const bool finished = writer_->finish(&error);
    publish();
    if (!finished) {
        endWithError(error);
    } else if (lostFrames_ > 0) {
        systemLog("Recording to \"" + path_ +
                  "\": " + std::to_string(lostFrames_ * 1000 / CaptureStream::kSampleRate) +
                  " ms of sound were lost in all.");
    }
}

bool CaptureRecording::drain(std::string* error) {
    while (true) {
        // Sound the callback had no room for is made up with as much silence, so the
        // recording keeps the length of the time it was made in.
        const uint64_t dropped = stream_->droppedFrames();
        if (dropped > droppedSeen_) {
            const auto lost = static_cast<int64_t>(dropped - droppedSeen_);
            if (lostFrames_ == 0) {  // once a recording; the total comes at its end
                systemLog("Recording to \"" + path_ +
                          "\": sound is being lost because the disk is too slow; silence "
                          "stands in for it.");
            }
            droppedSeen_ = dropped;
            lostFrames_ += lost;
            if (!writer_->append(nullptr, lost, error)) {
                return false;
            }
        }
        const size_t frames = stream_->read(chunk_.data(), kChunkFrames);
        if (frames == 0) {
            return true;
        }
        if (!writer_->append(chunk_.data(), static_cast<int64_t>(frames), error)) {
            publish();
            return false;
        }
        publish();
    }
}

void CaptureRecording::publish() {
    durableFrames_.store(writer_->durableFrames(), std::memory_order_release);
    durableBytes_.store(writer_->durableBytes(), std::memory_order_release);
}

void CaptureRecording::endWithError(const std::string& reason) {
    stream_->endConsuming();
    {
        std::lock_guard lock(mutex_);
        error_ = reason;
    }
    ended_.store(true, std::memory_order_release);
    systemLog("Recording to \"" + path_ + "\" stopped after " +
              std::to_string(durableFrames() * 1000 / CaptureStream::kSampleRate) +
              " ms of sound: " + reason);
}

}  // namespace rz::media
