#include "media/peaks/peaks_builder.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>
#include <vector>

#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"
#include "media/source/audio_decoder.h"
#include "media/source/frame_sink.h"
#include "media/source/media_input.h"

namespace rz::media {

namespace {

// 64 buckets (32768 frames, 256 KiB) per addition: the mutex is held for the copy of 384 bytes,
// and a view sees the track fill in steps of under a second.
constexpr int64_t kBatchBuckets = 64;
constexpr int64_t kBatchFrames = kBatchBuckets * Peaks::kFinestFrames;
// As long as the player gives itself to open the file.
constexpr std::chrono::milliseconds kOpenDeadline{2000};
// Below the decoding that feeds playback and the GUI: the outline only waits when they need the
// cores.
constexpr int kNice = 10;

// Takes the decoder's frames in order from the start and turns each whole batch of them into
// buckets; the frames themselves go no further.
class BucketSink final : public FrameSink {
public:
    explicit BucketSink(std::shared_ptr<Peaks> peaks)
        : peaks_(std::move(peaks)), pending_(static_cast<size_t>(kBatchFrames * kChannels)) {}

    int sampleRate() const override { return peaks_->sampleRate(); }

    bool write(int64_t position, const float* interleaved, int64_t frames) override {
        // A gap the codec left reads as silence, as in the store; frames written again are
        // already measured.
        while (next_ < position) {
            const int64_t n = std::min(position - next_, kBatchFrames - filled_);
            std::fill_n(pending_.begin() + filled_ * kChannels, n * kChannels, 0.0F);
            take(n);
        }
        const int64_t skip = std::clamp<int64_t>(next_ - position, 0, frames);
        interleaved += skip * kChannels;
        frames -= skip;
        while (frames > 0) {
            const int64_t n = std::min(frames, kBatchFrames - filled_);
            std::copy_n(interleaved, n * kChannels, pending_.begin() + filled_ * kChannels);
            take(n);
            interleaved += n * kChannels;
            frames -= n;
        }
        return true;
    }

    // The end of the track: the last, shorter bucket too, and the exact length.
    void finish() {
        flush();
        peaks_->finish(next_);
    }

private:
    void take(int64_t frames) {
        filled_ += frames;
        next_ += frames;
        if (filled_ == kBatchFrames) {
            flush();
        }
    }

    void flush() {
        const int64_t f = Peaks::kFinestFrames;
        const int64_t count = (filled_ + f - 1) / f;
        for (int64_t i = 0; i < count; ++i) {
            batch_[static_cast<size_t>(i)] =
                Peaks::measure(pending_.data() + i * f * kChannels, std::min(f, filled_ - i * f));
        }
        const int64_t first = (next_ - filled_) / f;
        if (count > 0) {
            peaks_->add(first, batch_.data(), count, next_);
        }
        filled_ = 0;
    }

    const std::shared_ptr<Peaks> peaks_;
    std::vector<float> pending_;  // interleaved, from the batch's first frame
    std::array<Peaks::Bucket, kBatchBuckets> batch_{};
    int64_t filled_ = 0;  // frames in pending_
    int64_t next_ = 0;    // the track's frame that comes next
};

}  // namespace

PeaksBuilder::PeaksBuilder(std::string path, std::shared_ptr<const DecodedFrames> frames)
    : path_(std::move(path)), peaks_(std::make_shared<Peaks>(std::move(frames))) {
    thread_ = std::thread([this] { run(); });
}

PeaksBuilder::~PeaksBuilder() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        if (input_ != nullptr) {
            input_->requestStop();
        }
    }
    thread_.join();
}

void PeaksBuilder::run() {
    pthread_setname_np(pthread_self(), "rz-peaks");
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
    decode();
}

void PeaksBuilder::decode() {
    MediaInput::OpenResult opened =
        MediaInput::open(path_, std::chrono::steady_clock::now() + kOpenDeadline);
    if (!opened.input) {
        return;  // the strip stays unknown; the player has said why the file fails
    }
    // The stream the player chose, by the same choice.
    const int stream =
        av_find_best_stream(opened.input->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return;
    }
    MediaInput* input = opened.input.get();
    auto sink = std::make_shared<BucketSink>(peaks_);
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), stream, sink);
    if (!created.decoder) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (stop_) {
            return;
        }
        input_ = input;
    }
    input->clearDeadline();
    AudioDecoder::Step step = AudioDecoder::Step::kMore;
    while (step == AudioDecoder::Step::kMore) {
        step = created.decoder->step();
    }
    {
        const std::lock_guard lock(mutex_);
        input_ = nullptr;
    }
    if (step == AudioDecoder::Step::kEnd) {
        sink->finish();
        complete_.store(true, std::memory_order_release);
    }
}

}  // namespace rz::media
