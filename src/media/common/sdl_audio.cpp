#include "media/common/sdl_audio.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace rz::media {
namespace {

// SDL asks PulseAudio to hold a single callback's block, and calls back when half of it is
// played: with another stream keeping the server's own latency short, a callback then has half
// a block to be done in, and on a machine with every core busy the stretcher's bursts overran
// it tens of times a minute. What the server holds is set here instead, through the variable
// PulseAudio reads for it, unless the user set it: 100 ms, as much as mpv asks for, rode that
// out (60 ms still left a few holes a minute). A change is heard that much later on a server.
constexpr const char* kServerLatencyMs = "100";

}  // namespace

bool startSdlAudio() {
    setenv("PULSE_LATENCY_MSEC", kServerLatencyMs, 0);
    // The hint is read when SDL starts its event subsystem, which audio brings up with it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace rz::media
