#pragma once

// Writing a movie: the track rendered as the player plays it now (see movie_render.h) into the
// container and codecs that the destination's extension names, with the video stream copied and
// its timestamps stretched by 1/|rate|. The speed is in the written sound and pictures, so every
// player opens the file at the practice speed and pitch.
//
// The work runs on a worker thread of its own (a long track is stretched in pieces on workers
// of theirs, see movie_render.h), faster than real time, into a temporary file in
// the destination's folder that is renamed over the destination only once it is complete: a
// failure (no room, no permission, a bad name) or a cancel leaves any earlier file untouched and
// nothing of the new one behind.

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "media/writing/movie_render.h"

namespace rz::media {

// The container and codecs of a written movie, by the destination's extension.
struct OutputFormat {
    std::string muxer;       // FFmpeg's name of the container
    std::string audioCodec;  // FFmpeg's name of the sound encoder
    bool video = false;      // whether the container carries the video stream
};

// One extension a movie can be written under, and what it holds.
struct WritableFormat {
    const char* extension;
    OutputFormat format;
};

// Any thread. Every extension a movie can be written under, a container's usual one first.
std::span<const WritableFormat> writableFormats();

// Any thread. The format for `path`'s extension (case ignored; none means .mov); nothing, and
// `error` says which extensions can be written, for any other.
std::optional<OutputFormat> outputFormatFor(const std::string& path, std::string* error);

class MovieWriter {
public:
    // GUI thread. Starts writing `sourcePath` rendered with `settings` to `destination`.
    static std::unique_ptr<MovieWriter> start(const std::string& sourcePath,
                                              const std::string& destination,
                                              const RenderSettings& settings);
    // GUI thread. Cancels a write still running and waits for its worker.
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Any thread. How far the write is, 0..1.
    double progress() const { return progress_.load(std::memory_order_relaxed); }
    // Any thread. True once the worker has ended (written, failed or cancelled).
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    // Any thread. Asks the worker to give up; the destination is left as it was.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    // GUI thread. Waits for the worker; true when the movie is in place, else `error` (if
    // given) says why not.
    bool wait(std::string* error);

private:
    struct Key {
        explicit Key() = default;
    };

public:
    explicit MovieWriter(Key) {}

private:
    void run(const std::string& sourcePath, const std::string& destination,
             const RenderSettings& settings);

    std::atomic<double> progress_{0.0};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::string error_;  // written by the worker before `finished_`, read after
    std::thread worker_;
};

}  // namespace rz::media
