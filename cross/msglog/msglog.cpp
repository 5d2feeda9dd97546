// A plain Win32 program that writes one line for every message its window receives, for the
// cross-check: the same real X input drives it natively and under Wine, and the two logs are
// compared after normalising. It behaves as an ordinary program does: capture while the left
// button is held, mouse-leave tracking, a double-click class, one timer, and a quit on
// WM_DESTROY; everything else goes to DefWindowProc.
//   msglog <log file>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

FILE* gLog = NULL;
bool gTracking = false;
const UINT_PTR kTimerId = 7;

struct MessageName {
    UINT message;
    const char* name;
};

const MessageName kNames[] = {
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_GETICON, "WM_GETICON"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_DEADCHAR, "WM_DEADCHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_MENUCHAR, "WM_MENUCHAR"},
    {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
    {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
    {WM_INITMENU, "WM_INITMENU"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
    {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_XBUTTONDOWN, "WM_XBUTTONDOWN"},
    {WM_XBUTTONUP, "WM_XBUTTONUP"},
    {WM_MOUSEHWHEEL, "WM_MOUSEHWHEEL"},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"},
    {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
    {WM_SIZING, "WM_SIZING"},
    {WM_MOVING, "WM_MOVING"},
    {WM_IME_SETCONTEXT, "WM_IME_SETCONTEXT"},
    {WM_IME_NOTIFY, "WM_IME_NOTIFY"},
    {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
    {WM_NCMOUSELEAVE, "WM_NCMOUSELEAVE"},
    {WM_DWMCOMPOSITIONCHANGED, "WM_DWMCOMPOSITIONCHANGED"},
    {WM_DEVICECHANGE, "WM_DEVICECHANGE"},
    {WM_DISPLAYCHANGE, "WM_DISPLAYCHANGE"},
    {WM_QUIT, "WM_QUIT"},
};

const char* NameOf(UINT message)
{
    for (const MessageName& entry : kNames) {
        if (entry.message == message)
            return entry.name;
    }
    return NULL;
}

// What of a message is the same on every system: the kind and the parameters that do not
// depend on timing, screen positions or frame metrics.
void Describe(UINT message, WPARAM wParam, LPARAM lParam, char* detail, size_t size)
{
    detail[0] = '\0';
    switch (message) {
    case WM_SIZE: std::snprintf(detail, size, "kind=%u", (unsigned)wParam); break;
    case WM_ACTIVATE:
        std::snprintf(detail, size, "state=%u minimized=%u", (unsigned)LOWORD(wParam), (unsigned)HIWORD(wParam));
        break;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
    case WM_SHOWWINDOW: std::snprintf(detail, size, "flag=%u", (unsigned)(wParam != 0)); break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        std::snprintf(detail, size, "vk=0x%02X scan=0x%02X ext=%u context=%u previous=%u up=%u", (unsigned)wParam,
                      (unsigned)((lParam >> 16) & 0xFF), (unsigned)((lParam >> 24) & 1), (unsigned)((lParam >> 29) & 1),
                      (unsigned)((lParam >> 30) & 1), (unsigned)((lParam >> 31) & 1));
        break;
    case WM_CHAR:
    case WM_SYSCHAR: std::snprintf(detail, size, "char=0x%04X", (unsigned)wParam); break;
    case WM_SYSCOMMAND: std::snprintf(detail, size, "command=0x%04X", (unsigned)(wParam & 0xFFF0)); break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: std::snprintf(detail, size, "delta=%d", (int)GET_WHEEL_DELTA_WPARAM(wParam)); break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: std::snprintf(detail, size, "button=%u", (unsigned)GET_XBUTTON_WPARAM(wParam)); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: std::snprintf(detail, size, "keys=0x%02X", (unsigned)(wParam & 0xFF)); break;
    case WM_SETCURSOR:
        std::snprintf(detail, size, "hit=%d mouse=0x%04X", (int)(short)LOWORD(lParam), (unsigned)HIWORD(lParam));
        break;
    default: break;
    }
}

LRESULT CALLBACK LoggingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* name = NameOf(message);
    char detail[160];
    Describe(message, wParam, lParam, detail, sizeof(detail));
    if (name)
        std::fprintf(gLog, "%s %s\n", name, detail);
    else
        std::fprintf(gLog, "0x%04X\n", message);
    std::fflush(gLog);

    switch (message) {
    case WM_CREATE: SetTimer(window, kTimerId, 50, NULL); return 0;
    case WM_TIMER: KillTimer(window, kTimerId); return 0;
    case WM_LBUTTONDOWN: SetCapture(window); return 0;
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
    case WM_MOUSEMOVE:
        if (!gTracking) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
            gTracking = TrackMouseEvent(&track) != FALSE;
        }
        return 0;
    case WM_MOUSELEAVE: gTracking = false; return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    // Appended to, so that the driver can mark its steps in the same file.
    gLog = std::fopen(commandLine[0] ? commandLine : "msglog.txt", "a");
    if (!gLog) {
        std::fprintf(stderr, "msglog: cannot write the log \"%s\"\n", commandLine);
        return 1;
    }
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = LoggingProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"VelmoraMessageLog";
    if (!RegisterClassExW(&windowClass)) {
        std::fprintf(stderr, "msglog: RegisterClassExW failed\n");
        return 1;
    }
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Velmora message log", WS_OVERLAPPEDWINDOW, 100, 100,
                                  416, 339, NULL, NULL, instance, NULL);
    if (!window) {
        std::fprintf(stderr, "msglog: CreateWindowExW failed\n");
        return 1;
    }
    std::fprintf(gLog, "-- ShowWindow\n");
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    std::fprintf(gLog, "-- loop\n");

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fprintf(gLog, "-- end %d\n", (int)message.wParam);
    std::fclose(gLog);
    return (int)message.wParam;
}
