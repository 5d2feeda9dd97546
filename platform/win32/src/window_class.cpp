#include "window_class.h"

#include <cwctype>
#include <list>
#include <string>


namespace {

struct RegisteredClass {
    WNDCLASSW description;
    std::wstring name;  // description.lpszClassName points here
    ATOM atom;
};

std::list<RegisteredClass>& Classes()
{
    static std::list<RegisteredClass> classes;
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

void ReportRegisterFailure(const std::wstring& why)
{
    OutputDebugStringW((L"RegisterClassW: " + why + L"\n").c_str());
}

} // namespace

const WNDCLASSW* win32::FindWindowClass(LPCWSTR className)
{
    if (!className)
        return nullptr;
    for (const RegisteredClass& registered : Classes()) {
        if (SameClassName(registered.name, className))
            return &registered.description;
    }
    return nullptr;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass)
{
    if (!lpWndClass) {
        ReportRegisterFailure(L"the class description is null");
        return 0;
    }
    if (!lpWndClass->lpszClassName || !*lpWndClass->lpszClassName) {
        ReportRegisterFailure(L"the class has no name");
        return 0;
    }
    if (!lpWndClass->lpfnWndProc) {
        ReportRegisterFailure(L"class \"" + std::wstring(lpWndClass->lpszClassName) + L"\" has no window procedure");
        return 0;
    }
    if (win32::FindWindowClass(lpWndClass->lpszClassName)) {
        ReportRegisterFailure(L"class \"" + std::wstring(lpWndClass->lpszClassName) + L"\" is already registered");
        return 0;
    }
    RegisteredClass& added = Classes().emplace_back(RegisteredClass{*lpWndClass, lpWndClass->lpszClassName, gNextAtom++});
    added.description.lpszClassName = added.name.c_str();
    // The menu name is not kept: the stand-in's windows have no menus.
    added.description.lpszMenuName = nullptr;
    return added.atom;
}
