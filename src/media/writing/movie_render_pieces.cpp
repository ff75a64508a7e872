#include "media/writing/movie_render_pieces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include <rubberband/RubberBandStretcher.h>

namespace rz::media {

namespace {

constexpr int kChannels = 2;
// Frames handed to the stretcher at a time: large enough that its per-call cost vanishes, small
// enough that a stop is noticed within milliseconds and the buffers stay in cache.
constexpr int kBlockFrames = 16384;

// Output seconds each piece stands for: enough that the lead-ins cost little, few enough that
// the pieces in flight stay small.
constexpr double kPieceOutputSeconds = 10.0;
// Input the stretcher sees before a piece's own stretch: several of R3's longest windows.
constexpr double kLeadSeconds = 0.5;
// Input the stretcher sees past the crossfade, so that the end of a piece never reaches it.
constexpr double kTailMarginSeconds = 0.25;
// The crossfade between pieces, and how far the next may be moved to line up with the one
// before: a whole period of a 50 Hz tone, so that any steady pitch can be matched in phase.
constexpr double kFadeSeconds = 0.1;
constexpr double kMaxLagSeconds = 0.02;
// What a lag of the whole reach costs against the correlation it buys.
constexpr double kLagPenalty = 0.02;

int64_t framesOf(double seconds, int sampleRate) {
    return static_cast<int64_t>(std::ceil(seconds * sampleRate));
}

class Deinterleaver {
public:
    Deinterleaver() : left_(kBlockFrames), right_(kBlockFrames) {}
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
    float* pointers_[kChannels] = {left_.data(), right_.data()};
};

void retrieveAvailable(RubberBand::RubberBandStretcher& stretcher, Deinterleaver& buffers,
                       std::vector<float>& out) {
    for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
        const size_t got = stretcher.retrieve(
            buffers.buffers(), static_cast<size_t>(std::min(available, kBlockFrames)));
        const float* const* planes = buffers.buffers();
        const size_t at = out.size();
        out.resize(at + got * kChannels);
        float* to = out.data() + at;
        for (size_t i = 0; i < got; ++i) {
            to[2 * i] = planes[0][i];
            to[2 * i + 1] = planes[1][i];
        }
    }
}

// The sum of both channels of `frames` frames from `at`: what the alignment compares.
std::vector<double> mono(const std::vector<float>& interleaved, int64_t at, int64_t frames) {
    std::vector<double> sum(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) {
        const auto f = static_cast<size_t>((at + i) * kChannels);
        sum[static_cast<size_t>(i)] = double(interleaved[f]) + double(interleaved[f + 1]);
    }
    return sum;
}

}  // namespace

PieceGeometry PieceGeometry::forStretch(int sampleRate, double timeRatio) {
    PieceGeometry geometry;
    const int64_t fade = framesOf(kFadeSeconds, sampleRate);
    const int64_t lag = framesOf(kMaxLagSeconds, sampleRate);
    // Both ends in output frames must cover the fade and the lag whatever the ratio.
    geometry.leadFrames = std::max(framesOf(kLeadSeconds, sampleRate),
                                   static_cast<int64_t>(std::ceil(2.0 * lag / timeRatio)));
    geometry.tailFrames = static_cast<int64_t>(std::ceil((fade + 2.0 * lag) / timeRatio)) +
                          framesOf(kTailMarginSeconds, sampleRate);
    geometry.coreFrames =
        std::max(static_cast<int64_t>(std::ceil(kPieceOutputSeconds * sampleRate / timeRatio)),
                 4 * (geometry.leadFrames + geometry.tailFrames));
    return geometry;
}

int64_t PieceGeometry::framesToCut(int64_t coreStart) const {
    return coreStart + coreFrames + coreFrames / 2 + tailFrames;
}

