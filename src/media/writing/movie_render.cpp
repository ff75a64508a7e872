/*
 * Renders sound on demand: each `read` pulls frames through the join, then the isolation, then the
 * tone and gain. When the join runs dry, the reading thread cuts overlapping pieces from the
 * source, queues them for the stretching workers and waits for the oldest one, so pieces finish in
 * any order but are joined in track order. The source, the join and the error text belong to the
 * reading thread alone; the two job queues and each job's finished flag are shared under `mutex_`.
 * At unchanged speed and pitch the pieces, the workers and the join are bypassed.
 */
#include "media/writing/movie_render.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "media/sound/tone_filter.h"
#include "media/writing/movie_render_source.h"
#include "media/writing/render_isolation.h"

namespace rz::media {

namespace {

constexpr int kChannels = 2;
// Stretching workers at most: beyond this the decoder and the encoder, which are one each,
// cannot keep up with them anyway.
constexpr size_t kMaxWorkers = 6;
// How long the reader waits at a time for a piece, between looks at a cancel.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);
// Frames read from the source at a time.
constexpr int64_t kReadFrames = 16384;

// Past this size the C library maps each allocation on its own and gives it back when freed.
// It would otherwise raise the size as large blocks are freed and serve the stretchers' and
// the pieces' buffers, made on one thread and freed on another, from its heaps, where the holes
// they leave grow with the track's length.
constexpr int kMapThresholdBytes = 256 * 1024;

void mapLargeAllocations() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes); });
}

// `hardware_concurrency` may return 0 when the count is unknown, hence the lower bound: 0 gives 1
// worker, 4 gives 4, 16 gives 6.
size_t workerCount() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxWorkers);
}

}  // namespace

ToneAndGain::ToneAndGain(int sampleRate, const RenderSettings& settings) {
    const int bass = std::clamp(settings.bass, 0, ToneFilter::kMax);
    const int treble = std::clamp(settings.treble, 0, ToneFilter::kMax);
    if (bass != ToneFilter::kFlat) {
        low_ = BiquadCoefficients::lowShelf(sampleRate, ToneFilter::kBassCornerHz,
                                            ToneFilter::gainDb(bass));
    }
    if (treble != ToneFilter::kFlat) {
        high_ = BiquadCoefficients::highShelf(sampleRate, ToneFilter::kTrebleCornerHz,
                                              ToneFilter::gainDb(treble));
    }
    const float balance = std::clamp(settings.balance, -1.0F, 1.0F);
    const float gain = std::clamp(settings.gain, 0.0F, 1.0F);
    // The voice's balance law: the far side fades out, the near side stays at full gain.
    gains_[0] = gain * (balance > 0 ? 1.0F - balance : 1.0F);
    // With gain 0.8 and balance 0.25 the left gets 0.8 * 0.75 = 0.6 and the right keeps 0.8; at
    // balance -0.25 the two swap.
    gains_[1] = gain * (balance < 0 ? 1.0F + balance : 1.0F);
}

// The filter states carry over from call to call, so the blocks must come in order and each frame
// must pass once; block size does not matter.
void ToneAndGain::apply(float* interleaved, int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < kChannels; ++c) {
            float& sample = interleaved[i * kChannels + c];
            double x = sample;
            x = lowState_[c].run(low_, x);
            x = highState_[c].run(high_, x);
            sample = static_cast<float>(x) * gains_[c];
        }
    }
}

SoundRender::OpenResult SoundRender::open(const std::string& path, const RenderSettings& settings,
                                          const std::atomic<bool>& cancelled,
                                          std::optional<PieceGeometry> pieces) {
    // Written as a negated comparison so that NaN is refused too; infinity is caught by the second
    // test.
    if (!(std::fabs(settings.rate) > 0.0F) || !std::isfinite(settings.rate)) {
        return {nullptr, "A movie cannot be written at a speed of zero."};
    }
    mapLargeAllocations();
    RenderSource::OpenResult opened = RenderSource::open(
        path, settings.rate < 0, cancelled, settings.passageStart, settings.passageEnd);
    if (!opened.source) {
        return {nullptr, opened.error, opened.noSoundTrack};
    }
    return {
        std::make_unique<SoundRender>(Key{}, std::move(opened.source), settings, cancelled, pieces),
        {}};
}

