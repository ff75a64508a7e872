#pragma once

// Encodes captured sound into a QuickTime movie that survives the process being killed, the
// machine losing power or the disk filling up: AAC in a fragmented movie, one fragment per
// second of sound, each written out and synced to the disk before the next one starts. A
// reader sees a complete movie of every fragment on disk, whether or not the trailer was
// written. Until its first fragment is on disk the movie is written under a hidden temporary
// beside its name (".NAME.recording"), so that a take killed before then leaves no empty movie
// under the name; the next take of that name removes such a leftover. Private to the capture
// classes; used by one thread at a time (the writer thread).

#include <cstdint>
#include <memory>
#include <string>

namespace rz::media {

class CaptureFileWriter {
    struct Codec;

public:
    // Starts a movie for `path` (never over an existing file) and writes the movie's header, so
    // that a failure here leaves nothing behind. None, with the reason in `error`, when the folder
    // is missing or not writable, the file exists, or the encoder cannot start.
    static std::unique_ptr<CaptureFileWriter> create(const std::string& path, int sampleRate,
                                                     int channels, std::string* error);
    ~CaptureFileWriter();
    CaptureFileWriter(const CaptureFileWriter&) = delete;
    CaptureFileWriter& operator=(const CaptureFileWriter&) = delete;

    // Encodes interleaved float frames (null: that many frames of silence). Each completed
    // second of sound becomes a fragment on disk. False with the reason (a write error, a
    // full disk) once writing fails; the file then ends at its last complete fragment and
    // takes nothing more, or is removed when it has none.
    bool append(const float* interleaved, int64_t frames, std::string* error);

    // Writes the rest of the sound and the movie's trailer, syncs and closes. False with the
    // reason when that fails; the file then ends at its last complete fragment, or is removed
    // when it has none.
    bool finish(std::string* error);

    // Where the file is now, found from the descriptor it is written through, so that a file
    // whose folder was moved (or renamed) during the take is still found; empty once it was
    // deleted, or removed for holding no complete second. Fixed when the file is closed.
    std::string currentPath() const;

    // Frames of sound on disk in complete fragments, and the file's size up to them.
    int64_t durableFrames() const { return durableFrames_; }
    int64_t durableBytes() const { return durableBytes_; }

    // Made by `create` only (the codec's state is private to it).
    explicit CaptureFileWriter(std::unique_ptr<Codec> codec);

private:
    bool encodePending(bool draining, std::string* error);
    bool writeFragment(std::string* error);
    // Renames the temporary to the take's name, once (no-op after).
    bool takeName(std::string* error);
    bool fail(const std::string& reason, std::string* error);

    std::unique_ptr<Codec> codec_;
    int64_t durableFrames_ = 0;
    int64_t durableBytes_ = 0;
    bool failed_ = false;
};

}  // namespace rz::media
