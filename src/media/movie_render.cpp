/*
 * Renders one track offline into a single stereo buffer. renderSound checks the speed, has
 * decodeAll pull the whole file through a PcmStore, reverses the frames for a negative rate,
 * stretches them and applies tone and gain in place. The order matters: the stretcher receives
 * only the magnitude of the rate, so direction must be settled before it runs. Failures travel as
 * text in the result's error field, and cancellation is polled once per decoding step and once per
 * stretcher block.
 */
#include "media/movie_render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <rubberband/RubberBandStretcher.h>

#include "media/audio_decoder.h"
#include "media/biquad.h"
#include "media/media_input.h"
#include "media/pcm_store.h"
#include "media/tone_filter.h"

namespace rz::media {

namespace {

// The left/right code below, such as the swap in reverseFrames and the two planes of
// Deinterleaver, relies on this being exactly two.
constexpr int kChannels = 2;
// Frames handed to the stretcher at a time: large enough that its per-call cost vanishes, small
// enough that progress moves smoothly and the de-interleaved buffers stay in cache.
constexpr int kBlockFrames = 16384;
// Opening the file again takes no longer than opening it for playback did.
constexpr auto kOpenTimeout = std::chrono::seconds(5);

// Shares of the whole render each stage reports, by how long it takes (measured: the stretch
// dominates, decoding and filtering are a small part).
constexpr double kDecodeShare = 0.15;
// The three shares add up to 0.95; the rest is reported by renderSound once tone and gain are
// applied.
constexpr double kStudyShare = 0.15;
constexpr double kProcessShare = 0.65;

// An empty error means success. Failed results carry no samples, so a partly decoded track is
// never passed on.
struct Decoded {
    int sampleRate = 0;
    std::vector<float> interleaved;
    std::string error;
    bool noSoundTrack = false;
};

Decoded decodeAll(const std::string& path, const std::function<void(double)>& progress,
                  const std::atomic<bool>& cancelled) {
    MediaInput::OpenResult opened =
        MediaInput::open(path, std::chrono::steady_clock::now() + kOpenTimeout);
    if (!opened.input) {
        return {0, {}, opened.error};
    }
    // The deadline covers opening alone; decoding a long track may well take more than
    // kOpenTimeout.
    opened.input->clearDeadline();
    AVFormatContext* format = opened.input->format();
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return {0, {}, "The track has no sound to write.", true};
    }
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    PcmStore::Options options;
    options.sampleRate = parameters->sample_rate;
    // FFmpeg gives the duration in units of 1/AV_TIME_BASE second, and a negative value when
    // unknown, which becomes 0 here. A duration of 3000000 at 44100 Hz gives 3 s and 132300
    // expected frames. This is only an estimate for reserving memory; the real length is whatever
    // gets decoded.
    const double seconds =
        format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0.0;
    options.expectedFrames = static_cast<int64_t>(seconds * parameters->sample_rate);
    auto store = std::make_shared<PcmStore>(options);

    // The decoder takes over the input and fills the store, which this function drains. From here
    // on the input is reached through the decoder, since opened.input has been moved from.
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), stream, store);
    if (!created.decoder) {
        return {0, {}, created.error};
    }
    // At least 1, because the progress below divides by it.
    const int64_t fileBytes = std::max<int64_t>(1, created.decoder->input().fileBytes());
    Decoded decoded;
    decoded.sampleRate = store->sampleRate();
    decoded.interleaved.reserve(static_cast<size_t>(options.expectedFrames) * kChannels);
    // What each step decoded is taken out at once, while it is the newest and so still in RAM:
    // a store that spills to disk would read its older chunks as missing.
    const auto takeNew = [&] {
        // The output's own length marks how far the store has been drained, so no separate counter
        // can drift from it.
        const int64_t taken = static_cast<int64_t>(decoded.interleaved.size() / kChannels);
        const int64_t count = store->framesAvailable() - taken;
        if (count <= 0) {
            return true;
        }
        store->setPlayhead(taken, 1);
        decoded.interleaved.resize(decoded.interleaved.size() +
                                   static_cast<size_t>(count) * kChannels);
        return store->read(taken, decoded.interleaved.data() + taken * kChannels, count) == count;
    };
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return {0, {}, "Cancelled."};
        }
        const AudioDecoder::Step step = created.decoder->step();
        // Drained before the step's outcome is looked at, so that frames delivered by the last
        // step are kept when kEnd leaves the loop.
        if (!takeNew()) {
            return {0, {}, "The track's sound could not be read back."};
        }
        if (step == AudioDecoder::Step::kEnd) {
            break;
        }
        if (step == AudioDecoder::Step::kProtected) {
            return {0, {}, "The track is protected and cannot be written."};
        }
        if (step != AudioDecoder::Step::kMore) {
            return {0, {}, "The track's file cannot be read to its end."};
        }
        // Progress follows the read position in the file's bytes, not time, so it works even when
        // the duration is unknown.
        const int64_t at = avio_tell(created.decoder->input().format()->pb);
        progress(std::clamp(static_cast<double>(at) / static_cast<double>(fileBytes), 0.0, 1.0));
    }
    return decoded;
}

