// The movie's picture: decoded apart from its sound, on the decoder's own thread.

#include "base/system_log.h"
#include "media/movie/qt_movie.h"
#include "media/video/video_decoder.h"

namespace rz::media {

std::shared_ptr<VideoDecoder> QTMovie::openVideoDecoder() const {
    if (!hasVideo()) {
        return nullptr;
    }
    VideoDecoder::OpenResult opened = VideoDecoder::open(path());
    if (!opened.decoder) {
        // The sound plays on; the panel stays black.
        systemLog("video: " + opened.error);
    }
    return opened.decoder;
}

}  // namespace rz::media
