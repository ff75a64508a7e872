#pragma once

// Which picture codecs a container carries as they are. FFmpeg's own answer
// (avformat_query_codec) says yes where the muxer then refuses the stream (VP8 and VP9 in
// QuickTime) or writes a file that no player reads back (HEVC in AVI), so the answer is ours:
// the pairs that players read, each checked by a written file read back.

#include <string>

#include "media/common/ffmpeg_handles.h"

namespace rz::media {

// Any thread. Whether a video stream of `codec` may be copied into a `muxer` file (FFmpeg's
// name of the container) as it is; elsewhere its pictures are encoded again.
bool carriesAsItIs(const std::string& muxer, AVCodecID codec);

}  // namespace rz::media