Piece cutPiece(const PieceGeometry& geometry, int64_t coreStart, int64_t knownFrames, bool ended) {
    Piece piece;
    piece.coreStart = coreStart;
    piece.inputStart = std::max<int64_t>(0, coreStart - geometry.leadFrames);
    piece.last = ended && knownFrames < geometry.framesToCut(coreStart);
    piece.coreEnd = piece.last ? knownFrames : coreStart + geometry.coreFrames;
    piece.inputEnd = piece.last ? knownFrames : piece.coreEnd + geometry.tailFrames;
    return piece;
}

std::vector<Piece> planPieces(const PieceGeometry& geometry, int64_t frames) {
    std::vector<Piece> pieces;
    for (int64_t start = 0;;) {
        pieces.push_back(cutPiece(geometry, start, frames, true));
        if (pieces.back().last) {
            return pieces;
        }
        start = pieces.back().coreEnd;
    }
}

bool stretchPiece(const std::vector<float>& in, int sampleRate, double timeRatio, double pitchScale,
                  const std::function<bool()>& stop, std::atomic<int64_t>& work,
                  std::vector<float>& out) {
    using RB = RubberBand::RubberBandStretcher;
    // The finer (R3) engine, the channels stretched together so that the stereo image stays
    // where it was.
    RB stretcher(static_cast<size_t>(sampleRate), kChannels,
                 RB::OptionProcessOffline | RB::OptionEngineFiner | RB::OptionChannelsTogether,
                 timeRatio, pitchScale);
    const int64_t frames = static_cast<int64_t>(in.size() / kChannels);
    stretcher.setExpectedInputDuration(static_cast<size_t>(frames));
    stretcher.setMaxProcessSize(kBlockFrames);
    out.reserve(out.size() + static_cast<size_t>(static_cast<double>(in.size()) * timeRatio) +
                kBlockFrames);
    Deinterleaver buffers;
    for (int pass = 0; pass < 2; ++pass) {
        for (int64_t at = 0; at < frames || (frames == 0 && at == 0); at += kBlockFrames) {
            if (stop()) {
                return false;
            }
            const int count = static_cast<int>(std::min<int64_t>(kBlockFrames, frames - at));
            const bool final = at + count >= frames;
            const float* const* planes = buffers.take(in.data() + at * kChannels, count);
            if (pass == 0) {
                stretcher.study(planes, static_cast<size_t>(count), final);
            } else {
                stretcher.process(planes, static_cast<size_t>(count), final);
                retrieveAvailable(stretcher, buffers, out);
            }
            work.fetch_add(count, std::memory_order_relaxed);
            if (final) {
                break;
            }
        }
    }
    // The stretcher's tail once it has seen the final block: it reports -1 when all is out.
    for (int available = stretcher.available(); available >= 0; available = stretcher.available()) {
        if (stop()) {
            return false;
        }
        if (available == 0) {
            std::this_thread::yield();
            continue;
        }
        retrieveAvailable(stretcher, buffers, out);
    }
    return true;
}

PieceJoin::PieceJoin(int sampleRate, double timeRatio)
    : timeRatio_(timeRatio),
      fadeFrames_(framesOf(kFadeSeconds, sampleRate)),
      maxLag_(framesOf(kMaxLagSeconds, sampleRate)) {}

void PieceJoin::add(const Piece& piece, std::vector<float> stretched) {
    const auto outputOf = [this](int64_t input) {
        return static_cast<int64_t>(std::llround(static_cast<double>(input) * timeRatio_));
    };
    Placed next;
    next.frames = std::move(stretched);
    next.last = piece.last;
    next.lag = started_ ? current_.lag : 0;
    next.start = outputOf(piece.inputStart) - next.lag;
    if (started_) {
        alignAndCrossfade(next);
    }
    next.handOver = piece.last ? next.end() : std::min(next.end(), outputOf(piece.coreEnd));
    if (started_) {
        following_ = std::move(next);
        hasFollowing_ = true;
    } else {
        current_ = std::move(next);
        position_ = current_.start;
        started_ = true;
    }
}