// `cancelled` is kept by reference and must outlive the render. Only the rate's size counts here,
// its sign having gone to the source: a rate of -2 gives a time ratio of 0.5, and 1200 cents give
// a pitch scale of 2. `source_` is declared first because the members after it ask it for the
// sample rate.
SoundRender::SoundRender(Key, std::unique_ptr<RenderSource> source, const RenderSettings& settings,
                         const std::atomic<bool>& cancelled, std::optional<PieceGeometry> pieces)
    : source_(std::move(source)),
      cancelled_(cancelled),
      timeRatio_(1.0 / std::fabs(static_cast<double>(settings.rate))),
      pitchScale_(std::pow(2.0, static_cast<double>(settings.pitchCents) / 1200.0)),
      direct_(timeRatio_ == 1.0 && pitchScale_ == 1.0),
      geometry_(pieces.value_or(PieceGeometry::forStretch(source_->sampleRate(), timeRatio_))),
      maxWorkers_(workerCount()),
      isolation_(std::make_unique<RenderIsolation>(source_->sampleRate(), settings.isolation)),
      tone_(source_->sampleRate(), settings),
      join_(source_->sampleRate(), timeRatio_) {
    // At least 1 in either case, since `done` divides by it.
    if (direct_) {
        expectedWork_ = std::max<int64_t>(1, source_->expectedFrames());
        return;
    }
    // Lead-ins and tails are counted in each piece that reads them, so the sum exceeds the track's
    // length, just as the workers' own count does.
    int64_t frames = 0;
    for (const Piece& piece : planPieces(geometry_, source_->expectedFrames())) {
        frames += piece.inputEnd - piece.inputStart;
    }
    // Each piece is gone through twice: studied, then processed.
    expectedWork_ = std::max<int64_t>(1, 2 * frames);
}

SoundRender::~SoundRender() {
    {
        // Set under the lock so that a worker which has just found nothing to do cannot miss the
        // wake-up between its check and its wait.
        const std::lock_guard lock(mutex_);
        stopping_.store(true, std::memory_order_relaxed);
    }
    jobQueued_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

int SoundRender::sampleRate() const {
    return source_->sampleRate();
}

// The expected work is an estimate, so the ratio could pass 1 without the clamp.
double SoundRender::done() const {
    return std::clamp(static_cast<double>(work_.load(std::memory_order_relaxed)) /
                          static_cast<double>(expectedWork_),
                      0.0, 1.0);
}

bool SoundRender::stopping() const {
    return stopping_.load(std::memory_order_relaxed) || cancelled_.load(std::memory_order_relaxed);
}

int64_t SoundRender::read(float* out, int64_t frames) {
    for (;;) {
        const int64_t got = readUntoned(out, frames);
        if (got < 0) {
            return -1;
        }
        const int64_t kept =
            got > 0 ? isolation_->process(out, got) : isolation_->drain(out, frames);
        // The isolation may hold frames back, and returning 0 then would tell the caller the sound
        // had ended. So the loop reads on, and 0 is returned only when the source has ended and
        // the drain gives nothing more.
        if (kept > 0 || got == 0) {
            tone_.apply(out, kept);
            return kept;
        }
    }
}

int64_t SoundRender::readUntoned(float* out, int64_t frames) {
    for (;;) {
        if (cancelled_.load(std::memory_order_relaxed)) {
            error_ = "Cancelled.";
            return -1;
        }
        // An error sticks: once a read has failed, later ones fail as well.
        if (!error_.empty()) {
            return -1;
        }
        if (direct_) {
            return readDirect(out, frames);
        }
        // For `frames` above 0, nothing taken means the join has used up all it holds, so the
        // piece added below cannot overwrite one still waiting there.
        const int64_t taken = join_.take(out, frames);
        if (taken > 0) {
            return taken;
        }
        if (join_.ended()) {
            return 0;
        }
        // Queuing comes before waiting so that the other workers stay busy while this thread waits
        // for the oldest piece.
        if (!queuePieces() || !joinNextPiece()) {
            return -1;
        }
    }
}

int64_t SoundRender::readDirect(float* out, int64_t frames) {
    const int64_t got = source_->read(out, frames);
    if (got < 0) {
        error_ = source_->error();
        return -1;
    }
    work_.fetch_add(got, std::memory_order_relaxed);
    return got;
}

// `frames` is a position counted from the source's start, not an amount to add, so the frames
// already dropped from `input_` count towards it.
bool SoundRender::readInputTo(int64_t frames) {
    while (!inputEnded_ && inputStart_ + static_cast<int64_t>(input_.size() / kChannels) < frames) {
        const size_t at = input_.size();
        input_.resize(at + kReadFrames * kChannels);
        const int64_t got = source_->read(input_.data() + at, kReadFrames);
        // Trims the buffer to what was really read, so its size stays a true count of frames even
        // after a short read, the end or a failure.
        input_.resize(at + static_cast<size_t>(std::max<int64_t>(got, 0)) * kChannels);
        if (got < 0) {
            error_ = source_->error();
            return false;
        }
        inputEnded_ = got == 0;
    }
    return true;
}

bool SoundRender::queuePieces() {
    // One piece more than there are workers, so that a worker that finishes can find another
    // waiting.
    while (!allCut_ && inFlight_.size() < maxWorkers_ + 1) {
        // Half a core and a tail are wanted beyond the core, to tell whether this piece is the
        // last. At 48000 Hz and ratio 1 that is 480000 + 240000 + 18720 = 738720 frames; a track
        // of 700000 becomes a single piece instead of leaving a short remainder.
        if (!readInputTo(geometry_.framesToCut(nextCore_))) {
            return false;
        }
        const int64_t known = inputStart_ + static_cast<int64_t>(input_.size() / kChannels);
        auto job = std::make_shared<Job>();
        job->piece = cutPiece(geometry_, nextCore_, known, inputEnded_);
        const Piece& piece = job->piece;
        // Piece positions count from the source's start, so `inputStart_` is subtracted to index
        // the buffer.
        const auto first = input_.begin() + (piece.inputStart - inputStart_) * kChannels;
        job->input.assign(first, first + (piece.inputEnd - piece.inputStart) * kChannels);
        nextCore_ = piece.coreEnd;
        allCut_ = piece.last;
        // What the next piece needs starts at its lead-in; anything before is done with.
        const int64_t keepFrom = std::max<int64_t>(inputStart_, nextCore_ - geometry_.leadFrames);
        // In the same example the first core ends at 480000 and the lead-in is 24000, so 456000
        // frames go and `inputStart_` becomes 456000.
        input_.erase(input_.begin(), input_.begin() + (keepFrom - inputStart_) * kChannels);
        inputStart_ = keepFrom;
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(job);
            inFlight_.push_back(std::move(job));
        }
        jobQueued_.notify_one();
        // Threads start only as pieces need them, so a track of one piece runs a single worker.
        if (workers_.size() < maxWorkers_ && workers_.size() < inFlight_.size()) {
            workers_.emplace_back([this] { work(); });
        }
    }
    if (allCut_) {
        input_ = {};
    }
    return true;
}

