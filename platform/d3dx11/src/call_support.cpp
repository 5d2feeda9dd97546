#include "call_support.h"

namespace d3dx11 {

void ReportCall(const char* function, const std::string& text)
{
    const std::string line = std::string(function) + ": " + text + "\n";
    std::wstring wide;
    for (char c : line)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    OutputDebugStringW(wide.c_str());
}

std::string Utf8Path(LPCWSTR text)
{
    std::string path;
    for (; *text; ++text) {
        char32_t c = static_cast<char32_t>(*text);
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(*++text) - 0xDC00);
        const int extra = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const unsigned char lead[] = {0x00, 0xC0, 0xE0, 0xF0};
        path += static_cast<char>(lead[extra] | (c >> (6 * extra)));
        for (int i = extra - 1; i >= 0; --i)
            path += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
    }
    return path;
}

} // namespace d3dx11
