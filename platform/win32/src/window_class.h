// Window classes registered with RegisterClass and RegisterClassEx, in both their forms.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

struct WindowClass {
    ATOM atom;
    std::wstring name;
    UINT style;
    WNDPROC procedure;
    HCURSOR cursor;
    HBRUSH background;
    bool unicode; // registered through a W function: its procedure takes W strings
};

// The class named (compared without regard to case) or given by its atom, or null.
const WindowClass* FindWindowClass(LPCWSTR classNameOrAtom);

// The same for the UTF-8 names of the A functions.
const WindowClass* FindWindowClassA(LPCSTR classNameOrAtom);

// A class name or atom as a failure message shows it.
std::string DescribeClassName(LPCWSTR classNameOrAtom);

} // namespace win32
