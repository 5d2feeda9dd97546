#include "window_class.h"

#include <cwctype>
#include <list>

#include "text.h"
#include "window_table.h"

namespace {

std::list<win32::WindowClass>& Classes()
{
    static std::list<win32::WindowClass> classes;
    return classes;
}

// Class atoms live in the range Windows gives them.
ATOM gNextAtom = 0xC000;

bool SameClassName(const std::wstring& a, LPCWSTR b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return i == a.size() && !b[i];
}

bool IsAtom(const void* name)
{
    return IS_INTRESOURCE(name);
}

ATOM Fail(const char* function, const std::string& why, DWORD error)
{
    OutputDebugStringA((std::string(function) + ": " + why + "\n").c_str());
    SetLastError(error);
    return 0;
}

// What both forms of RegisterClass and RegisterClassEx hand over, the name already wide.
struct Registration {
    const char* function;
    UINT style;
    WNDPROC procedure;
    HCURSOR cursor;
    HBRUSH background;
    bool hasName;
    std::wstring name;
    bool unicode;
};

ATOM Register(const Registration& registration)
{
    if (!registration.hasName || registration.name.empty())
        return Fail(registration.function, "the class has no name", ERROR_INVALID_PARAMETER);
    const std::string name = win32::DescribeClassName(registration.name.c_str());
    if (!registration.procedure)
        return Fail(registration.function, "class " + name + " has no window procedure", ERROR_INVALID_PARAMETER);
    if (win32::FindWindowClass(registration.name.c_str()))
        return Fail(registration.function, "class " + name + " is already registered", ERROR_CLASS_ALREADY_EXISTS);
    win32::WindowClass& added = Classes().emplace_back(
        win32::WindowClass {gNextAtom++, registration.name, registration.style, registration.procedure,
                            registration.cursor, registration.background, registration.unicode});
    return added.atom;
}

template <typename Description>
Registration Describe(const char* function, const Description& description, bool unicode)
{
    Registration registration {function,
                               description.style,
                               description.lpfnWndProc,
                               description.hCursor,
                               description.hbrBackground,
                               description.lpszClassName != nullptr,
                               {},
                               unicode};
    if (!description.lpszClassName)
        return registration;
    if constexpr (sizeof(*description.lpszClassName) == sizeof(char))
        registration.name = win32::Utf8ToWide(description.lpszClassName);
    else
        registration.name = description.lpszClassName;
    return registration;
}

BOOL Unregister(const char* function, const win32::WindowClass* found, const std::string& name)
{
    if (!found)
        return Fail(function, "class " + name + " is not registered", ERROR_CLASS_DOES_NOT_EXIST) != 0;
    if (win32::CountWindowsOfClass(found->atom) != 0)
        return Fail(function, "class " + name + " still has windows", ERROR_CLASS_HAS_WINDOWS) != 0;
    Classes().remove_if([found](const win32::WindowClass& registered) { return &registered == found; });
    return TRUE;
}

} // namespace

const win32::WindowClass* win32::FindWindowClass(LPCWSTR classNameOrAtom)
{
    if (!classNameOrAtom)
        return nullptr;
    for (const WindowClass& registered : Classes()) {
        if (IsAtom(classNameOrAtom) ? registered.atom == reinterpret_cast<ULONG_PTR>(classNameOrAtom)
                                    : SameClassName(registered.name, classNameOrAtom))
            return &registered;
    }
    return nullptr;
}

const win32::WindowClass* win32::FindWindowClassA(LPCSTR classNameOrAtom)
{
    if (!classNameOrAtom || IsAtom(classNameOrAtom))
        return FindWindowClass(reinterpret_cast<LPCWSTR>(classNameOrAtom));
    return FindWindowClass(Utf8ToWide(classNameOrAtom).c_str());
}

std::string win32::DescribeClassName(LPCWSTR classNameOrAtom)
{
    if (!classNameOrAtom)
        return "(null)";
    if (IsAtom(classNameOrAtom))
        return "atom " + std::to_string(reinterpret_cast<ULONG_PTR>(classNameOrAtom));
    std::string quoted(1, '"');
    quoted += WideToUtf8(classNameOrAtom);
    quoted += '"';
    return quoted;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass)
{
    if (!lpWndClass)
        return Fail("RegisterClassW", "the class description is null", ERROR_INVALID_PARAMETER);
    return Register(Describe("RegisterClassW", *lpWndClass, true));
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass)
{
    if (!lpWndClass)
        return Fail("RegisterClassA", "the class description is null", ERROR_INVALID_PARAMETER);
    return Register(Describe("RegisterClassA", *lpWndClass, false));
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpWndClass)
{
    if (!lpWndClass)
        return Fail("RegisterClassExW", "the class description is null", ERROR_INVALID_PARAMETER);
    if (lpWndClass->cbSize != sizeof(WNDCLASSEXW))
        return Fail("RegisterClassExW", "cbSize " + std::to_string(lpWndClass->cbSize) + " is not sizeof(WNDCLASSEXW)",
                    ERROR_INVALID_PARAMETER);
    return Register(Describe("RegisterClassExW", *lpWndClass, true));
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass)
{
    if (!lpWndClass)
        return Fail("RegisterClassExA", "the class description is null", ERROR_INVALID_PARAMETER);
    if (lpWndClass->cbSize != sizeof(WNDCLASSEXA))
        return Fail("RegisterClassExA", "cbSize " + std::to_string(lpWndClass->cbSize) + " is not sizeof(WNDCLASSEXA)",
                    ERROR_INVALID_PARAMETER);
    return Register(Describe("RegisterClassExA", *lpWndClass, false));
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE)
{
    return Unregister("UnregisterClassW", win32::FindWindowClass(lpClassName), win32::DescribeClassName(lpClassName));
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    const std::wstring name = lpClassName && !IsAtom(lpClassName) ? win32::Utf8ToWide(lpClassName) : std::wstring();
    const LPCWSTR key = name.empty() ? reinterpret_cast<LPCWSTR>(lpClassName) : name.c_str();
    return Unregister("UnregisterClassA", win32::FindWindowClass(key), win32::DescribeClassName(key));
}
