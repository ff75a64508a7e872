#include "media/peaks/peaks_builder.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"

namespace rz::media {

namespace {

// 64 buckets (32768 frames, 256 KiB) per copy and per addition: the mutex is held for the
// copy of 384 bytes, and a view sees the track fill in steps of under a second.
constexpr int64_t kBatchBuckets = 64;
// While the decoding goes on, look again this often: the decoder makes about a second of
// sound in this time, and the first minute shows within a few of these after it is decoded.
constexpr auto kPollWhileDecoding = std::chrono::milliseconds(5);
// Once it has ended, frames not at hand come back only when the playhead nears them.
constexpr auto kPollAfterDecoding = std::chrono::milliseconds(100);

}  // namespace

PeaksBuilder::PeaksBuilder(std::shared_ptr<const DecodedFrames> frames)
    : frames_(std::move(frames)),
      peaks_(std::make_shared<Peaks>(frames_)),
      scratch_(static_cast<size_t>(kBatchBuckets * Peaks::kFinestFrames * Peaks::kChannels)) {
    thread_ = std::thread([this] { run(); });
}

PeaksBuilder::~PeaksBuilder() {
    {
        const std::lock_guard lock(mutex_);
        stop_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    thread_.join();
}

void PeaksBuilder::run() {
    pthread_setname_np(pthread_self(), "rz-peaks");
    while (!stop_.load(std::memory_order_acquire)) {
        const bool finished = frames_->isFinished();  // before the pass: nothing comes after it
        const bool progressed = pass();
        if (complete_.load(std::memory_order_relaxed)) {
            return;
        }
        if (!progressed) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, finished ? kPollAfterDecoding : kPollWhileDecoding,
                           [this] { return stop_.load(std::memory_order_acquire); });
        }
    }
}

// One look over every decoded run; true when it built something.
bool PeaksBuilder::pass() {
    const bool finished = frames_->isFinished();
    const int64_t length = frames_->lengthFrames();
    const int64_t buckets = (length + Peaks::kFinestFrames - 1) / Peaks::kFinestFrames;
    if (static_cast<int64_t>(built_.size()) < buckets) {
        built_.resize(static_cast<size_t>(buckets), false);
    }
    int64_t built = 0;
    int64_t from = firstUnbuilt_ * Peaks::kFinestFrames;
    while (true) {
        const DecodedFrames::Run run = frames_->decodedRunFrom(from);
        if (run.end <= run.begin) {
            break;
        }
        built += buildRun(run.begin, run.end, finished && run.end >= length);
        from = run.end;
    }
    while (firstUnbuilt_ < static_cast<int64_t>(built_.size()) && built_[firstUnbuilt_]) {
        ++firstUnbuilt_;
    }
    if (finished && firstUnbuilt_ >= buckets) {
        complete_.store(true, std::memory_order_release);
    }
    return built > 0;
}

// Builds the unbuilt buckets that lie whole in [begin, end), and the last, shorter one when
// `reachesEnd`. Returns how many it built.
int64_t PeaksBuilder::buildRun(int64_t begin, int64_t end, bool reachesEnd) {
    const int64_t f = Peaks::kFinestFrames;
    const int64_t first = (begin + f - 1) / f;
    const int64_t last = reachesEnd ? (end + f - 1) / f : end / f;
    std::array<Peaks::Bucket, kBatchBuckets> batch{};
    int64_t built = 0;
    for (int64_t b = first; b < last && !stop_.load(std::memory_order_acquire);) {
        if (b < static_cast<int64_t>(built_.size()) && built_[b]) {
            ++b;
            continue;
        }
        const int64_t n = std::min(kBatchBuckets, last - b);
        const int64_t frames = std::min(n * f, end - b * f);
        const int64_t got = frames_->copy(b * f, scratch_.data(), frames);
        // Whole buckets only, except the track's last.
        const int64_t whole = got == frames ? n : got / f;
        for (int64_t i = 0; i < whole; ++i) {
            const int64_t at = i * f;
            batch[i] =
                Peaks::measure(scratch_.data() + at * Peaks::kChannels, std::min(f, got - at));
        }
        if (whole == 0) {
            break;  // not at hand now; a later pass tries again
        }
        if (static_cast<int64_t>(built_.size()) < b + whole) {
            built_.resize(static_cast<size_t>(b + whole), false);
        }
        std::fill(built_.begin() + b, built_.begin() + b + whole, true);
        int64_t gapFree = firstUnbuilt_;
        while (gapFree < static_cast<int64_t>(built_.size()) && built_[gapFree]) {
            ++gapFree;
        }
        firstUnbuilt_ = gapFree;
        peaks_->add(b, batch.data(), whole, std::min(gapFree * f, frames_->lengthFrames()));
        built += whole;
        b += whole;
        if (whole < n) {
            break;
        }
    }
    return built;
}

}  // namespace rz::media