void reverseFrames(std::vector<float>& interleaved) {
    // Reversing the samples also swaps the two channels of every frame; swap them back.
    std::reverse(interleaved.begin(), interleaved.end());
    // For example L1 R1 L2 R2 reverses to R2 L2 R1 L1, and swapping each pair gives L2 R2 L1 R1.
    for (size_t i = 0; i + 1 < interleaved.size(); i += kChannels) {
        std::swap(interleaved[i], interleaved[i + 1]);
    }
}

// Two planes of kBlockFrames samples in the layout Rubber Band expects, used for its input and
// then again for its output. Either use overwrites the other, so the contents hold only until the
// next take or retrieve.
class Deinterleaver {
public:
    Deinterleaver() : left_(kBlockFrames), right_(kBlockFrames) {}
    // `frames` must not exceed kBlockFrames; nothing here checks it.
    const float* const* take(const float* interleaved, int frames) {
        for (int i = 0; i < frames; ++i) {
            left_[static_cast<size_t>(i)] = interleaved[2 * i];
            right_[static_cast<size_t>(i)] = interleaved[2 * i + 1];
        }
        return pointers_;
    }
    float* const* buffers() { return pointers_; }

private:
    std::vector<float> left_;
    std::vector<float> right_;
    // Must stay declared after the two vectors, whose storage it points into: members are
    // initialized in declaration order.
    float* pointers_[kChannels] = {left_.data(), right_.data()};
};

void retrieveAvailable(RubberBand::RubberBandStretcher& stretcher, Deinterleaver& buffers,
                       std::vector<float>& out) {
    // Ends on 0 (nothing ready yet) as well as on -1 (all output taken); the caller tells the two
    // apart.
    for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
        const size_t got = stretcher.retrieve(
            buffers.buffers(), static_cast<size_t>(std::min(available, kBlockFrames)));
        float* const* planes = buffers.buffers();
        for (size_t i = 0; i < got; ++i) {
            out.push_back(planes[0][i]);
            out.push_back(planes[1][i]);
        }
    }
}

// Both passes of the offline stretcher over the whole track; false when cancelled.
bool stretch(const std::vector<float>& in, int sampleRate, const RenderSettings& settings,
             const std::function<void(double)>& progress, const std::atomic<bool>& cancelled,
             std::vector<float>& out) {
    using RB = RubberBand::RubberBandStretcher;
    // Rate 2 gives a ratio of 0.5, half the length; rate -0.5 gives 2. Pitch is in cents, so 1200
    // doubles the frequency and -1200 halves it.
    const double timeRatio = 1.0 / std::fabs(static_cast<double>(settings.rate));
    const double pitchScale = std::pow(2.0, static_cast<double>(settings.pitchCents) / 1200.0);
    // The finer (R3) engine, the channels stretched together so that the stereo image stays
    // where it was.
    RB stretcher(static_cast<size_t>(sampleRate), kChannels,
                 RB::OptionProcessOffline | RB::OptionEngineFiner | RB::OptionChannelsTogether,
                 timeRatio, pitchScale);
    const int64_t frames = static_cast<int64_t>(in.size() / kChannels);
    stretcher.setExpectedInputDuration(static_cast<size_t>(frames));
    stretcher.setMaxProcessSize(kBlockFrames);
    out.clear();
    out.reserve(static_cast<size_t>(static_cast<double>(in.size()) * timeRatio) + kBlockFrames);
    Deinterleaver buffers;

    for (int pass = 0; pass < 2; ++pass) {
        const double base = pass == 0 ? kDecodeShare : kDecodeShare + kStudyShare;
        const double share = pass == 0 ? kStudyShare : kProcessShare;
        // An empty track still makes one round with a count of 0, so that the stretcher gets its
        // final block in both passes.
        for (int64_t at = 0; at < frames || (frames == 0 && at == 0); at += kBlockFrames) {
            if (cancelled.load(std::memory_order_relaxed)) {
                return false;
            }
            const int count = static_cast<int>(std::min<int64_t>(kBlockFrames, frames - at));
            // With 40000 frames the blocks hold 16384, 16384 and 7232, and only the third is
            // final.
            const bool final = at + count >= frames;
            const float* const* planes = buffers.take(in.data() + at * kChannels, count);
            if (pass == 0) {
                stretcher.study(planes, static_cast<size_t>(count), final);
            } else {
                stretcher.process(planes, static_cast<size_t>(count), final);
                // Output is drained after each block, once process has consumed the input, because
                // it lands in the same planes.
                retrieveAvailable(stretcher, buffers, out);
            }
            progress(base + share * static_cast<double>(at + count) /
                                static_cast<double>(std::max<int64_t>(1, frames)));
            if (final) {
                break;
            }
        }
    }
    // The stretcher's tail once it has seen the final block: it reports -1 when all is out.
    for (int available = stretcher.available(); available >= 0; available = stretcher.available()) {
        // Zero means that more output is due but not ready, so give other threads a turn and ask
        // again.
        if (available == 0) {
            std::this_thread::yield();
            continue;
        }
        retrieveAvailable(stretcher, buffers, out);
    }
    return true;
}

}  // namespace