void PieceJoin::alignAndCrossfade(Placed& next) const {
    const Placed& before = current_;
    const int64_t seam = before.handOver;
    const int64_t fade =
        std::min({fadeFrames_, before.end() - seam, next.end() - seam - 2 * maxLag_,
                  seam - next.start - 2 * maxLag_});
    if (fade <= 0) {
        return;
    }
    // The lag that lines the next piece up with the one before, kept within reach of its
    // nominal place so that the seams never add up to a change of length.
    const std::vector<double> a = mono(before.frames, seam - before.start, fade);
    double aEnergy = 0;
    for (const double x : a) {
        aEnergy += x * x;
    }
    int64_t bestShift = 0;
    double bestCorrelation = 0.0;
    double bestScore = -3.0;
    for (int64_t shift = std::max(-maxLag_, -maxLag_ - next.lag);
         shift <= std::min(maxLag_, maxLag_ - next.lag); ++shift) {
        // The next piece's frames from `from` on, were it placed `shift` frames earlier.
        const int64_t from = seam - next.start + shift;
        const float* b = next.frames.data() + from * kChannels;
        double product = 0;
        double bEnergy = 0;
        for (int64_t i = 0; i < fade; ++i) {
            const double y = double(b[2 * i]) + double(b[2 * i + 1]);
            product += a[static_cast<size_t>(i)] * y;
            bEnergy += y * y;
        }
        const double correlation =
            aEnergy > 0 && bEnergy > 0 ? product / std::sqrt(aEnergy * bEnergy) : 0.0;
        // Of shapes that match about as well (a steady tone every period, a decaying ping at
        // any lag), the one nearest the nominal place: that is where the piece belongs.
        const double score = correlation - kLagPenalty *
                                               static_cast<double>(std::abs(next.lag + shift)) /
                                               static_cast<double>(maxLag_);
        if (score > bestScore) {
            bestScore = score;
            bestCorrelation = correlation;
            bestShift = shift;
        }
    }
    next.lag += bestShift;
    next.start -= bestShift;
    // Equal power, raised where the two are alike so that their sum keeps the level of either.
    const double likeness = std::max(0.0, bestCorrelation);
    for (int64_t i = 0; i < fade; ++i) {
        const double t = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
        const double fadeOut = std::cos(0.5 * std::numbers::pi * t);
        const double fadeIn = std::sin(0.5 * std::numbers::pi * t);
        const double norm = 1.0 / std::sqrt(1.0 + 2.0 * likeness * fadeOut * fadeIn);
        const int64_t g = seam + i;
        const float* x = before.frames.data() + (g - before.start) * kChannels;
        float* y = next.frames.data() + (g - next.start) * kChannels;
        for (int c = 0; c < kChannels; ++c) {
            y[c] = static_cast<float>(norm * (fadeOut * x[c] + fadeIn * y[c]));
        }
    }
}

int64_t PieceJoin::take(float* out, int64_t frames) {
    int64_t taken = 0;
    while (started_ && taken < frames) {
        if (position_ >= current_.handOver) {
            if (!hasFollowing_) {
                break;
            }
            current_ = std::move(following_);
            following_ = {};
            hasFollowing_ = false;
            position_ = std::max(position_, current_.start);
            continue;
        }
        const int64_t count = std::min(frames - taken, current_.handOver - position_);
        std::copy_n(current_.frames.data() + (position_ - current_.start) * kChannels,
                    count * kChannels, out + taken * kChannels);
        position_ += count;
        taken += count;
    }
    return taken;
}

bool PieceJoin::wantsPiece() const {
    return !started_ || (!hasFollowing_ && !current_.last);
}

bool PieceJoin::ended() const {
    return started_ && current_.last && !hasFollowing_ && position_ >= current_.handOver;
}

}  // namespace rz::media
