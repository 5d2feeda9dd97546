// Modules: the program itself, and the game-controller library whose functions the stand-in
// provides. Every other library is Windows' own and is not here: LoadLibrary answers null
// with ERROR_MOD_NOT_FOUND, as Windows does for a library it cannot find.
#include <windows.h>
#include <xinput.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

#include "text.h"

namespace {

// What the program's instance handle points at; nothing reads through it.
HINSTANCE__ gProgram {};
HINSTANCE__ gControllerLibrary {};
int gControllerLibraryLoads = 0;

// The names under which Windows has shipped the game-controller library.
constexpr const char* kControllerLibraryNames[] = {"xinput1_4", "xinput1_3", "xinput9_1_0", "xinput1_2", "xinput1_1"};

struct Export {
    const char* name;
    FARPROC address;
};

// A function of any type as GetProcAddress answers it; the caller casts it back to its type.
template <typename Function>
FARPROC AsProcedure(Function* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

const Export kControllerExports[] = {
    {"XInputGetState", AsProcedure(&XInputGetState)},
    {"XInputSetState", AsProcedure(&XInputSetState)},
    {"XInputGetCapabilities", AsProcedure(&XInputGetCapabilities)},
    {"XInputEnable", AsProcedure(&XInputEnable)},
};

// The library's base name in lower case, without folders and without ".dll".
std::string BaseName(std::string_view path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    std::string name(path);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.resize(name.size() - 4);
    return name;
}

bool IsControllerLibrary(std::string_view path)
{
    const std::string name = BaseName(path);
    return std::any_of(std::begin(kControllerLibraryNames), std::end(kControllerLibraryNames),
                       [&](const char* known) { return name == known; });
}

HMODULE Find(const char* path, bool load)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (IsControllerLibrary(path)) {
        if (load)
            ++gControllerLibraryLoads;
        if (gControllerLibraryLoads > 0)
            return &gControllerLibrary;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

} // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    return lpModuleName ? Find(lpModuleName, false) : &gProgram;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName)
{
    return lpModuleName ? Find(win32::WideToUtf8(lpModuleName).c_str(), false) : &gProgram;
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    return Find(lpLibFileName, true);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName)
{
    return lpLibFileName ? Find(win32::WideToUtf8(lpLibFileName).c_str(), true) : Find(nullptr, true);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule == &gControllerLibrary && lpProcName && !IS_INTRESOURCE(lpProcName)) {
        for (const Export& entry : kControllerExports) {
            if (std::strcmp(entry.name, lpProcName) == 0)
                return entry.address;
        }
    }
    SetLastError(hModule == &gControllerLibrary || hModule == &gProgram ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    if (hLibModule == &gControllerLibrary && gControllerLibraryLoads > 0) {
        --gControllerLibraryLoads;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