void applyToneAndGain(std::vector<float>& interleaved, int sampleRate,
                      const RenderSettings& settings) {
    const int bass = std::clamp(settings.bass, 0, ToneFilter::kMax);
    const int treble = std::clamp(settings.treble, 0, ToneFilter::kMax);
    const BiquadCoefficients low =
        bass == ToneFilter::kFlat
            ? BiquadCoefficients{}
            : BiquadCoefficients::lowShelf(sampleRate, ToneFilter::kBassCornerHz,
                                           ToneFilter::gainDb(bass));
    const BiquadCoefficients high =
        treble == ToneFilter::kFlat
            ? BiquadCoefficients{}
            : BiquadCoefficients::highShelf(sampleRate, ToneFilter::kTrebleCornerHz,
                                            ToneFilter::gainDb(treble));
    // With a gain of 0.8, a balance of 0.5 leaves the left at 0.4 and the right at 0.8.
    const float balance = std::clamp(settings.balance, -1.0F, 1.0F);
    const float gain = std::clamp(settings.gain, 0.0F, 1.0F);
    // The voice's balance law: the far side fades out, the near side stays at full gain.
    const float gains[kChannels] = {gain * (balance > 0 ? 1.0F - balance : 1.0F),
                                    gain * (balance < 0 ? 1.0F + balance : 1.0F)};
    // Each channel keeps its own filter history, carried through the whole track; sharing one
    // would mix left into right.
    BiquadState lowState[kChannels];
    BiquadState highState[kChannels];
    for (size_t i = 0; i < interleaved.size(); ++i) {
        const size_t c = i % kChannels;
        double x = interleaved[i];
        x = lowState[c].run(low, x);
        x = highState[c].run(high, x);
        interleaved[i] = static_cast<float>(x) * gains[c];
    }
}

RenderedSound renderSound(const std::string& path, const RenderSettings& settings,
                          const std::function<void(double)>& progress,
                          const std::atomic<bool>& cancelled) {
    // Written as a negated comparison so that NaN is refused along with zero. The stretch ratio
    // divides by this value.
    if (!(std::fabs(settings.rate) > 0.0F) || !std::isfinite(settings.rate)) {
        return {0, {}, "A movie cannot be written at a speed of zero."};
    }
    Decoded decoded = decodeAll(
        path, [&](double done) { progress(kDecodeShare * done); }, cancelled);
    if (!decoded.error.empty()) {
        return {0, {}, decoded.error, decoded.noSoundTrack};
    }
    if (settings.rate < 0) {
        reverseFrames(decoded.interleaved);
    }
    RenderedSound rendered;
    rendered.sampleRate = decoded.sampleRate;
    if (!stretch(decoded.interleaved, decoded.sampleRate, settings, progress, cancelled,
                 rendered.interleaved)) {
        return {0, {}, "Cancelled."};
    }
    decoded.interleaved = {};
    applyToneAndGain(rendered.interleaved, rendered.sampleRate, settings);
    progress(1.0);
    return rendered;
}

}  // namespace rz::media
