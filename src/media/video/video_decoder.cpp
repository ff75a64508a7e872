#include "media/video/video_decoder.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "media/video/video_stream_reader.h"

namespace rz::media {

namespace {

// The cache holds the decoded pictures about to be shown in either direction, in YUV at the size
// they are shown at. 192 MB holds two stretches of 2.3 s each of a 1280 x 720 picture at 30 fps,
// more than a typical group of pictures, so backward play decodes each frame about once.
constexpr int64_t kCacheBudgetBytes = int64_t{192} << 20;
constexpr int kMinCachedFrames = 8;    // even 4K pictures: a stretch of a few frames
constexpr int kMaxCachedFrames = 600;  // small pictures: 20 s at 30 fps is plenty
// Frames kept behind the position, for a clock that steps back by a block.
constexpr int kBehindFrames = 2;
// Pictures painted ahead of the one shown, in the playing direction: at 2.5x on a 60 Hz
// display a tick passes about one and a half.
constexpr int kPaintAhead = 3;
// Decoded ahead of the position when playing forward at 1x, in seconds of movie time; hides a
// frame that is slow to decode. Scaled by the rate.
constexpr double kForwardLeadSeconds = 0.3;
// When the clock is this much further from where it was heading than a frame, it has jumped
// (a seek, a loop's seam) rather than run; wall-clock jitter of the caller's timer is far less.
constexpr double kJumpSeconds = 0.25;
// Decoding on from where the reader is costs less than a seek back to a key frame when the
// place wanted is at most this far ahead.
constexpr double kContinueSeconds = 1.0;
// A seek that lands after the place asked (formats without an exact index) is retried this
// many times, each from twice as far before it.
constexpr int kSeekRetries = 4;
// How far decoding order runs ahead of showing order, in frames: H.264 and HEVC as encoders
// set them reorder at most three B-frames behind a reference.
constexpr int kReorderFrames = 4;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Job {
    double from = 0;   // the first movie time wanted
    double until = 0;  // pictures starting from here on are not wanted
    bool forward = true;
    uint64_t serial = 0;

    bool sameAs(const Job& other, double eps) const {
        return forward == other.forward && serial == other.serial &&
               std::abs(from - other.from) < eps && std::abs(until - other.until) < eps;
    }
};

enum class Delivery { Continue, Stop };

// A decoded picture in the cache. `kept` is set before the picture is stored and never changed
// (the decoder thread paints from it without the lock); `shown` is set under the lock once
// painted, a few pictures ahead of the position.
struct Picture {
    double start = 0;
    double end = 0;
    FramePtr kept;
    std::shared_ptr<const VideoFrame> shown;

    bool covers(double seconds) const { return seconds >= start && seconds < end; }
};

}  // namespace

struct VideoDecoder::Impl {
    std::unique_ptr<VideoStreamReader> reader;
    double frameDuration = 0;  // nominal, constant after open
    double eps = 0;            // half a frame: times closer than this are the same picture

    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by `mutex`.
    std::map<double, std::shared_ptr<Picture>> frames;  // by start
    std::shared_ptr<const VideoFrame> lastShown;
    double target = 0;
    double rate = 0;
    int direction = 1;
    uint64_t serial = 0;
    bool requested = false;
    std::chrono::steady_clock::time_point requestedAt;
    double knownEnd = kInfinity;  // end of the last picture, once the track's end was decoded
    bool idle = false;            // the last job could do nothing: wait for the clock to move
    bool stopping = false;
    int outputWidth = 0;
    int outputHeight = 0;

    // Decoder thread only: the picture the reader has decoded and not yet delivered (its end
    // is the start of the one after it).
    FramePtr pending{av_frame_alloc()};
    FramePtr incoming{av_frame_alloc()};
    bool hasPending = false;
    double pendingStart = 0;

    std::thread thread;

    // ---- Under `mutex`.

    double clampTime(double seconds) const {
        const double last = knownEnd < kInfinity ? std::max(0.0, knownEnd - eps) : kInfinity;
        return std::clamp(seconds, 0.0, last);
    }

    // Decoder thread (it reads the codec's picture format).
    int capacity() const {
        const int64_t bytes = reader->keptBytes(outputWidth, outputHeight);
        const int64_t fitting = kCacheBudgetBytes / std::max<int64_t>(1, bytes);
        return static_cast<int>(std::clamp<int64_t>(fitting, kMinCachedFrames, kMaxCachedFrames));
    }

