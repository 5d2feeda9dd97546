/*
 * Asks SDL for the X11 id of the window behind a handle.
 */
#include "x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "win32_sdl.h"

namespace velmora_test {

unsigned long X11WindowOf(HWND window)
{
    SDL_SysWMinfo info;
    // SDL refuses the query unless its version is filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win32::SdlWindowOf(window), &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return (unsigned long)info.info.x11.window;
}

} // namespace velmora_test
