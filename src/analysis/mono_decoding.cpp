#include "analysis/mono_decoding.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/source/audio_decoder.h"
#include "media/source/frame_sink.h"
#include "media/source/sound_pass.h"

namespace rz::analysis {
namespace {

using media::AudioDecoder;

// Takes the decoder's stereo, mixes it to mono and hands it on in order. A decoding from the
// start is one run, so a frame only ever lands where the one before ended; a gap (a packet
// lost) is handed on as silence, and what overlaps is dropped, so that positions stay true.
class MonoSink final : public media::FrameSink {
public:
    MonoSink(int rate, const MonoDecoding& how) : rate_(rate), how_(how) {}

    int sampleRate() const override { return rate_; }

    bool write(int64_t position, const float* interleaved, int64_t frames) override {
        if (position > next_) {
            mono_.assign(static_cast<std::size_t>(position - next_), 0.0F);
            handOn();
        }
        const int64_t skip = std::clamp<int64_t>(next_ - position, 0, frames);
        mono_.resize(static_cast<std::size_t>(frames - skip));
        for (std::size_t i = 0; i < mono_.size(); ++i) {
            const std::size_t frame = static_cast<std::size_t>(skip) + i;
            mono_[i] = 0.5F * (interleaved[2 * frame] + interleaved[2 * frame + 1]);
        }
        handOn();
        return true;
    }

    int64_t handedOn() const { return next_; }

private:
    void handOn() {
        if (!mono_.empty() && how_.take) {
            how_.take(mono_.data(), mono_.size());
        }
        next_ += static_cast<int64_t>(mono_.size());
    }

    const int rate_;
    const MonoDecoding& how_;
    std::vector<float> mono_;
    int64_t next_ = 0;
};

// The length the file states, in frames at `rate`; 0 when it states none.
int64_t statedFrames(const media::SoundPass& pass, int rate) {
    if (pass.stream->duration > 0) {
        return av_rescale_q(pass.stream->duration, pass.stream->time_base, AVRational{1, rate});
    }
    const int64_t whole = pass.input->format()->duration;
    return whole > 0 ? av_rescale(whole, rate, AV_TIME_BASE) : 0;
}

// Progress is told this often, in frames: often enough for a bar, rarely enough to cost nothing.
constexpr int64_t kProgressEveryFrames = 1 << 18;

}  // namespace

MonoDecodingResult decodeMono(const std::string& path, int sampleRate, const MonoDecoding& how) {
    MonoDecodingResult result;
    auto sink = std::make_shared<MonoSink>(sampleRate, how);
    media::SoundPass pass = media::openSoundPass(path, sink);
    if (!pass.decoder) {
        result.error = pass.error.empty() ? "The file's sound cannot be decoded." : pass.error;
        return result;
    }
    const int64_t expected = statedFrames(pass, sampleRate);
    int64_t toldAt = 0;
    AudioDecoder::Step step = AudioDecoder::Step::kMore;
    while (step == AudioDecoder::Step::kMore) {
        if (how.cancel && how.cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            result.samples = static_cast<std::size_t>(sink->handedOn());
            return result;
        }
        step = pass.decoder->step();
        if (how.progress && expected > 0 && sink->handedOn() - toldAt >= kProgressEveryFrames) {
            toldAt = sink->handedOn();
            how.progress(
                std::min(1.0, static_cast<double>(toldAt) / static_cast<double>(expected)));
        }
    }
    result.samples = static_cast<std::size_t>(sink->handedOn());
    switch (step) {
        case AudioDecoder::Step::kEnd:
            result.decoded = true;
            break;
        case AudioDecoder::Step::kProtected:
            result.error = "The file's sound is protected.";
            break;
        default:
            result.error = "The file's sound cannot be read to its end.";
            break;
    }
    return result;
}

}  // namespace rz::analysis
