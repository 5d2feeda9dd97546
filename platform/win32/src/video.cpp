#include <SDL.h>

#include <string>

#include "gl_driver_preload.h"
#include "win32_sdl.h"

namespace {

// Why no display was found: the displays the environment names, which could not be opened,
// or that it names none.
std::string MissingDisplay()
{
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = SDL_getenv(variable);
        if (!value || !*value)
            continue;
        named += named.empty() ? "" : " or ";
        named += std::string(variable) + "=" + value;
    }
    if (named.empty())
        return "no display found (neither DISPLAY nor WAYLAND_DISPLAY names one)";
    return "no display could be opened at " + named;
}

// The GL driver loads while SDL's video subsystem starts.
bool InitSdlVideo()
{
    const win32::GlDriverPreload preload;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool StartVideo()
{
    // Ctrl+C and kill must end the program as usual rather than become SDL quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!InitSdlVideo()) {
        OutputDebugStringA(
            (std::string("EnsureVideo: SDL could not start its video subsystem: ") + SDL_GetError() + "\n").c_str());
        return false;
    }
    // Without a display SDL falls back to its offscreen driver on its own, and a program would
    // run with windows nobody can see or close; only an explicit choice gets that driver.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        OutputDebugStringA(
            ("EnsureVideo: " + MissingDisplay() + "; set SDL_VIDEODRIVER=offscreen to run without a display\n")
                .c_str());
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
