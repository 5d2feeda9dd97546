#include <SDL.h>

#include <string>

#include "win32_sdl.h"

namespace {

bool StartVideo()
{
    // Ctrl+C and kill must end the program as usual rather than become SDL quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        OutputDebugStringA((std::string("EnsureVideo: SDL could not start its video subsystem: ") + SDL_GetError() + "\n").c_str());
        return false;
    }
    return true;
}

} // namespace

bool win32::EnsureVideo()
{
    static const bool started = StartVideo();
    return started;
}
