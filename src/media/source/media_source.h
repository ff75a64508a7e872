#pragma once

// An opened media file: its probed streams and the background decoding of its first sound
// track into a PcmStore. Opening validates the file and returns without waiting for the
// decoding; the decoder thread is stopped and joined by the destructor.

#include <cstdint>
#include <memory>
#include <string>

#include "media/source/pcm_store.h"

namespace rz::media {

struct StreamInfo {
    bool hasAudio = false;
    bool hasVideo = false;
    int sampleRate = 0;           // of the sound track, as stored (PcmStore rate)
    int sourceChannels = 0;       // before the mix-down to stereo
    int64_t containerFrames = 0;  // the container's estimate of the sound's length; 0 unknown
    double containerSeconds = 0;  // the container's duration; 0 unknown
    int64_t fileBytes = 0;
};

class MediaSource {
public:
    struct OpenResult {
        std::unique_ptr<MediaSource> source;  // empty on failure
        std::string error;                    // why not, one sentence
    };

    // GUI thread (any thread in tests). Gives up within about two seconds whatever the file.
    static OpenResult open(const std::string& path);

    // Stops the decoder thread and joins it (within a packet's decoding).
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    // Any thread; fixed once opened.
    const std::string& path() const;
    const StreamInfo& info() const;
    // Any thread. The decoded sound; empty when the file has no sound track. Shared with the
    // voice that plays it, which may outlive this source by a block. Whoever drops the last
    // reference runs the store's destructor (it joins the prefetch thread): never the audio
    // thread.
    std::shared_ptr<PcmStore> store() const;

private:
    struct Impl;
    struct Key {  // only open() makes sources
        explicit Key() = default;
    };

public:
    MediaSource(Key, std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rz::media