bool SoundRender::joinNextPiece() {
    std::unique_lock lock(mutex_);
    if (inFlight_.empty()) {
        error_ = "The track's sound ended before it began.";
        return false;
    }
    const std::shared_ptr<Job> job = inFlight_.front();
    while (!job->finished) {
        if (cancelled_.load(std::memory_order_relaxed)) {
            error_ = "Cancelled.";
            return false;
        }
        // Releases the mutex while waiting, which lets workers report. The timeout is needed
        // because setting `cancelled_` notifies nobody.
        jobFinished_.wait_for(lock, kCancelPoll);
    }
    inFlight_.pop_front();
    // The crossfade in `join_` needs no lock, and holding it would stall the workers.
    lock.unlock();
    if (job->stopped) {
        error_ = "Cancelled.";
        return false;
    }
    join_.add(job->piece, std::move(job->output));
    return true;
}

void SoundRender::work() {
    pthread_setname_np(pthread_self(), "rz-stretch");
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            jobQueued_.wait(lock, [this] {
                return stopping_.load(std::memory_order_relaxed) || !waiting_.empty();
            });
            if (stopping_.load(std::memory_order_relaxed)) {
                return;
            }
            job = waiting_.front();
            waiting_.pop_front();
        }
        // Runs unlocked, as the reader leaves the job's output alone until `finished` is set.
        // `stopping` is asked between blocks, so a cancel or the destructor cuts a long piece
        // short.
        const bool stretched = stretchPiece(
            job->input, source_->sampleRate(), timeRatio_, pitchScale_,
            [this] { return stopping(); }, work_, job->output);
        {
            // `stopped` and `finished` change under one lock, so a reader that sees the job
            // finished also sees its result and its whole output.
            const std::lock_guard lock(mutex_);
            job->input = {};
            job->stopped = !stretched;
            job->finished = true;
        }
        jobFinished_.notify_all();
    }
}

}  // namespace rz::media
