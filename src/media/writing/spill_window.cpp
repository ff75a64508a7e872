/*
 * Keeps the latest stretch of a run of sound frames in a ring on disk. Callers restart a run,
 * write frames into it and read back what lies between first() and end(). Positions stay absolute
 * throughout; only the piecewise file access folds them into the ring.
 */
#include "media/writing/spill_window.h"

#include <algorithm>
#include <vector>

namespace rz::media {

namespace {

constexpr int64_t kFrameBytes = FrameSink::kChannels * static_cast<int64_t>(sizeof(float));

}  // namespace

std::unique_ptr<SpillWindow> SpillWindow::create(int sampleRate, int64_t capacityFrames) {
    std::unique_ptr<SpillFile> file = SpillFile::create();
    if (!file) {
        return nullptr;
    }
    return std::make_unique<SpillWindow>(std::move(file), sampleRate, capacityFrames);
}

// A capacity of at least 1 keeps the modulo in eachPiece from dividing by zero.
SpillWindow::SpillWindow(std::unique_ptr<SpillFile> file, int sampleRate, int64_t capacityFrames)
    : file_(std::move(file)),
      sampleRate_(sampleRate),
      capacity_(std::max<int64_t>(1, capacityFrames)) {}

void SpillWindow::restart(int64_t start, int64_t limit) {
    start_ = start;
    limit_ = limit;
    end_ = start;
}

// With a start of 100, an end of 1100 and a capacity of 400, the oldest frame still held is 700.
int64_t SpillWindow::first() const {
    return std::max(start_, end_ - capacity_);
}

// With a capacity of 10, 5 frames from position 8 become 2 at slot 8 and 3 at slot 0. `io` gets a
// byte offset in the file but a sample index in the buffer.
template <typename Io>
bool SpillWindow::eachPiece(int64_t position, int64_t frames, Io io) const {
    int64_t done = 0;
    while (done < frames) {
        const int64_t at = (position + done) % capacity_;
        const int64_t count = std::min(frames - done, capacity_ - at);
        if (!io(at * kFrameBytes, done * FrameSink::kChannels,
                static_cast<size_t>(count * kFrameBytes))) {
            return false;
        }
        done += count;
    }
    return true;
}

bool SpillWindow::write(int64_t position, const float* interleaved, int64_t frames) {
    // For a start of 100, 30 frames at 90 lose their first 10 and land at 100.
    if (position < start_) {
        const int64_t before = std::min(frames, start_ - position);
        interleaved += before * kChannels;
        frames -= before;
        position += before;
    }
    frames = std::min(frames, limit_ - position);
    if (frames <= 0) {
        return true;
    }
    const auto put = [this](int64_t at, const float* from, int64_t count) {
        return eachPiece(at, count, [this, from](int64_t offset, int64_t sample, size_t bytes) {
            return file_->write(offset, from + sample, bytes);
        });
    };
    // A gap the codec left reads as silence, not as what an earlier window left there.
    constexpr int64_t kSilenceFrames = 4096;
    const std::vector<float> silence(
        position > end_ ? static_cast<size_t>(kSilenceFrames * kChannels) : 0);
    // At most one capacity before `position` is filled, as older silence would only be
    // overwritten.
    for (int64_t at = std::max(end_, position - capacity_); at < position; at += kSilenceFrames) {
        if (!put(at, silence.data(), std::min(kSilenceFrames, position - at))) {
            return false;
        }
    }
    if (!put(position, interleaved, frames)) {
        return false;
    }
    // Frames rewritten behind the end must not pull it back, hence the max.
    end_ = std::max(end_, position + frames);
    return true;
}

bool SpillWindow::read(int64_t position, float* out, int64_t frames) const {
    return eachPiece(position, frames, [this, out](int64_t offset, int64_t sample, size_t bytes) {
        return file_->read(offset, out + sample, bytes);
    });
}

}  // namespace rz::media
