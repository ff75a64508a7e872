#include "media/writing/movie_render_source.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "media/source/media_input.h"

namespace rz::media {

namespace {

constexpr int kChannels = 2;
// Opening the file again takes no longer than opening it for playback did.
constexpr auto kOpenTimeout = std::chrono::seconds(5);
// The store only passes the sound on: its newest chunks suffice, older ones are dropped.
constexpr int64_t kStoreBudgetBytes = 4 << 20;
// Frames spilled or read back at a time when the track goes backwards.
constexpr int64_t kSpillBlockFrames = 65536;

}  // namespace

RenderSource::OpenResult RenderSource::open(const std::string& path, bool reversed,
                                            const std::atomic<bool>& cancelled) {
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
    auto store = std::make_shared<PcmStore>(options);
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), stream, store);
    if (!created.decoder) {
        return {nullptr, created.error};
    }
    auto source = std::make_unique<RenderSource>(Key{});
    source->sampleRate_ = store->sampleRate();
    source->expectedFrames_ = options.expectedFrames;
    source->promisedSeconds_ = promised;
    source->store_ = std::move(store);
    source->decoder_ = std::move(created.decoder);
    if (reversed && !source->spillWholeTrack(cancelled)) {
        return {nullptr, source->error_};
    }
    return {std::move(source), {}};
}

bool RenderSource::decodeMore() {
    while (!decoderEnded_ && store_->framesAvailable() <= taken_) {
        const AudioDecoder::Step step = decoder_->step();
        if (step == AudioDecoder::Step::kEnd) {
            decoderEnded_ = true;
            error_ = shortfall();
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

std::string RenderSource::shortfall() const {
    if (decoder_->damagedPackets() > 0) {
        return "The track's sound is damaged partway, so it cannot be written whole.";
    }
    // Encoders pad and trim a few thousand frames at the ends; a cut loses far more.
    constexpr double kSlackSeconds = 0.25;
    constexpr double kSlackShare = 0.01;
    const double decoded = static_cast<double>(store_->framesAvailable()) / sampleRate_;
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

bool RenderSource::spillWholeTrack(const std::atomic<bool>& cancelled) {
    std::unique_ptr<SpillFile> spill = SpillFile::create();
    if (!spill) {
        error_ = "There is no room for the reversed sound in the cache folder.";
        return false;
    }
    std::vector<float> block(static_cast<size_t>(kSpillBlockFrames) * kChannels);
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed)) {
            error_ = "Cancelled.";
            return false;
        }
        if (!decodeMore()) {
            return false;
        }
        const int64_t got = readForwards(block.data(), kSpillBlockFrames);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        const auto bytes = static_cast<size_t>(got) * kChannels * sizeof(float);
        if (!spill->write(spillLeft_ * kChannels * static_cast<int64_t>(sizeof(float)),
                          block.data(), bytes)) {
            error_ = "There is no room for the reversed sound in the cache folder.";
            return false;
        }
        spillLeft_ += got;
    }
    expectedFrames_ = spillLeft_;
    spill_ = std::move(spill);
    store_.reset();
    decoder_.reset();
    return true;
}

int64_t RenderSource::read(float* out, int64_t frames) {
    return spill_ ? readBackwards(out, frames) : readForwards(out, frames);
}

int64_t RenderSource::readBackwards(float* out, int64_t frames) {
    // The block before the one read last, its frames turned round.
    const int64_t count = std::min(frames, spillLeft_);
    spillLeft_ -= count;
    const auto bytes = static_cast<size_t>(count) * kChannels * sizeof(float);
    if (count > 0 &&
        !spill_->read(spillLeft_ * kChannels * static_cast<int64_t>(sizeof(float)), out, bytes)) {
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
    const int64_t count = std::min(frames, store_->framesAvailable() - taken_);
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
