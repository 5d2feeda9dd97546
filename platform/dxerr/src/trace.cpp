// The failure trace: one debugger line per failed call and, when asked, a Yes / No box that
// offers to break into the debugger.
#include <dxerr.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// Sizes of the trace's text buffers, each counting its terminating zero.
constexpr size_t kTraceBufferSize = 3000;
constexpr size_t kErrorTextSize = 256;
constexpr size_t kCallingLineSize = 1024;
constexpr size_t kLineTextSize = 128;
constexpr size_t kFileNameSize = 260;

// A call text this long or longer counts as no text at all.
constexpr size_t kCallTextLimit = 1024;

std::wstring CutToBuffer(std::wstring text, size_t bufferSize)
{
    if (text.size() > bufferSize - 1)
        text.resize(bufferSize - 1);
    return text;
}

// File names are narrow UTF-8 on this platform; an incomplete or invalid sequence (a name
// cut inside a character, say) becomes U+FFFD.
std::wstring WidenUtf8(std::string_view narrow)
{
    std::wstring wide;
    size_t i = 0;
    while (i < narrow.size()) {
        const auto lead = static_cast<unsigned char>(narrow[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length != 0 && i + length <= narrow.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(narrow[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            wide += L'\xFFFD';
            ++i;
            continue;
        }
        wide += static_cast<wchar_t>(c);
        i += length;
    }
    return wide;
}

bool HasCallText(const WCHAR* text)
{
    if (!text)
        return false;
    const size_t length = wcsnlen(text, kCallTextLimit);
    return length > 0 && length < kCallTextLimit;
}

// The line number as "%ld" prints a 32-bit long.
std::wstring LineText(DWORD line)
{
    return CutToBuffer(std::to_wstring(static_cast<LONG>(line)), kLineTextSize);
}

// "NAME (0xhhhhhhhh)".
std::wstring ErrorText(HRESULT hr)
{
    wchar_t code[16];
    swprintf(code, std::size(code), L"%08x", static_cast<unsigned>(hr));
    return CutToBuffer(std::wstring(DXGetErrorStringW(hr)) + L" (0x" + code + L")", kErrorTextSize);
}

std::wstring FileText(const char* file)
{
    if (!file)
        return {};
    const std::string_view name(file);
    return WidenUtf8(name.substr(0, std::min(name.size(), kFileNameSize - 1)));
}

} // namespace

HRESULT WINAPI DXTraceW(const char* strFile, DWORD dwLine, HRESULT hr, const WCHAR* strMsg, bool bPopMsgBox)
{
    const std::wstring lineText = LineText(dwLine);
    const std::wstring errorText = ErrorText(hr);
    const std::wstring fileText = FileText(strFile);
    const bool hasCallText = HasCallText(strMsg);

    std::wstring debugLine;
    if (strFile)
        debugLine += fileText + L"(" + lineText + L"): ";
    if (hasCallText)
        debugLine += std::wstring(strMsg) + L" ";
    debugLine += L"hr=" + errorText + L"\n";
    OutputDebugStringW(CutToBuffer(debugLine, kTraceBufferSize).c_str());

    if (!bPopMsgBox)
        return hr;

    const std::wstring callingLine = hasCallText
                                         ? CutToBuffer(L"Calling: " + std::wstring(strMsg) + L"\n", kCallingLineSize)
                                         : std::wstring();
    const std::wstring message = CutToBuffer(L"File: " + fileText + L"\nLine: " + lineText + L"\nError Code: " +
                                                 errorText + L"\n" + callingLine +
                                                 L"Do you want to debug the application?",
                                             kTraceBufferSize);
    if (MessageBoxW(GetForegroundWindow(), message.c_str(), L"Unexpected error encountered", MB_YESNO | MB_ICONERROR) ==
        IDYES)
        DebugBreak();
    return hr;
}
