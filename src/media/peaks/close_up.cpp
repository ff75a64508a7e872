#include "media/peaks/close_up.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "media/source/audio_decoder.h"
#include "media/source/frame_sink.h"
#include "media/source/media_input.h"
#include "media/source/sound_pass.h"

namespace rz::media {

namespace {

// Beside the peaks' passes, below the decoding that feeds playback and the GUI.
constexpr int kNice = 10;

}  // namespace

// Keeps the frames of one span as the decoder writes them; full once the span is.
class CloseUp::SpanSink final : public FrameSink {
public:
    explicit SpanSink(int sampleRate) : sampleRate_(sampleRate) {}

    int sampleRate() const override { return sampleRate_; }

    bool write(int64_t position, const float* interleaved, int64_t frames) override {
        heardAny_ = true;
        const int64_t end = span_.from + span_.frames;
        const int64_t first = std::max(position, span_.from + filled_);
        const int64_t last = std::min(position + frames, end);
        if (first < last) {
            // A gap the codec left stays silence, as in the store.
            std::copy_n(interleaved + (first - position) * kChannels, (last - first) * kChannels,
                        samples_.begin() + (first - span_.from) * kChannels);
            filled_ = last - span_.from;
        }
        return filled_ < span_.frames;
    }

    void reset(const Span& span) {
        span_ = span;
        samples_.assign(static_cast<size_t>(span.frames * kChannels), 0.0F);
        filled_ = 0;
    }
    bool heardAny() const { return heardAny_; }
    // The frames decoded from the span's start, given up.
    std::vector<float> take() {
        samples_.resize(static_cast<size_t>(filled_ * kChannels));
        return std::move(samples_);
    }

private:
    const int sampleRate_;
    Span span_;
    std::vector<float> samples_;
    int64_t filled_ = 0;
    bool heardAny_ = false;
};

CloseUp::CloseUp(std::string path, int sampleRate, std::function<void()> ready)
    : path_(std::move(path)), sampleRate_(sampleRate), ready_(std::move(ready)) {
    thread_ = std::thread([this] { run(); });
}

CloseUp::~CloseUp() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        if (input_ != nullptr) {
            input_->requestStop();
        }
    }
    wake_.notify_one();
    thread_.join();
}

void CloseUp::want(int64_t from, int64_t frames) {
    {
        const std::lock_guard lock(mutex_);
        if (wanted_.covers(from, frames)) {
            return;
        }
        const int64_t around = std::max<int64_t>(0, kHeldFrames - frames) / 2;
        wanted_ = {std::max<int64_t>(0, from - around), std::max(frames, kHeldFrames)};
        asked_ = true;
    }
    wake_.notify_one();
}

int64_t CloseUp::copy(int64_t from, float* out, int64_t frames) const {
    const std::lock_guard lock(mutex_);
    const int64_t held = static_cast<int64_t>(held_.size()) / FrameSink::kChannels;
    if (from < heldFrom_ || from >= heldFrom_ + held) {
        return 0;
    }
    const int64_t n = std::min(frames, heldFrom_ + held - from);
    std::copy_n(held_.begin() + (from - heldFrom_) * FrameSink::kChannels, n * FrameSink::kChannels,
                out);
    return n;
}

void CloseUp::run() {
    pthread_setname_np(pthread_self(), "rz-closeup");
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
    for (;;) {
        Span span;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || asked_; });
            if (stop_) {
                return;
            }
            span = wanted_;
            asked_ = false;
        }
        if ((!decoder_ && !open()) || !decode(span)) {
            return;  // no close-ups of this file: the view keeps the finest buckets
        }
    }
}

bool CloseUp::open() {
    sink_ = std::make_shared<SpanSink>(sampleRate_);
    SoundPass opened = openSoundPass(path_, sink_);
    if (!opened.decoder) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    if (stop_) {
        return false;
    }
    input_ = opened.input;
    decoder_ = std::move(opened.decoder);
    return true;
}

bool CloseUp::decode(const Span& span) {
    sink_->reset(span);
    AudioDecoder::Step step = AudioDecoder::Step::kMore;
    // The decoder learns where the track starts from its first frame; a seek before it would
    // count its way from the start.
    while (step == AudioDecoder::Step::kMore && !sink_->heardAny()) {
        step = decoder_->step();
    }
    if (step == AudioDecoder::Step::kMore) {
        decoder_->seek(span.from);
    }
    while (step == AudioDecoder::Step::kMore) {
        {
            const std::lock_guard lock(mutex_);
            if (asked_) {
                return true;  // the view moved on: the newer span first
            }
        }
        step = decoder_->step();
    }
    if (step != AudioDecoder::Step::kStoreFull && step != AudioDecoder::Step::kEnd) {
        return false;
    }
    {
        const std::lock_guard lock(mutex_);
        heldFrom_ = span.from;
        held_ = sink_->take();
    }
    ready_();
    // A span cut short by the end of the file is held as far as the file goes; the next one
    // seeks afresh, which a decoder at its end can do as well as any.
    return true;
}

}  // namespace rz::media
