#include "media/writing/video_fit.h"

#include <algorithm>
#include <initializer_list>

namespace rz::media {

namespace {

struct Fit {
    const char* muxer;
    std::initializer_list<AVCodecID> codecs;
};

// QuickTime takes the codecs of cameras and editors; MPEG-4 the standard's own and those its
// registration authority lists (VP9 and AV1 but not VP8 or Theora); AVI the codecs of its time.
const Fit kFits[] = {
    {"mov",
     {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MJPEG, AV_CODEC_ID_DVVIDEO,
      AV_CODEC_ID_PRORES}},
    {"mp4",
     {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4, AV_CODEC_ID_VP9, AV_CODEC_ID_AV1}},
    {"avi",
     {AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MSMPEG4V2, AV_CODEC_ID_MSMPEG4V3,
      AV_CODEC_ID_MJPEG, AV_CODEC_ID_DVVIDEO}},
};

}  // namespace

bool carriesAsItIs(const std::string& muxer, AVCodecID codec) {
    for (const Fit& fit : kFits) {
        if (muxer == fit.muxer) {
            return std::find(fit.codecs.begin(), fit.codecs.end(), codec) != fit.codecs.end();
        }
    }
    return false;
}

}  // namespace rz::media
