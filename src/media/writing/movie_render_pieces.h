#pragma once

// A long track is stretched in pieces, each by an offline stretcher of its own, so that the
// pieces run in parallel and only those in flight are held in memory. Each piece starts a
// little before the stretch of track it stands for (its lead-in, long enough that the
// stretcher has settled when its own part begins) and runs on a little past it (its tail).
// Where one piece hands over to the next, the next is aligned to the one before by the lag
// where the two correlate best and the two are crossfaded with gains that keep the level
// steady however alike they are. A short track is a single piece, stretched as a whole.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace rz::media {

// Where the pieces of a track are cut, in input frames.
struct PieceGeometry {
    int64_t coreFrames = 0;  // the stretch of track each piece stands for
    int64_t leadFrames = 0;  // before it, for the stretcher to settle
    int64_t tailFrames = 0;  // after it, for the crossfade into the next piece

    // Any thread. The geometry at a sample rate and time ratio (output length / input length).
    static PieceGeometry forStretch(int sampleRate, double timeRatio);
    // The input frames that must be known (or the track's end) to cut the piece whose own
    // stretch starts at `coreStart`: a piece is the last when less than half a piece follows.
    int64_t framesToCut(int64_t coreStart) const;
};

struct Piece {
    int64_t coreStart = 0;  // the stretch of track the piece stands for
    int64_t coreEnd = 0;
    int64_t inputStart = 0;  // what it is given: lead-in, its own stretch and tail
    int64_t inputEnd = 0;
    bool last = false;
};

// Any thread. The piece from `coreStart` on, once `knownFrames` reach `framesToCut(coreStart)`
// or the track ends there (`ended`: `knownFrames` is then its length).
Piece cutPiece(const PieceGeometry& geometry, int64_t coreStart, int64_t knownFrames, bool ended);
// Any thread. All the pieces of a track of `frames` frames, as they are cut one by one.
std::vector<Piece> planPieces(const PieceGeometry& geometry, int64_t frames);

// Any thread (a stretching worker). Both passes of an offline R3 stretcher over one piece of
// interleaved stereo, appended to `out`. Adds the frames it has studied and processed to
// `work`; gives up, returning false, as soon as `stop()` is true.
bool stretchPiece(const std::vector<float>& in, int sampleRate, double timeRatio, double pitchScale,
                  const std::function<bool()>& stop, std::atomic<int64_t>& work,
                  std::vector<float>& out);

// Joins the stretched pieces, given in order, into one stream of output frames.
class PieceJoin {
public:
    PieceJoin(int sampleRate, double timeRatio);

    // The stretched output of the next piece. Only when `wantsPiece()`.
    void add(const Piece& piece, std::vector<float> stretched);
    // The joined frames that are ready, up to `frames` of them, into `out`: how many.
    int64_t take(float* out, int64_t frames);
    // Nothing more can be taken until the next piece is added.
    bool wantsPiece() const;
    // Every frame of the last piece has been taken.
    bool ended() const;

private:
    struct Placed {
        std::vector<float> frames;  // interleaved stereo
        int64_t start = 0;          // the output position of its first frame
        int64_t lag = 0;            // how much earlier than its nominal place it lies
        int64_t handOver = 0;       // where the next piece takes over (its last: its end)
        bool last = false;
        int64_t end() const { return start + static_cast<int64_t>(frames.size() / 2); }
    };
    // Moves `next` to line up with the current piece at their seam and fades into it there.
    void alignAndCrossfade(Placed& next) const;

    const double timeRatio_;
    const int64_t fadeFrames_;
    const int64_t maxLag_;
    int64_t position_ = 0;  // the output position of the next frame taken
    bool started_ = false;
    Placed current_;
    Placed following_;
    bool hasFollowing_ = false;
};

}  // namespace rz::media
