#pragma once

// The frame index of a raw MPEG audio stream (mp3, mp2), made by reading only the four-byte
// header of each frame. FFmpeg's demuxer knows such a stream's timestamps only by counting the
// frames before them, so without an index a seek reads every packet up to its target; with
// this one it goes straight there, with the very positions and timestamps the demuxer's own
// reading gives (each frame lasts exactly its samples).

#include <cstdint>

#include "media/common/ffmpeg_handles.h"

namespace rz::media {

// The decoding thread. Adds to the demuxer's index an entry every few frames from the last
// frame it has indexed, up to the first entry past `upTo` (in the stream's time base) or to the
// end of the frames that follow each other unbroken, and leaves the input's read position
// anywhere: the caller seeks next. Nothing is read when the index already goes past `upTo`.
// False when the stream is not one it can index (the caller then seeks as before).
bool indexMpegAudioFrames(AVFormatContext* format, int streamIndex, int64_t upTo);

}  // namespace rz::media
