#include "media/writing/movie_render_source.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "media/source/media_input.h"
#include "media/writing/spill_window.h"

namespace rz::media {

namespace {

constexpr int kChannels = 2;
// Opening the file again takes no longer than opening it for playback did.
constexpr auto kOpenTimeout = std::chrono::seconds(5);
// The store only passes the sound on: its newest chunks suffice, older ones are dropped.
constexpr int64_t kStoreBudgetBytes = 4 << 20;
constexpr int64_t kFrameBytes = kChannels * static_cast<int64_t>(sizeof(float));
constexpr const char* kNoRoom = "There is no room for the reversed sound in the cache folder.";

}  // namespace

RenderSource::RenderSource(Key) {}

RenderSource::~RenderSource() = default;

RenderSource::OpenResult RenderSource::open(const std::string& path, bool reversed,
                                            const std::atomic<bool>& cancelled,
                                            int64_t passageStart, int64_t passageEnd,
                                            int64_t spillBytes) {
    MediaInput::OpenResult opened =
        MediaInput::open(path, std::chrono::steady_clock::now() + kOpenTimeout);
    if (!opened.input) {
        return {nullptr, opened.error};
    }
    opened.input->clearDeadline();
    AVFormatContext* format = opened.input->format();
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return {nullptr, "The track has no sound to write.", true};
    }
    const AVStream* sound = format->streams[stream];
    const AVCodecParameters* parameters = sound->codecpar;
    double promised = -1;
    if (sound->duration != AV_NOPTS_VALUE && sound->duration > 0 &&
        format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        promised = static_cast<double>(sound->duration) * av_q2d(sound->time_base);
    }
    PcmStore::Options options;
    options.sampleRate = parameters->sample_rate;
    const double seconds =
        format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0.0;
    options.expectedFrames = static_cast<int64_t>(seconds * parameters->sample_rate);
    options.residentBudgetBytes = kStoreBudgetBytes;
    auto source = std::make_unique<RenderSource>(Key{});
    std::shared_ptr<FrameSink> sink;
    if (reversed) {
        source->window_ = SpillWindow::create(options.sampleRate, spillBytes / kFrameBytes);
        if (!source->window_) {
            return {nullptr, kNoRoom};
        }
        sink = source->window_;
    } else {
        source->store_ = std::make_shared<PcmStore>(options);
        sink = source->store_;
    }
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), stream, sink);
    if (!created.decoder) {
        return {nullptr, created.error};
    }
    source->sampleRate_ = sink->sampleRate();
    // The frames before the passage are decoded and passed over: the store's first read is at
    // its start.
    source->taken_ = std::max<int64_t>(0, passageStart);
    source->end_ = passageEnd;
    const int64_t end =
        passageEnd >= 0 ? std::min(passageEnd, options.expectedFrames) : options.expectedFrames;
    source->expectedFrames_ = std::max<int64_t>(0, end - source->taken_);
    source->promisedSeconds_ = promised;
    source->decoder_ = std::move(created.decoder);
    source->cancelled_ = &cancelled;
    source->path_ = path;
    source->streamIndex_ = stream;
    if (reversed && !source->decodeLastWindow(options.expectedFrames)) {
        return {nullptr, source->error_};
    }
    return {std::move(source), {}};
}

bool RenderSource::decodeMore() {
    while (!decoderEnded_ && store_->framesAvailable() <= taken_) {
        const AudioDecoder::Step step = decoder_->step();
        if (step == AudioDecoder::Step::kEnd) {
            decoderEnded_ = true;
            error_ = shortfall(store_->framesAvailable());
            if (!error_.empty()) {
                return false;
            }
        } else if (step == AudioDecoder::Step::kProtected) {
            error_ = "The track is protected and cannot be written.";
            return false;
        } else if (step != AudioDecoder::Step::kMore) {
            error_ = "The track's file cannot be read to its end.";
            return false;
        }
    }
    return true;
}

std::string RenderSource::shortfall(int64_t decodedFrames) const {
    if (decoder_->damagedPackets() > 0) {
        return "The track's sound is damaged partway, so it cannot be written whole.";
    }
    // Encoders pad and trim a few thousand frames at the ends; a cut loses far more.
    constexpr double kSlackSeconds = 0.25;
    constexpr double kSlackShare = 0.01;
    const double decoded = static_cast<double>(decodedFrames) / sampleRate_;
    if (promisedSeconds_ > 0 &&
        decoded < promisedSeconds_ - std::max(kSlackSeconds, kSlackShare * promisedSeconds_)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The track's file ends before its sound does (%.1f s of %.1f s); it may "
                      "have been cut short.",
                      decoded, promisedSeconds_);
        return text;
    }
    return {};
}

