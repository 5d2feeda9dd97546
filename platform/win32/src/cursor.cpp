// The cursor: SetCursor picks one of SDL's system cursors, ShowCursor keeps Windows'
// display count, and the position and confinement are the X server's pointer.
#include <windows.h>

#include <SDL.h>

#include <map>
#include <optional>

#include "resources.h"
#include "window_table.h"

namespace {

HCURSOR gCursor = nullptr;
int gDisplayCount = 0;
std::optional<RECT> gClip;

SDL_SystemCursor SdlCursorOf(ULONG_PTR id)
{
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32640:
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// SDL's cursors are made once and kept for the life of the process, as system cursors are.
SDL_Cursor* SdlCursor(SDL_SystemCursor kind)
{
    static std::map<SDL_SystemCursor, SDL_Cursor*> cursors;
    const auto found = cursors.find(kind);
    if (found != cursors.end())
        return found->second;
    SDL_Cursor* made = SDL_CreateSystemCursor(kind);
    cursors.emplace(kind, made);
    return made;
}

void ApplyCursor()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const bool visible = gCursor && gDisplayCount >= 0;
    if (visible) {
        if (SDL_Cursor* cursor = SdlCursor(SdlCursorOf(win32::SystemCursorId(gCursor))))
            SDL_SetCursor(cursor);
    }
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

// SDL caches the X server's pointer position until its input extension reports a move, which
// not every server does; the motion events of a window are always current.
POINT win32::PointerPosition()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return POINT {0, 0};
    int x = 0;
    int y = 0;
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
        int windowX = 0;
        int windowY = 0;
        SDL_GetMouseState(&x, &y);
        SDL_GetWindowPosition(focus, &windowX, &windowY);
        return POINT {windowX + x, windowY + y};
    }
    SDL_GetGlobalMouseState(&x, &y);
    return POINT {x, y};
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor)
{
    const HCURSOR previous = gCursor;
    gCursor = hCursor;
    if (previous != hCursor)
        ApplyCursor();
    return previous;
}

HCURSOR WINAPI GetCursor()
{
    return gCursor;
}

int WINAPI ShowCursor(BOOL bShow)
{
    gDisplayCount += bShow ? 1 : -1;
    ApplyCursor();
    return gDisplayCount;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    *lpPoint = win32::PointerPosition();
    return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    return SDL_WarpMouseGlobal(X, Y) == 0 ? TRUE : FALSE;
}

// X11 confines the pointer to a window, not to any rectangle: a rectangle confines it to the
// window of ours under it, or the active one, which is what games ask for.
BOOL WINAPI ClipCursor(const RECT* lpRect)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    if (lpRect)
        gClip = *lpRect;
    else
        gClip.reset();
    const SDL_bool confine = lpRect ? SDL_TRUE : SDL_FALSE;
    for (const HWND window : win32::AllWindows()) {
        const win32::WindowRecord* record = win32::FindWindowRecord(window);
        SDL_SetWindowMouseGrab(record->sdlWindow, confine && window == GetActiveWindow() ? SDL_TRUE : SDL_FALSE);
    }
    return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    if (gClip) {
        *lpRect = *gClip;
        return TRUE;
    }
    *lpRect = RECT {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return TRUE;
}

UINT WINAPI GetDoubleClickTime()
{
    return 500;
}
