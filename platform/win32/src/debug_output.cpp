// Debugger output: there is no debugger channel on Linux, so lines go to stderr as UTF-8,
// or to the sink a test has set.
#include <windows.h>

#include <cstdio>
#include <string>

#include "text.h"
#include "win32_hooks.h"

namespace {

win32::DebugOutputSink& Sink()
{
    static win32::DebugOutputSink sink;
    return sink;
}

void Emit(std::string_view utf8)
{
    if (Sink())
        Sink()(utf8);
    else
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

} // namespace

void win32::SetDebugOutputSink(DebugOutputSink sink)
{
    Sink() = std::move(sink);
}

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString)
{
    if (lpOutputString)
        Emit(win32::WideToUtf8(lpOutputString));
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString)
        Emit(lpOutputString);
}
