#include "media/peaks/peaks_builder.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "media/peaks/bucket_sink.h"
#include "media/peaks/close_up.h"
#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"
#include "media/source/audio_decoder.h"
#include "media/source/media_input.h"

namespace rz::media {

namespace {

// As long as the player gives itself to open the file.
constexpr std::chrono::milliseconds kOpenDeadline{2000};
// Below the decoding that feeds playback and the GUI: the outline only waits when they need the
// cores.
constexpr int kNice = 10;
// A stretch shorter than this decodes in a small part of a second on its own: another pass
// would spend more on its open and its way to its start than it saves.
constexpr int64_t kShortestStretchSeconds = 120;
// Passes on as many cores at most, which puts an hour's outline on screen within a second at
// the usual mp3 decoding speed, and leaves the other cores to the rest of the machine.
constexpr int kMostPasses = 4;

int passesFor(int64_t lengthFrames, int sampleRate) {
    const auto cores = static_cast<int64_t>(std::thread::hardware_concurrency());
    const int64_t byLength = lengthFrames / (kShortestStretchSeconds * sampleRate);
    return static_cast<int>(std::clamp<int64_t>(std::min(byLength, cores - 1), 1, kMostPasses));
}

// Whether the decoder places each frame by its timestamp, so that a run may start midway (see
// audio_decoder.h): the stream's time base counts whole samples at the store's rate. Elsewhere
// a seek decodes from the start, and one pass does it all.
bool startsAnywhere(const AVStream* stream, int sampleRate) {
    const AVRational base = stream->time_base;
    return stream->codecpar->sample_rate == sampleRate && base.num == 1 && base.den > 0 &&
           base.den % sampleRate == 0;
}

}  // namespace

PeaksBuilder::PeaksBuilder(std::string path, std::shared_ptr<const DecodedFrames> frames,
                           int passes)
    : path_(std::move(path)), peaks_(std::make_shared<Peaks>(frames)) {
    // Stretches of the length as the container tells it, on whole batches; the last one runs
    // to wherever the file ends.
    const int64_t length = frames->lengthFrames();
    if (passes == kPassesByLength) {
        passes = passesFor(length, frames->sampleRate());
    }
    const int64_t batch = BucketSink::kBatchFrames;
    const int64_t stretch = (length / std::max(passes, 1) + batch - 1) / batch * batch;
    starts_.push_back(0);
    while (stretch > 0 && static_cast<int>(starts_.size()) < passes) {
        starts_.push_back(starts_.back() + stretch);
    }
    closeUp_ = std::make_shared<CloseUp>(path_, frames->sampleRate(),
                                         [peaks = std::weak_ptr<Peaks>(peaks_)] {
                                             if (const auto held = peaks.lock()) {
                                                 held->closeUpReady();
                                             }
                                         });
    peaks_->setCloseUp(closeUp_);
    inputs_.assign(starts_.size(), nullptr);
    passesLeft_ = starts_.size();
    for (size_t pass = 0; pass < starts_.size(); ++pass) {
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

void PeaksBuilder::run(size_t pass) {
    pthread_setname_np(pthread_self(), "rz-peaks");
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
    int64_t reached = -1;
    const Outcome outcome = decode(pass, &reached);
    passDone(outcome, reached);
}

PeaksBuilder::Outcome PeaksBuilder::decode(size_t pass, int64_t* reached) {
    MediaInput::OpenResult opened =
        MediaInput::open(path_, std::chrono::steady_clock::now() + kOpenDeadline);
    if (!opened.input) {
        return Outcome::kFailed;  // the strip stays unknown; the player has said why
    }
    // The stream the player chose, by the same choice.
    const int stream =
        av_find_best_stream(opened.input->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return Outcome::kFailed;
    }
    const bool split =
        startsAnywhere(opened.input->format()->streams[stream], peaks_->sampleRate());
    if (!split && pass > 0) {
        return Outcome::kWhole;  // the first pass decodes it all
    }
    const int64_t start = starts_[pass];
    const int64_t end =
        split && pass + 1 < starts_.size() ? starts_[pass + 1] : BucketSink::kToTheEnd;
    MediaInput* input = opened.input.get();
    auto sink = std::make_shared<BucketSink>(peaks_, start, end);
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), stream, sink);
    if (!created.decoder) {
        return Outcome::kFailed;
    }
    {
        const std::lock_guard lock(mutex_);
        if (stop_) {
            return Outcome::kFailed;
        }
        inputs_[pass] = input;
    }
    input->clearDeadline();
    AudioDecoder& decoder = *created.decoder;
    AudioDecoder::Step step = AudioDecoder::Step::kMore;
    if (start > 0) {
        // The decoder learns where the track starts from its first frame; a seek before it
        // would count its way from the start.
        while (step == AudioDecoder::Step::kMore && !sink->heardAny()) {
            step = decoder.step();
        }
        if (step == AudioDecoder::Step::kMore) {
            decoder.seek(start);
        }
    }
    while (step == AudioDecoder::Step::kMore) {
        step = decoder.step();
    }
    {
        const std::lock_guard lock(mutex_);
        inputs_[pass] = nullptr;
    }
    if (step == AudioDecoder::Step::kEnd) {
        sink->flush();
        *reached = sink->next();
        return Outcome::kEnd;
    }
    // A full sink is a whole stretch; anything else ends the pass short of it.
    return step == AudioDecoder::Step::kStoreFull ? Outcome::kWhole : Outcome::kFailed;
}

void PeaksBuilder::passDone(Outcome outcome, int64_t reached) {
    int64_t length = -1;
    {
        const std::lock_guard lock(mutex_);
        failed_ = failed_ || outcome == Outcome::kFailed;
        // A pass that started past the end (the container's length was too long) finds the
        // end at its start; the pass in whose stretch the sound ends finds it first.
        if (outcome == Outcome::kEnd) {
            end_ = end_ < 0 ? reached : std::min(end_, reached);
        }
        if (--passesLeft_ > 0 || failed_ || end_ < 0) {
            return;
        }
        length = end_;
    }
    peaks_->finish(length);
    complete_.store(true, std::memory_order_release);
}

}  // namespace rz::media
