/*
 * Makes icon and cursor handles out of numbers: a base for the kind plus the system id, with no
 * object behind them. The A and W entry points share one loader per kind, which checks the id
 * against a table before it builds the handle. SystemCursorId goes the other way and recovers the
 * id from a cursor handle. No state is kept, so loading the same id twice gives equal handles.
 */
#include "resources.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr ULONG_PTR kSystemIcons[] = {32512, 32513, 32514, 32515, 32516, 32517, 32518};
// Both LoadSystemCursor and SystemCursorId consult this table, so an id listed here can be loaded
// and recognised alike.
constexpr ULONG_PTR kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                        32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};

// Token handles live in their own range so that no two kinds share a value.
constexpr ULONG_PTR kIconTokenBase = 0x1000000;
// Resource ids fit in 16 bits, so an icon token cannot reach this range: id 32512 (0x7F00) is
// 0x1007F00 as an icon and 0x2007F00 as a cursor.
constexpr ULONG_PTR kCursorTokenBase = 0x2000000;

template <size_t N>
bool Contains(const ULONG_PTR (&ids)[N], ULONG_PTR id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

bool IsSystemCursor(ULONG_PTR id)
{
    return Contains(kSystemCursors, id);
}

// The name may be a narrow or a wide string, which the untyped pointer does not tell, so only a
// numeric id is printed. The error code is set last so that the debug output cannot overwrite it.
void ReportMissingResource(const char* function, const void* name, const char* kind)
{
    const std::string which = IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : "by name";
    OutputDebugStringA((std::string(function) + ": resource " + which + " is not available; only the system's " + kind +
                        " are (IDI_* / IDC_* with a null instance)\n")
                           .c_str());
    SetLastError(ERROR_FILE_NOT_FOUND);
}

HICON LoadSystemIcon(const char* function, HINSTANCE instance, const void* name)
{
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    if (instance || !IS_INTRESOURCE(name) || !Contains(kSystemIcons, id)) {
        ReportMissingResource(function, name, "icons");
        return nullptr;
    }
    return reinterpret_cast<HICON>(kIconTokenBase + id);
}

HCURSOR LoadSystemCursor(const char* function, HINSTANCE instance, const void* name)
{
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    if (instance || !IS_INTRESOURCE(name) || !IsSystemCursor(id)) {
        ReportMissingResource(function, name, "cursors");
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(kCursorTokenBase + id);
}

} // namespace

ULONG_PTR win32::SystemCursorId(HCURSOR cursor)
{
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(cursor);
    // Null, icon tokens and unlisted values all give 0, which is not an id in the table.
    return value > kCursorTokenBase && IsSystemCursor(value - kCursorTokenBase) ? value - kCursorTokenBase : 0;
}

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    return LoadSystemIcon("LoadIconW", hInstance, lpIconName);
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    return LoadSystemIcon("LoadIconA", hInstance, lpIconName);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    return LoadSystemCursor("LoadCursorW", hInstance, lpCursorName);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    return LoadSystemCursor("LoadCursorA", hInstance, lpCursorName);
}
