// Monitors are SDL's displays; the system metrics are Windows 10's at 96 dots per inch,
// with the screen sizes taken from the displays.
#include <windows.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "win32_sdl.h"
#include "window_size.h"
#include "window_table.h"

namespace {

// A monitor handle is its display index plus one, so that no handle is null.
HMONITOR MonitorOfDisplay(int display)
{
    return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(display + 1));
}

// A null handle comes out as -1, and no other value is checked here either, so the caller has to
// compare the result with DisplayCount() as FillMonitorInfo does.
int DisplayOf(HMONITOR monitor)
{
    return static_cast<int>(reinterpret_cast<ULONG_PTR>(monitor)) - 1;
}

// SDL reports a failure as a negative count. Clamping it to 0 lets the loops and range checks
// treat failure as having no displays.
int DisplayCount()
{
    return win32::EnsureVideo() ? std::max(0, SDL_GetNumVideoDisplays()) : 0;
}

// SDL gives a corner and a size, RECT wants edges, with right and bottom just outside the area: a
// display at x 1920 that is 1280 wide gives left 1920 and right 3200.
RECT BoundsOf(int display, bool usable)
{
    SDL_Rect bounds {0, 0, 0, 0};
    if (usable)
        SDL_GetDisplayUsableBounds(display, &bounds);
    else
        SDL_GetDisplayBounds(display, &bounds);
    return RECT {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

// The smallest rectangle around all displays, or zeros when there are none. A display spanning 0
// to 1920 with another spanning -1280 to 0 on its left gives left -1280 and right 1920.
RECT VirtualScreen()
{
    RECT all {0, 0, 0, 0};
    for (int display = 0; display < DisplayCount(); ++display) {
        const RECT bounds = BoundsOf(display, false);
        // The first display replaces the initial zeros instead of being merged with them,
        // otherwise the point 0, 0 would be drawn into the result even if no display covers it.
        all = display == 0 ? bounds
                           : RECT {std::min(all.left, bounds.left), std::min(all.top, bounds.top),
                                   std::max(all.right, bounds.right), std::max(all.bottom, bounds.bottom)};
    }
    return all;
}

// Info is the A or W form of MONITORINFOEX, which begins with the fields of MONITORINFO. The
// caller's cbSize tells which of the two structures it passed, so the device name is written only
// when there is room for it. On failure info is left untouched.
template <typename Info, typename Char>
BOOL FillMonitorInfo(HMONITOR monitor, LPMONITORINFO info)
{
    const int display = DisplayOf(monitor);
    if (!info || display < 0 || display >= DisplayCount() ||
        (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(Info)))
        return FALSE;
    info->rcMonitor = BoundsOf(display, false);
    info->rcWork = BoundsOf(display, true);
    info->dwFlags = display == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(Info)) {
        const std::string name = "\\\\.\\DISPLAY" + std::to_string(display + 1);
        Char* device = reinterpret_cast<Info*>(info)->szDevice;
        // The loop runs one step past the name to write the terminator. Display 0 is \\.\DISPLAY1,
        // 12 characters and a zero, within CCHDEVICENAME.
        for (size_t i = 0; i <= name.size() && i < CCHDEVICENAME; ++i)
            device[i] = i < name.size() ? static_cast<Char>(name[i]) : Char {};
    }
    return TRUE;
}

} // namespace

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD dwFlags)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hwnd);
    const int display = record ? SDL_GetWindowDisplayIndex(record->sdlWindow) : -1;
    if (display >= 0)
        return MonitorOfDisplay(display);
    // An unknown window and a failed SDL lookup both end here. Without displays the answer is null
    // whatever the flag, since handle 1 would name a display that does not exist.
    return dwFlags == MONITOR_DEFAULTTONULL || DisplayCount() == 0 ? nullptr : MonitorOfDisplay(0);
}

HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    for (int display = 0; display < DisplayCount(); ++display) {
        const RECT bounds = BoundsOf(display, false);
        // The right and bottom edges are excluded, so a point on the seam of two adjoining
        // displays belongs to just one of them.
        if (pt.x >= bounds.left && pt.x < bounds.right && pt.y >= bounds.top && pt.y < bounds.bottom)
            return MonitorOfDisplay(display);
    }
    return dwFlags == MONITOR_DEFAULTTONULL || DisplayCount() == 0 ? nullptr : MonitorOfDisplay(0);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    return FillMonitorInfo<MONITORINFOEXW, WCHAR>(hMonitor, lpmi);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    return FillMonitorInfo<MONITORINFOEXA, CHAR>(hMonitor, lpmi);
}

// The rectangles are read afresh on each call, so the answers follow a change of displays. With no
// display the screen sizes are 0.
int WINAPI GetSystemMetrics(int nIndex)
{
    const RECT primary = DisplayCount() > 0 ? BoundsOf(0, false) : RECT {0, 0, 0, 0};
    const RECT work = DisplayCount() > 0 ? BoundsOf(0, true) : RECT {0, 0, 0, 0};
    const RECT all = VirtualScreen();
    const RECT frame = win32::FrameInsets(WS_OVERLAPPEDWINDOW, false);
    switch (nIndex) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXFULLSCREEN: return work.right - work.left;
    // The top inset holds the caption as well as the border. Taking off the side inset leaves the
    // caption's height.
    case SM_CYFULLSCREEN: return work.bottom - work.top - (frame.top - frame.left);
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return DisplayCount();
    case SM_SAMEDISPLAYFORMAT: return 1;
    // A maximised window hangs over the work area by one border on each side. The height uses the
    // left inset too, because the top one includes the caption.
    case SM_CXMAXIMIZED: return work.right - work.left + 2 * frame.left;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 2 * frame.left;
    case SM_CXMAXTRACK: return all.right - all.left + 2 * frame.left;
    case SM_CYMAXTRACK: return all.bottom - all.top + 2 * frame.left;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    // The sizing border of a window is this value plus SM_CXPADDEDBORDER, 4 + 4 = 8 pixels.
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXPADDEDBORDER: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXSIZE:
    case SM_CYSIZE: return 36;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_MOUSEHORIZONTALWHEELPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 5;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION: return 0;
    // An index not listed gives 0, which a caller cannot tell from a metric that really is 0.
    default: return 0;
    }
}

// Sizes here are in pixels already; a program that asks for awareness has it.
BOOL WINAPI SetProcessDPIAware()
{
    return TRUE;
}