    // The stretch decoded at once when playing backwards.
    double windowSeconds() const { return (capacity() - kBehindFrames) / 2 * frameDuration; }

    Picture* covering(double seconds) const {
        auto after = frames.upper_bound(seconds);
        if (after == frames.begin()) {
            return nullptr;
        }
        Picture* frame = std::prev(after)->second.get();
        const bool last = frame->end >= knownEnd - eps;
        return frame->covers(seconds) || last ? frame : nullptr;
    }

    // The end of the pictures decoded without a gap from `seconds` on; `seconds` when none.
    double coveredEnd(double seconds) const {
        const Picture* frame = covering(seconds);
        if (frame == nullptr) {
            return seconds;
        }
        double end = frame->end;
        for (auto it = frames.upper_bound(frame->start); it != frames.end(); ++it) {
            if (it->second->start > end + eps) {
                break;
            }
            end = std::max(end, it->second->end);
        }
        return end;
    }

    // The start of the pictures decoded without a gap up to `seconds`; none when none.
    std::optional<double> coveredStart(double seconds) const {
        const Picture* frame = covering(seconds);
        if (frame == nullptr) {
            return std::nullopt;
        }
        double start = frame->start;
        for (auto it = std::make_reverse_iterator(frames.find(frame->start)); it != frames.rend();
             ++it) {
            if (it->second->end < start - eps) {
                break;
            }
            start = std::min(start, it->second->start);
        }
        return start;
    }

    // Where to start a backward stretch that ends at `until`: the key frame before it when its
    // group of pictures fits the window (each picture then decoded once), else a window's
    // length before.
    double backwardFrom(double until) const {
        const double window = windowSeconds();
        const double reorder = kReorderFrames * frameDuration;
        double key = reader->keyFrameAtOrBefore(until - eps);
        if (key >= 0 && until - key <= reorder) {
            // The index times key frames by decoding order, which runs ahead of showing order
            // by the codec's reordering: this may be the key frame of the picture at `until`.
            key = reader->keyFrameAtOrBefore(key - eps);
        }
        if (key >= 0 && until - key > reorder && until - key <= window) {
            return key;
        }
        return std::max(0.0, until - window);
    }

    std::optional<Job> plan() const {
        if (!requested || idle) {
            return std::nullopt;
        }
        const double now = clampTime(target);
        if (direction > 0 || rate == 0) {
            const double lead =
                rate == 0
                    ? 2 * frameDuration
                    : std::min(windowSeconds(),
                               std::max(3 * frameDuration, kForwardLeadSeconds * std::abs(rate)));
            const double goal = std::min(now + lead, knownEnd);
            const double end = coveredEnd(now);
            if (end >= goal - eps) {
                return std::nullopt;
            }
            return Job{end, now + lead, true, serial};
        }
        const std::optional<double> start = coveredStart(now);
        if (!start) {
            return Job{backwardFrom(now + eps), now + eps, false, serial};
        }
        // A stretch ahead as soon as less than a window is left: its decoding then has that
        // window's playing time to finish in.
        if (*start <= eps || now - *start >= windowSeconds()) {
            return std::nullopt;
        }
        return Job{backwardFrom(*start), *start, false, serial};
    }

    // The nearest of the pictures about to be shown that is not painted yet.
    std::shared_ptr<Picture> dueUnpainted() const {
        if (!requested) {
            return nullptr;
        }
        const double now = clampTime(target);
        auto it = frames.upper_bound(now);
        if (it == frames.begin()) {
            return nullptr;
        }
        --it;  // the picture at or before the position
        for (int ahead = 0; ahead <= kPaintAhead; ++ahead) {
            const Picture& picture = *it->second;
            if (ahead == 0 && !picture.covers(now) && picture.end < knownEnd - eps) {
                return nullptr;  // the position's own picture is not decoded yet
            }
            if (!picture.shown) {
                return it->second;
            }
            if (direction > 0) {
                if (++it == frames.end()) {
                    return nullptr;
                }
            } else {
                if (it == frames.begin()) {
                    return nullptr;
                }
                --it;
            }
        }
        return nullptr;
    }

