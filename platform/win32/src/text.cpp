/*
 * Converts between UTF-8 and wide strings, and copies text into buffers of fixed size. One wchar_t
 * stands for one whole code point in both directions, with no surrogate pairs made or joined.
 * Malformed UTF-8 does not stop a conversion: U+FFFD takes its place and decoding goes on.
 */
#include "text.h"

#include <algorithm>

namespace win32 {

namespace {

// The lead byte holds the top bits and each following byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Values past U+10FFFF have no encoding, so the bytes of U+FFFD are written instead.
        out += "\xEF\xBF\xBD";
    }
}

// The length of the valid sequence that starts at bytes[0], 0 when none starts there.
size_t SequenceLength(std::string_view bytes, char32_t& decoded)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Reads the first byte unchecked, so bytes must not be empty; the loop in Utf8ToWide sees to
    // that.
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this length. It exposes overlong forms: C0 80 decodes to 0,
    // below 0x80, and is refused.
    char32_t minimum = 0;
    if (lead < 0x80) {
        decoded = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Surrogates are refused as well, for example ED A0 80, which decodes to 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    decoded = value;
    return length;
}

// Cuts the text to fit and always terminates it, returning the length without the terminator:
// "hello" with capacity 4 stores "hel" and returns 3. A null buffer or a capacity below 1 writes
// nothing and returns 0.
template <typename Char>
int CopyText(std::basic_string_view<Char> text, Char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    const size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = Char {};
    return static_cast<int>(count);
}

} // namespace

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring wide;
    // Each step consumes at least one byte and adds one character, so this is enough for any
    // input.
    wide.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t decoded = 0;
        const size_t length = SequenceLength(utf8, decoded);
        wide += length ? static_cast<wchar_t>(decoded) : L'\xFFFD';
        // After a bad byte only that byte is skipped, so a valid character right behind it
        // survives: 41 FF 42 gives A, U+FFFD, B.
        utf8.remove_prefix(length ? length : 1);
    }
    return wide;
}

int CopyToBuffer(std::wstring_view text, wchar_t* buffer, int capacity)
{
    return CopyText(text, buffer, capacity);
}

int CopyToBuffer(std::string_view text, char* buffer, int capacity)
{
    return CopyText(text, buffer, capacity);
}

std::string WideToUtf8(std::wstring_view wide)
{
    std::string utf8;
    utf8.reserve(wide.size());
    for (const wchar_t c : wide)
        AppendUtf8(utf8, static_cast<char32_t>(c));
    return utf8;
}

} // namespace win32
