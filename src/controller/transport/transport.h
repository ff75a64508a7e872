#pragma once

// The three looks of the transport buttons, which every control that starts, pauses or turns
// playback around shows. GUI thread.

class RZController;

namespace rz {

enum class TransportImages { Forward, Backward, Paused };

void showTransportImages(const RZController& controller, TransportImages set);

}  // namespace rz
