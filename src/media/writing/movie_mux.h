#pragma once

// The second half of writing a movie: the sound encoded as it is rendered and the source's video
// stream copied (timestamps stretched by 1/|rate|) into one container file, interleaved by time.

#include <atomic>
#include <functional>
#include <string>

#include "media/writing/movie_render.h"
#include "media/writing/movie_writer.h"

namespace rz::media {

// Any thread (the writer's worker). Writes `outputPath`, which must exist and is overwritten,
// through the file protocol only, encoding the sound as `sound` renders it. `sound` may be
// null (a track without sound) when the format carries video. Empty on success, else the reason
// in one sentence.
std::string muxMovie(const std::string& sourcePath, const std::string& outputPath,
                     const OutputFormat& format, SoundRender* sound, float rate,
                     const std::function<void(double)>& progress,
                     const std::atomic<bool>& cancelled);

// Any thread. A sentence for an FFmpeg error met while writing the file.
std::string writeErrorText(int averror);

}  // namespace rz::media