bool RenderSource::decodeLastWindow(int64_t estimatedEnd) {
    // Started half a window before the estimated end, the window holds the passage's end even
    // when the estimate is short (what comes first is overwritten) or somewhat long.
    passageStart_ = taken_;
    const int64_t limit = end_ >= 0 ? end_ : INT64_MAX;
    const int64_t near = std::min(limit, estimatedEnd) - window_->capacity() / 2;
    const int64_t start = std::max(passageStart_, near);
    if (!decodeWindow(start, limit)) {
        return false;
    }
    // An estimate far too long started past the end: from the passage's start, then.
    if (window_->end() == start && start > passageStart_ && !decodeWindow(passageStart_, limit)) {
        return false;
    }
    if (decoderEnded_) {
        error_ = shortfall(decoder_->nextPosition());
        if (!error_.empty()) {
            return false;
        }
    }
    cursor_ = window_->end();
    expectedFrames_ = std::max<int64_t>(0, cursor_ - passageStart_);
    return true;
}

bool RenderSource::decodeWindow(int64_t start, int64_t limit) {
    if (start < sampleRate_) {
        // A seek back to the track's start does not always decode as the start did the first
        // time (AAC in MP4 trims its priming otherwise after one): a decoder made afresh, as
        // the forward decoding's is, decodes it, passing over what comes before the window.
        if (!freshDecoder_ && !openDecoderAgain()) {
            return false;
        }
    } else {
        if (freshDecoder_) {
            // A frame decoded first (into no window) tells the decoder whether the timestamps
            // place the frames, so that the seek goes straight to the window.
            window_->restart(0, 0);
            AudioDecoder::Step step = AudioDecoder::Step::kMore;
            while (step == AudioDecoder::Step::kMore && decoder_->nextPosition() == 0) {
                step = decoder_->step();
            }
        }
        decoder_->seek(start);
    }
    freshDecoder_ = false;
    window_->restart(start, limit);
    decoderEnded_ = false;
    while (decoder_->nextPosition() < limit) {
        if (cancelled_->load(std::memory_order_relaxed)) {
            error_ = "Cancelled.";
            return false;
        }
        const AudioDecoder::Step step = decoder_->step();
        if (step == AudioDecoder::Step::kEnd) {
            decoderEnded_ = true;
            break;
        }
        if (step == AudioDecoder::Step::kStoreFull) {
            error_ = kNoRoom;
            return false;
        }
        if (step == AudioDecoder::Step::kProtected) {
            error_ = "The track is protected and cannot be written.";
            return false;
        }
        if (step != AudioDecoder::Step::kMore) {
            error_ = "The track's file cannot be read to its end.";
            return false;
        }
    }
    if (decoder_->damagedPackets() > 0) {
        error_ = shortfall(decoder_->nextPosition());
        return false;
    }
    return true;
}

bool RenderSource::openDecoderAgain() {
    MediaInput::OpenResult opened =
        MediaInput::open(path_, std::chrono::steady_clock::now() + kOpenTimeout);
    if (!opened.input) {
        error_ = opened.error;
        return false;
    }
    opened.input->clearDeadline();
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), streamIndex_, window_);
    if (!created.decoder) {
        error_ = created.error;
        return false;
    }
    decoder_ = std::move(created.decoder);
    return true;
}

int64_t RenderSource::read(float* out, int64_t frames) {
    return window_ ? readBackwards(out, frames) : readForwards(out, frames);
}

int64_t RenderSource::readBackwards(float* out, int64_t frames) {
    if (cursor_ > passageStart_ && cursor_ <= window_->first()) {
        // This window is handed on: the one before it, into the same file.
        if (!decodeWindow(std::max(passageStart_, cursor_ - window_->capacity()), cursor_)) {
            return -1;
        }
        if (window_->end() < cursor_) {
            error_ = "The track's file cannot be read to its end.";
            return -1;
        }
    }
    // The frames before the cursor, turned round.
    const int64_t count =
        std::clamp<int64_t>(cursor_ - std::max(passageStart_, window_->first()), 0, frames);
    cursor_ -= count;
    if (count > 0 && !window_->read(cursor_, out, count)) {
        error_ = "The reversed sound could not be read back.";
        return -1;
    }
    for (int64_t front = 0, back = count - 1; front < back; ++front, --back) {
        std::swap(out[front * kChannels], out[back * kChannels]);
        std::swap(out[front * kChannels + 1], out[back * kChannels + 1]);
    }
    return count;
}

int64_t RenderSource::readForwards(float* out, int64_t frames) {
    if (!decodeMore()) {
        return -1;
    }
    int64_t count = std::min(frames, store_->framesAvailable() - taken_);
    if (end_ >= 0) {
        count = std::min(count, end_ - taken_);
    }
    if (count <= 0) {
        return 0;
    }
    // Taken while they are the store's newest frames: older chunks may have been dropped.
    store_->setPlayhead(taken_, 1);
    if (store_->read(taken_, out, count) != count) {
        error_ = "The track's sound could not be read back.";
        return -1;
    }
    taken_ += count;
    return count;
}

}  // namespace rz::media
