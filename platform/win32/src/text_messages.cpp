#include "text_messages.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "text.h"
#include "window_table.h"

namespace {

// The most UTF-8 bytes one wide character (a UTF-32 unit here) takes: the A form of a text of n
// wide characters is at most n times this long.
constexpr size_t kMaxBytesPerWideCharacter = 4;

// The count a procedure answered, kept inside the buffer it was given.
size_t Clamp(LRESULT answered, size_t capacity)
{
    return answered <= 0 ? 0 : std::min(static_cast<size_t>(answered), capacity - 1);
}

LRESULT SendSetText(HWND window, LPARAM lParam, bool callerUnicode)
{
    if (!lParam)
        return win32::SendToWindow(window, WM_SETTEXT, 0, 0);
    if (callerUnicode) {
        const std::string narrow = win32::WideToUtf8(reinterpret_cast<LPCWSTR>(lParam));
        return win32::SendToWindow(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(narrow.c_str()));
    }
    const std::wstring wide = win32::Utf8ToWide(reinterpret_cast<LPCSTR>(lParam));
    return win32::SendToWindow(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// An A caller's buffer of capacity bytes, filled by a W procedure: the text is cut at a
// character's first byte, so that no character is left half written.
LRESULT GetTextForA(HWND window, size_t capacity, char* buffer)
{
    std::vector<wchar_t> wide(std::max<size_t>(capacity, 1), L'\0');
    const size_t count = Clamp(win32::SendToWindow(window, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(wide.data())),
                               wide.size());
    if (!buffer || capacity == 0)
        return 0;
    const std::string narrow = win32::WideToUtf8(std::wstring_view(wide.data(), count));
    size_t cut = std::min(narrow.size(), capacity - 1);
    while (cut > 0 && cut < narrow.size() && (static_cast<unsigned char>(narrow[cut]) & 0xC0) == 0x80)
        --cut;
    std::copy_n(narrow.data(), cut, buffer);
    buffer[cut] = '\0';
    return static_cast<LRESULT>(cut);
}

// A W caller's buffer of capacity characters, filled by an A procedure, which is given room
// for the UTF-8 of as many characters.
LRESULT GetTextForW(HWND window, size_t capacity, wchar_t* buffer)
{
    const size_t bytes = std::max<size_t>(capacity, 1) * kMaxBytesPerWideCharacter;
    std::vector<char> narrow(bytes, '\0');
    const size_t count = Clamp(win32::SendToWindow(window, WM_GETTEXT, bytes, reinterpret_cast<LPARAM>(narrow.data())),
                               bytes);
    if (!buffer || capacity == 0)
        return 0;
    const std::wstring wide = win32::Utf8ToWide(std::string_view(narrow.data(), count));
    return win32::CopyToBuffer(wide, buffer, static_cast<int>(std::min<size_t>(capacity, INT32_MAX)));
}

// WM_GETTEXTLENGTH may answer more than the text's length, never less (as Windows does across
// the character sets): the A length of a W text is bounded by the most bytes each character
// takes; the W length of an A text by its bytes.
LRESULT TextLengthAcross(HWND window, bool callerUnicode)
{
    const LRESULT length = win32::SendToWindow(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0 || callerUnicode)
        return length;
    return length * static_cast<LRESULT>(kMaxBytesPerWideCharacter);
}

} // namespace

LRESULT win32::SendInCallersCharacterSet(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool callerUnicode)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || record->unicode == callerUnicode)
        return SendToWindow(window, message, wParam, lParam);
    // A count past an int is no buffer a program holds; it is taken as the largest that is.
    const size_t capacity = std::min<WPARAM>(wParam, INT32_MAX);
    try {
        switch (message) {
        case WM_SETTEXT: return SendSetText(window, lParam, callerUnicode);
        case WM_GETTEXT:
            return callerUnicode ? GetTextForW(window, capacity, reinterpret_cast<wchar_t*>(lParam))
                                 : GetTextForA(window, capacity, reinterpret_cast<char*>(lParam));
        case WM_GETTEXTLENGTH: return TextLengthAcross(window, callerUnicode);
        default: return SendToWindow(window, message, wParam, lParam);
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
