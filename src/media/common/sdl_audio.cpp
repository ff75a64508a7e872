#include "media/common/sdl_audio.h"

#include <SDL2/SDL.h>

namespace rz::media {

bool startSdlAudio() {
    // The hint is read when SDL starts its event subsystem, which audio brings up with it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace rz::media
