// The system icon, cursor and stock objects that a window class names. None of them is drawn
// by the stand-in (the window manager draws the frame, SDL the cursor), so each is a token
// handle that only has to be valid.
#include <windows.h>

#include <string>

namespace {

constexpr ULONG_PTR kApplicationIconId = 32512;
constexpr ULONG_PTR kArrowCursorId = 32512;
constexpr int kLastStockObject = 19;

// Token handles live in their own range so that no two kinds share a value.
constexpr ULONG_PTR kIconTokenBase = 0x1000;
constexpr ULONG_PTR kCursorTokenBase = 0x2000;
constexpr ULONG_PTR kStockObjectTokenBase = 0x3000;

ULONG_PTR ResourceId(LPCWSTR name)
{
    return reinterpret_cast<ULONG_PTR>(name);
}

void ReportMissingResource(const char* function, LPCWSTR name)
{
    OutputDebugStringA((std::string(function) + ": resource " + std::to_string(ResourceId(name)) +
                        " is not available; only the system's application icon and arrow cursor are\n")
                           .c_str());
}

} // namespace

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    if (hInstance || ResourceId(lpIconName) != kApplicationIconId) {
        ReportMissingResource("LoadIconW", lpIconName);
        return nullptr;
    }
    return reinterpret_cast<HICON>(kIconTokenBase + kApplicationIconId);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    if (hInstance || ResourceId(lpCursorName) != kArrowCursorId) {
        ReportMissingResource("LoadCursorW", lpCursorName);
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(kCursorTokenBase + kArrowCursorId);
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    if (i < 0 || i > kLastStockObject)
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(kStockObjectTokenBase + static_cast<ULONG_PTR>(i));
}
