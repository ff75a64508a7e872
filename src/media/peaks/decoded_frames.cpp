#include "media/peaks/decoded_frames.h"

#include <algorithm>
#include <utility>

#include "media/source/pcm_store.h"

namespace rz::media {

DecodedFrames::DecodedFrames(std::shared_ptr<const PcmStore> store) : store_(std::move(store)) {}

int DecodedFrames::sampleRate() const {
    return store_->sampleRate();
}

int64_t DecodedFrames::lengthFrames() const {
    return store_->lengthFrames();
}

bool DecodedFrames::isFinished() const {
    return store_->isFinished();
}

DecodedFrames::Run DecodedFrames::decodedRunFrom(int64_t from) const {
    // What the store holds from `from` on; a copy stops at the first chunk it does not hold.
    const int64_t available = store_->framesAvailable();
    const int64_t begin = std::clamp(from, int64_t{0}, available);
    return {begin, available};
}

int64_t DecodedFrames::copy(int64_t from, float* out, int64_t frames) const {
    return store_->read(from, out, frames);
}

int64_t DecodedFrames::copyAtHand(int64_t from, float* out, int64_t frames) const {
    return store_->read(from, out, frames);
}

}  // namespace rz::media
