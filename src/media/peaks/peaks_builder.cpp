#include "media/peaks/peaks_builder.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "media/common/usable_cores.h"
#include "media/peaks/bucket_sink.h"
#include "media/peaks/close_up.h"
#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"
#include "media/source/audio_decoder.h"
#include "media/source/media_input.h"
#include "media/source/sound_pass.h"

namespace rz::media {

namespace {

// Below the decoding that feeds playback and the GUI: the outline only waits when they need the
// cores.
constexpr int kNice = 10;
// A stretch shorter than this decodes in a small part of a second on its own: another pass
// would spend more on its open and its way to its start than it saves.
constexpr int64_t kShortestStretchSeconds = 120;
// Passes on as many cores at most, which puts an hour's outline on screen within a second at
// the usual mp3 decoding speed, and leaves the other cores to the rest of the machine.
constexpr int kMostPasses = 4;

// A pass on every core the builder may run on, up to kMostPasses: a core kept free would halve
// the speed on two cores, where the passes at their niceness already give way to the sound,
// the GUI and the stretcher, and share a core with the playing store's decoding only while it
// wakes for a chunk.
int passesFor(int64_t lengthFrames, int sampleRate) {
    const int64_t byLength = lengthFrames / (kShortestStretchSeconds * sampleRate);
    return static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>(byLength, usableCores()), 1, kMostPasses));
}

// Whether the decoder places each frame by its timestamp, so that a run may start midway (see
// audio_decoder.h): the stream's time base counts whole samples at the store's rate. Elsewhere
// a seek decodes from the start, and one pass does it all.
bool startsAnywhere(const AVStream* stream, int sampleRate) {
    const AVRational base = stream->time_base;
    return stream->codecpar->sample_rate == sampleRate && base.num == 1 && base.den > 0 &&
           base.den % sampleRate == 0;
}

// The opening that is cut as finely as the rest: what a view shows first.
constexpr int64_t kOpeningSeconds = 60;

// Stretches from the last start in `starts` up to `to` (a batch's first frame), `pieces` of
// them on whole batches.
void cut(std::vector<int64_t>& starts, int64_t to, int pieces) {
    const int64_t batch = BucketSink::kBatchFrames;
    const int64_t from = starts.back();
    const int64_t piece = std::max(batch, ((to - from) / pieces + batch - 1) / batch * batch);
    for (int64_t at = from + piece; at < to; at += piece) {
        starts.push_back(at);
    }
}

// The first minute in `passes` stretches, then the rest of the `length` the container tells
// in as many again; the last one runs to wherever the file ends.
std::vector<int64_t> stretchStarts(int64_t length, int sampleRate, int passes) {
    std::vector<int64_t> starts{0};
    if (passes <= 1 || length <= 0) {
        return starts;
    }
    const int64_t batch = BucketSink::kBatchFrames;
    const int64_t opening =
        std::min(length, kOpeningSeconds * sampleRate + batch - 1) / batch * batch;
    cut(starts, opening, passes);
    if (opening > 0 && opening < length) {
        starts.push_back(opening);
        cut(starts, length, passes);
    }
    return starts;
}

}  // namespace

// What one pass keeps from stretch to stretch: its own input and decoder.
struct PeaksBuilder::Pass {
    std::shared_ptr<BucketSink> sink;
    std::unique_ptr<AudioDecoder> decoder;
    bool split = false;  // the decoder can start anywhere, so the track is cut
};

PeaksBuilder::PeaksBuilder(std::string path, std::shared_ptr<const DecodedFrames> frames,
                           int passes)
    : path_(std::move(path)), peaks_(std::make_shared<Peaks>(frames)) {
    const int64_t length = frames->lengthFrames();
    if (passes == kPassesByLength) {
        passes = passesFor(length, frames->sampleRate());
    }
    starts_ = stretchStarts(length, frames->sampleRate(), passes);
    stretchesLeft_ = starts_.size();
    closeUp_ = std::make_shared<CloseUp>(path_, frames->sampleRate(),
                                         [peaks = std::weak_ptr<Peaks>(peaks_)] {
                                             if (const auto held = peaks.lock()) {
                                                 held->closeUpReady();
                                             }
                                         });
    peaks_->setCloseUp(closeUp_);
    const auto threads = std::min(starts_.size(), static_cast<size_t>(std::max(passes, 1)));
    inputs_.assign(threads, nullptr);
    for (size_t pass = 0; pass < threads; ++pass) {
        threads_.emplace_back([this, pass] { run(pass); });
    }
}