    // Drops what the position has left behind and what lies beyond what will be wanted soon.
    void evict() {
        const double window = windowSeconds();
        const double now = clampTime(target);
        const double behind = kBehindFrames * frameDuration;
        const double low = direction > 0 ? now - behind : now - 2 * window - frameDuration;
        const double high = direction > 0 ? now + 2 * window : now + behind;
        for (auto it = frames.begin(); it != frames.end();) {
            if (it->second->end < low || it->second->start > high) {
                it = frames.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- Decoder thread.

    void loop() {
        Job previous;
        bool hasPrevious = false;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                std::optional<Job> next;
                std::shared_ptr<Picture> unpainted;
                wake.wait(lock, [&] {
                    return stopping || (unpainted = dueUnpainted()) || (next = plan()).has_value();
                });
                if (stopping) {
                    return;
                }
                if (unpainted) {
                    lock.unlock();
                    paintDue();
                    continue;
                }
                job = *next;
            }
            // The same job again means the last one could not get further (a track whose
            // times have a hole): wait for the clock rather than spin.
            const bool repeated = hasPrevious && previous.sameAs(job, eps);
            previous = job;
            hasPrevious = !repeated;
            if (repeated || !run(job)) {
                std::lock_guard lock(mutex);
                idle = job.serial == serial;
                hasPrevious = false;
            }
        }
    }

    // Decodes the pictures of `job` into the cache. False when it could store none.
    bool run(const Job& job) {
        const bool continues = hasPending && pendingStart <= job.from + eps &&
                               job.from - pendingStart <= kContinueSeconds;
        if (!continues && !seekFor(job)) {
            return false;
        }
        bool stored = false;
        for (;;) {
            if (pendingStart >= job.until) {
                return stored;  // kept for the job that goes on from here
            }
            double nextStart = 0;
            if (reader->next(incoming.get(), &nextStart) == VideoStreamReader::Next::End) {
                return finishTrack(job, &stored);
            }
            nextStart = std::max(nextStart, pendingStart + 1e-6);  // keep times increasing
            const Delivery delivery = deliver(job, pendingStart, nextStart, &stored);
            av_frame_unref(pending.get());
            av_frame_move_ref(pending.get(), incoming.get());
            pendingStart = nextStart;
            if (delivery == Delivery::Stop) {
                return stored;
            }
        }
    }

    // Seeks so that decoding starts early enough for `job`, and decodes the first picture.
    // Forward, that picture must start no later than `from`: the pictures before it would be
    // missing for good. Backward it need only start before `until`; what lies before it is the
    // next stretch's.
    bool seekFor(const Job& job) {
        const double latest = job.forward ? job.from + eps : job.until - eps;
        // Backwards `from` is often a key frame's time in the index, which counts in decoding
        // order; demuxers that seek by showing time would land on the key frame before it.
        double at =
            job.forward ? job.from : std::min(latest, job.from + kReorderFrames * frameDuration);
        for (int attempt = 0; attempt <= kSeekRetries; ++attempt) {
            reader->seek(at);
            av_frame_unref(pending.get());
            hasPending =
                reader->next(pending.get(), &pendingStart) == VideoStreamReader::Next::Picture;
            if (hasPending && pendingStart <= latest) {
                return true;
            }
            if (at <= 0) {
                // A seek to the start by time can land late where time stamps have no index;
                // the file's first byte cannot.
                if (reader->seekToFileStart()) {
                    av_frame_unref(pending.get());
                    hasPending = reader->next(pending.get(), &pendingStart) ==
                                 VideoStreamReader::Next::Picture;
                }
                return hasPending;
            }
            // The seek landed late (an inexact index, or `at` in the last pictures of the
            // group before a key frame): start further back.
            at = std::max(0.0, job.from - static_cast<double>(1 << attempt));
        }
        return hasPending;
    }

    // The reader has reached the end: the pending picture, if any, is the track's last.
    // True when that told the cache something new.
    bool finishTrack(const Job& job, bool* stored) {
        double end = job.from;
        if (hasPending) {
            // The last picture stays up to the end of the movie and past it.
            end = std::max(pendingStart + frameDuration, reader->duration());
            deliver(job, pendingStart, end, stored, /*last=*/true);
            hasPending = false;
            av_frame_unref(pending.get());
        }
        std::lock_guard lock(mutex);
        const bool learnt = end < knownEnd;
        knownEnd = std::min(knownEnd, end);
        return *stored || learnt;
    }

    // Paints the pictures about to be shown, nearest first. Between the pictures of a job, so
    // that a long stretch of decoding never holds up the picture.
    void paintDue() {
        for (int painted = 0; painted <= kPaintAhead; ++painted) {
            std::shared_ptr<Picture> picture;
            {
                std::lock_guard lock(mutex);
                picture = dueUnpainted();
            }
            if (!picture) {
                return;
            }
            std::shared_ptr<const VideoFrame> frame =
                reader->paint(picture->kept.get(), picture->start, picture->end);
            std::lock_guard lock(mutex);
            if (!frame) {
                frames.erase(picture->start);  // out of memory: let it be decoded again later
                return;
            }
            picture->shown = std::move(frame);
        }
    }

    // Keeps the pending picture when the job and the position still want it.
    Delivery deliver(const Job& job, double start, double end, bool* stored, bool last = false) {
        int width = 0;
        int height = 0;
        {
            std::lock_guard lock(mutex);
            if (stopping || job.serial != serial) {
                return Delivery::Stop;  // stale: the clock has jumped elsewhere
            }
            // Playing forward, pictures the clock has already passed are not worth converting.
            const double wantedFrom =
                direction > 0 && rate != 0 ? std::max(job.from, target) : job.from;
            if ((end <= wantedFrom && !last) || start >= job.until) {
                return Delivery::Continue;
            }
            evict();
            if (static_cast<int>(frames.size()) >= capacity()) {
                return Delivery::Stop;
            }
            width = outputWidth;
            height = outputHeight;
        }
        auto picture = std::make_shared<Picture>();
        picture->start = start;
        picture->end = end;
        picture->kept = reader->keep(pending.get(), width, height);
        if (!picture->kept) {
            return Delivery::Stop;
        }
        {
            std::lock_guard lock(mutex);
            if (job.serial != serial) {
                return Delivery::Stop;
            }
            frames[start] = std::move(picture);
        }
        *stored = true;
        paintDue();
        return Delivery::Continue;
    }
};

VideoDecoder::VideoDecoder(Key /*only open makes one*/, std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}

VideoDecoder::OpenResult VideoDecoder::open(const std::string& path) {
    OpenResult result;
    auto impl = std::make_unique<Impl>();
    if (!impl->pending || !impl->incoming) {
        result.error = "Out of memory.";
        return result;
    }
    VideoStreamReader::OpenResult opened = VideoStreamReader::open(path);
    if (!opened.reader) {
        result.error = opened.error;
        return result;
    }
    impl->reader = std::move(opened.reader);
    impl->frameDuration = impl->reader->frameDuration();
    impl->eps = impl->frameDuration / 2;
    Impl* running = impl.get();
    result.decoder = std::make_shared<VideoDecoder>(Key{}, std::move(impl));
    running->thread = std::thread([running] { running->loop(); });
    return result;
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->reader->requestStop();
    impl_->wake.notify_one();
    impl_->thread.join();
}

std::shared_ptr<const VideoFrame> VideoDecoder::frameAt(double seconds, double rate) {
    Impl& d = *impl_;
    std::shared_ptr<const VideoFrame> shown;
    {
        std::lock_guard lock(d.mutex);
        const auto now = std::chrono::steady_clock::now();
        const int direction = rate > 0 ? 1 : rate < 0 ? -1 : d.direction;
        if (d.requested) {
            const double elapsed = std::chrono::duration<double>(now - d.requestedAt).count();
            const double heading = d.target + elapsed * d.rate;
            if (std::abs(seconds - heading) > kJumpSeconds + d.frameDuration ||
                direction != d.direction) {
                ++d.serial;
            }
        }
        if (!d.requested || std::abs(seconds - d.target) > d.eps / 2 || rate != d.rate ||
            direction != d.direction) {
            d.idle = false;
        }
        d.target = seconds;
        d.rate = rate;
        d.direction = direction;
        d.requested = true;
        d.requestedAt = now;
        if (const Picture* picture = d.covering(d.clampTime(seconds)); picture && picture->shown) {
            d.lastShown = picture->shown;
        }
        shown = d.lastShown;
    }
    d.wake.notify_one();
    return shown;
}

void VideoDecoder::setOutputSize(int width, int height) {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        if (width == d.outputWidth && height == d.outputHeight) {
            return;
        }
        d.outputWidth = std::max(0, width);
        d.outputHeight = std::max(0, height);
        // Pictures decoded for the old size would be shown blurred or wastefully large: decode
        // again around the position, holding the picture shown meanwhile.
        d.frames.clear();
        ++d.serial;
        d.idle = false;
    }
    d.wake.notify_one();
}

int VideoDecoder::displayWidth() const {
    return impl_->reader->displayWidth();
}

int VideoDecoder::displayHeight() const {
    return impl_->reader->displayHeight();
}

double VideoDecoder::frameRate() const {
    return impl_->reader->frameRate();
}

double VideoDecoder::duration() const {
    return impl_->reader->duration();
}

}  // namespace rz::media
