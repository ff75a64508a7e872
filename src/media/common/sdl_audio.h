#pragma once

// Starts SDL's audio subsystem for the output and the capture device alike. SDL is told first
// to leave SIGINT and SIGTERM alone: left to itself it turns them into quit events that nobody
// reads, and the program (or tool) would no longer end on them.
// Any thread; counted like SDL_InitSubSystem, so each success is paired with
// SDL_QuitSubSystem(SDL_INIT_AUDIO).

namespace rz::media {

bool startSdlAudio();

}  // namespace rz::media
