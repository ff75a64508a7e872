// The movie's picture: decoded apart from its sound, on the decoder's own thread.

#include "media/qt_movie.h"
#include "media/system_log.h"
#include "media/video_decoder.h"

std::shared_ptr<rz::media::VideoDecoder> QTMovie::openVideoDecoder() const {
    if (!hasVideo()) {
        return nullptr;
    }
    rz::media::VideoDecoder::OpenResult opened = rz::media::VideoDecoder::open(path());
    if (!opened.decoder) {
        // The sound plays on; the panel stays black.
        systemLog("video: " + opened.error);
    }
    return opened.decoder;
}
