/*
 * Passes each query straight to the shared store and caches nothing, so the store given must not
 * be null.
 */
#include "media/peaks/decoded_frames.h"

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

// When the count falls short, Peaks::rawColumns asks the close-up for the rest, starting at `from`
// plus that count.
int64_t DecodedFrames::copyAtHand(int64_t from, float* out, int64_t frames) const {
    return store_->read(from, out, frames);
}

}  // namespace rz::media
