// GDI objects are tokens: stock objects, regions and device contexts only have to be valid,
// since nothing is drawn through GDI. The device capabilities are the screen's.
#include <windows.h>

#include <SDL.h>

#include "win32_sdl.h"

namespace {

constexpr int kLastStockObject = 19;
constexpr ULONG_PTR kStockObjectTokenBase = 0x3000;
constexpr ULONG_PTR kRegionTokenBase = 0x5000000;
ULONG_PTR gRegionCount = 0;

// The desktop at 96 dots per inch, the scale SDL's desktop modes have on X11.
constexpr int kDotsPerInch = 96;

SDL_DisplayMode PrimaryMode()
{
    SDL_DisplayMode mode {};
    if (win32::EnsureVideo())
        SDL_GetDesktopDisplayMode(0, &mode);
    return mode;
}

} // namespace

HGDIOBJ WINAPI GetStockObject(int i)
{
    if (i < 0 || i > kLastStockObject)
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(kStockObjectTokenBase + static_cast<ULONG_PTR>(i));
}

BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    return ho ? TRUE : FALSE;
}

HRGN WINAPI CreateRectRgn(int, int, int, int)
{
    return reinterpret_cast<HRGN>(kRegionTokenBase + ++gRegionCount);
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    if (!hdc)
        return 0;
    const SDL_DisplayMode mode = PrimaryMode();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return kDotsPerInch;
    case HORZRES:
    case DESKTOPHORZRES: return mode.w;
    case VERTRES:
    case DESKTOPVERTRES: return mode.h;
    case HORZSIZE: return mode.w * 254 / (kDotsPerInch * 10);
    case VERTSIZE: return mode.h * 254 / (kDotsPerInch * 10);
    case BITSPIXEL: return SDL_BITSPERPIXEL(mode.format) == 24 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    case PLANES: return 1;
    case VREFRESH: return mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    default: return 0;
    }
}
