/*
 * Formats a printf-style message on the stack, cut at 1022 characters so that the added newline
 * still fits, for the Windows debugger's output.
 */
#include "debug_message.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace d3d11 {

void Report(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line) - 1, format, args);
    va_end(args);
    char terminated[1032];
    std::snprintf(terminated, sizeof(terminated), "%s\n", line);
    OutputDebugStringA(terminated);
}

} // namespace d3d11