PeaksBuilder::~PeaksBuilder() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        for (MediaInput* input : inputs_) {
            if (input != nullptr) {
                input->requestStop();
            }
        }
    }
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

bool PeaksBuilder::isComplete() const {
    return peaks_->isComplete();
}

void PeaksBuilder::run(size_t pass) {
    pthread_setname_np(pthread_self(), "rz-peaks");
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
    std::unique_ptr<Pass> opened;  // on the pass's first stretch
    for (;;) {
        size_t stretch = 0;
        {
            const std::lock_guard lock(mutex_);
            if (stop_ || failed_ || taken_ == starts_.size()) {
                break;
            }
            stretch = taken_++;
        }
        int64_t reached = -1;
        if (!opened) {
            opened = open(pass);
        }
        const Outcome outcome = opened ? decode(*opened, stretch, &reached) : Outcome::kFailed;
        if (!stretchDone(outcome, reached)) {
            break;
        }
    }
    const std::lock_guard lock(mutex_);
    inputs_[pass] = nullptr;  // the input goes with the pass
}

std::unique_ptr<PeaksBuilder::Pass> PeaksBuilder::open(size_t pass) {
    auto made = std::make_unique<Pass>();
    made->sink = std::make_shared<BucketSink>(peaks_);
    SoundPass opened = openSoundPass(path_, made->sink);
    if (!opened.decoder) {
        return nullptr;  // the strip stays unknown; the player has said why
    }
    made->split = startsAnywhere(opened.stream, peaks_->sampleRate());
    made->decoder = std::move(opened.decoder);
    const std::lock_guard lock(mutex_);
    if (stop_) {
        return nullptr;
    }
    inputs_[pass] = opened.input;
    return made;
}

PeaksBuilder::Outcome PeaksBuilder::decode(Pass& pass, size_t stretch, int64_t* reached) {
    if (!pass.split && stretch > 0) {
        return Outcome::kWhole;  // the first stretch decodes it all
    }
    const int64_t start = starts_[stretch];
    const int64_t end =
        pass.split && stretch + 1 < starts_.size() ? starts_[stretch + 1] : BucketSink::kToTheEnd;
    pass.sink->beginStretch(start, end);
    AudioDecoder& decoder = *pass.decoder;
    AudioDecoder::Step step = AudioDecoder::Step::kMore;
    // The decoder learns where the track starts from its first frame; a seek before it would
    // count its way from the start. A decoder that has decoded nothing is at the start.
    while (start > 0 && step == AudioDecoder::Step::kMore && !pass.sink->heardAny()) {
        step = decoder.step();
    }
    if (step == AudioDecoder::Step::kMore && pass.sink->heardAny()) {
        decoder.seek(start);
    }
    while (step == AudioDecoder::Step::kMore) {
        step = decoder.step();
    }
    if (step == AudioDecoder::Step::kEnd) {
        pass.sink->flush();
        *reached = pass.sink->next();
        return Outcome::kEnd;
    }
    // A full sink is a whole stretch; anything else ends the pass short of it.
    return step == AudioDecoder::Step::kStoreFull ? Outcome::kWhole : Outcome::kFailed;
}

bool PeaksBuilder::stretchDone(Outcome outcome, int64_t reached) {
    int64_t length = -1;
    {
        const std::lock_guard lock(mutex_);
        failed_ = failed_ || outcome == Outcome::kFailed;
        // A stretch that starts past the end (the container's length was too long) finds the
        // end at its start; the one in which the sound ends finds it first.
        if (outcome == Outcome::kEnd) {
            end_ = end_ < 0 ? reached : std::min(end_, reached);
        }
        if (failed_) {
            return false;
        }
        if (--stretchesLeft_ > 0 || end_ < 0) {
            return true;
        }
        length = end_;
    }
    peaks_->finish(length);
    return true;
}

}  // namespace rz::media
