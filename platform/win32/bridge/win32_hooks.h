// Hooks that let tests watch the debugger output and answer message boxes. Not a Windows
// header; only platform code and tests include it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace win32 {

// While set, every OutputDebugStringW / OutputDebugStringA text goes to the sink (as the
// UTF-8 that would have gone to stderr) instead of to stderr. An empty function restores stderr.
using DebugOutputSink = std::function<void(std::string_view utf8)>;
void SetDebugOutputSink(DebugOutputSink sink);

// What MessageBoxW was asked to show; a null caption arrives as Windows shows it, "Error".
struct MessageBoxRequest {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};

// While set, MessageBoxW shows no dialog and returns what the answerer returns.
// An empty function restores the dialog.
//
// Without an answerer, MessageBoxW answers automatically (the text to stderr, then No, or
// Cancel, or OK, whichever the box offers first in that order) when VELMORA_MESSAGE_BOX=print
// is set, when SDL_VIDEODRIVER names a driver without a screen (offscreen, dummy), or when
// no dialog can be shown.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest& request)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace win32
