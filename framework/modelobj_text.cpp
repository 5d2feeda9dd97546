/*
 * Loads a file into memory and scans text in place with a forward-moving cursor. Every read starts
 * at the cursor and advances it, so the order of calls decides what each one sees. Tokens and
 * words come back as views into the scanned text, which therefore has to outlive both the scanner
 * and those views. The number scans work on a local pointer and move the cursor past a number only
 * once it is accepted. The line readers all go through ReadLine, which leaves the cursor at the
 * start of the next line.
 */
#include "modelobj_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace
{
    // White space as the "C" locale's isspace sees it.
    constexpr bool IsSpace(char c)
    {
        // The range from tab to carriage return includes both line-break characters, so the '\r'
        // of a "\r\n" ending counts as blank.
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

    constexpr bool IsDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    constexpr bool IsHexDigit(char c)
    {
        return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    }

    // Case-insensitive match of a lower-case word at p.
    bool StartsWithWord(const char* p, const char* end, const char* word)
    {
        const size_t length = std::strlen(word);
        // The length is checked first so that the loop cannot read past end; p must not lie beyond
        // end, or the cast would give a huge length.
        if (static_cast<size_t>(end - p) < length)
            return false;
        for (size_t i = 0; i < length; ++i)
        {
            // Setting bit 0x20 turns 'A'..'Z' into 'a'..'z', which is why word has to be in lower
            // case.
            if ((p[i] | 0x20) != word[i])
                return false;
        }
        return true;
    }

    std::string_view UpToNul(const char* begin, const char* end)
    {
        const void* nul = std::memchr(begin, '\0', static_cast<size_t>(end - begin));
        const char* stop = nul ? static_cast<const char*>(nul) : end;
        return std::string_view(begin, static_cast<size_t>(stop - begin));
    }

    const char* DecimalDigitsEnd(const char* p, const char* end)
    {
        while (p < end && IsDigit(*p))
            ++p;
        return p;
    }

    const char* HexDigitsEnd(const char* p, const char* end)
    {
        while (p < end && IsHexDigit(*p))
            ++p;
        return p;
    }

    // The rare forms (hexadecimal, out of range) go through the C library's own conversion,
    // which is what the stream scan uses and so gives the same overflow and underflow values.
    float ConvertWithC(const char* begin, const char* end)
    {
        // strtof needs a terminating NUL, and the copy also stops it from reading on past the
        // chosen end of the number.
        const std::string copy(begin, end);
        return std::strtof(copy.c_str(), nullptr);
    }
}

// Replaces text with the file's bytes. If the file cannot be opened text is left as it was; after
// a read error it may hold part of the file.
bool ReadTextFile(const char* path, std::vector<char>& text)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;

    text.clear();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > 0)
    {
        text.resize(static_cast<size_t>(size));
        // The second resize trims the buffer to the bytes that really arrived.
        text.resize(std::fread(text.data(), 1, text.size(), file));
    }
    char chunk[65536];
    size_t got;
    // The reported size is only a first guess: this loop picks up whatever lies beyond it, or the
    // whole content when the size is zero or unavailable.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.insert(text.end(), chunk, chunk + got);

    // fread returns a short count both at the end and on an error, so the stream is asked which it
    // was before it is closed.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

OBJScanner::OBJScanner(const char* begin, const char* end)
    : mpBegin(begin), mpCursor(begin), mpEnd(end)
{
}

OBJScanner::OBJScanner(std::string_view text)
    : OBJScanner(text.data(), text.data() + text.size())
{
}

bool OBJScanner::ReadToken(std::string_view& token)
{
    while (mpCursor < mpEnd && IsSpace(*mpCursor))
        ++mpCursor;
    if (mpCursor == mpEnd)
        return false;
    const char* start = mpCursor;
    while (mpCursor < mpEnd && !IsSpace(*mpCursor))
        ++mpCursor;
    // A run that begins with a NUL gives an empty token, yet the call still returns true.
    token = UpToNul(start, mpCursor);
    return true;
}

std::string_view OBJScanner::ReadLine()
{
    const char* start = mpCursor;
    const void* lineBreak = std::memchr(start, '\n', static_cast<size_t>(mpEnd - start));
    const char* stop = lineBreak ? static_cast<const char*>(lineBreak) : mpEnd;
    // A last line without a break ends at mpEnd; from there on, further calls return empty views
    // and the cursor stays put.
    mpCursor = lineBreak ? stop + 1 : mpEnd;
    return UpToNul(start, stop);
}

void OBJScanner::DiscardLine()
{
    ReadLine();
}

std::string_view OBJScanner::ReadLineFirstWord()
{
    const std::string_view line = ReadLine();
    size_t first = 0;
    while (first < line.size() && IsSpace(line[first]))
        ++first;
    size_t last = first;
    while (last < line.size() && !IsSpace(line[last]))
        ++last;
    return line.substr(first, last - first);
}

std::string_view OBJScanner::ReadLineLastWord()
{
    const std::string_view line = ReadLine();
    // Working back from the end drops trailing blanks first: " my file.mtl\r" gives "file.mtl".
    size_t last = line.size();
    while (last > 0 && IsSpace(line[last - 1]))
        --last;
    size_t first = last;
    while (first > 0 && !IsSpace(line[first - 1]))
        --first;
    return line.substr(first, last - first);
}

bool OBJScanner::ScanFloat(float& value)
{
    // Line breaks are skipped too, so a number missing at the end of one line is looked for on the
    // next.
    while (mpCursor < mpEnd && IsSpace(*mpCursor))
        ++mpCursor;
    const char* const start = mpCursor;
    const char* p = start;
    const bool negative = p < mpEnd && *p == '-';
    if (p < mpEnd && (*p == '+' || *p == '-'))
        ++p;

    if (StartsWithWord(p, mpEnd, "inf"))
    {
        // Both spellings begin with "inf", so the longer one is tested here; "infinit" consumes
        // just three characters.
        p += StartsWithWord(p, mpEnd, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        mpCursor = p;
        return true;
    }
    if (StartsWithWord(p, mpEnd, "nan"))
    {
        value = std::copysign(std::numeric_limits<float>::quiet_NaN(), negative ? -1.0f : 1.0f);
        mpCursor = p + 3;
        return true;
    }

    if (mpEnd - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x')
    {
        const char* q = HexDigitsEnd(p + 2, mpEnd);
        size_t digits = static_cast<size_t>(q - (p + 2));
        if (q < mpEnd && *q == '.')
        {
            const char* fraction = q + 1;
            q = HexDigitsEnd(fraction, mpEnd);
            digits += static_cast<size_t>(q - fraction);
        }
        // "0x" or "0x." without a hexadecimal digit fails, with the cursor still at the sign or
        // the zero.
        if (digits == 0)
            return false;
        const char* numberEnd = q;
        if (q < mpEnd && (*q | 0x20) == 'p')
        {
            const char* exponent = q + 1;
            if (exponent < mpEnd && (*exponent == '+' || *exponent == '-'))
                ++exponent;
            const char* exponentEnd = DecimalDigitsEnd(exponent, mpEnd);
            // numberEnd bounds the text to convert and q the text to consume. They differ when the
            // exponent has no digits: "0x1p+" converts "0x1" but consumes all five characters.
            numberEnd = exponentEnd > exponent ? exponentEnd : numberEnd;
            q = exponentEnd;
        }
        value = ConvertWithC(start, numberEnd);
        mpCursor = q;
        return true;
    }

    const char* q = DecimalDigitsEnd(p, mpEnd);
    size_t digits = static_cast<size_t>(q - p);
    if (q < mpEnd && *q == '.')
    {
        const char* fraction = q + 1;
        q = DecimalDigitsEnd(fraction, mpEnd);
        // Digits on both sides of the point are counted together, so "5." and ".5" are numbers
        // while "." is not.
        digits += static_cast<size_t>(q - fraction);
    }
    if (digits == 0)
        return false;
    const char* numberEnd = q;
    if (q < mpEnd && (*q | 0x20) == 'e')
    {
        // A marker without digits ("1e", "1e+") is consumed but adds nothing.
        const char* exponent = q + 1;
        if (exponent < mpEnd && (*exponent == '+' || *exponent == '-'))
            ++exponent;
        const char* exponentEnd = DecimalDigitsEnd(exponent, mpEnd);
        numberEnd = exponentEnd > exponent ? exponentEnd : numberEnd;
        q = exponentEnd;
    }

    // from_chars accepts a leading '-' but not a '+'.
    const char* fromCharsStart = (*start == '+') ? start + 1 : start;
    const auto [stop, error] = std::from_chars(fromCharsStart, numberEnd, value);
    // from_chars leaves value unset when the result is out of range, so the C conversion has to
    // supply it.
    if (error == std::errc::result_out_of_range || stop != numberEnd)
        value = ConvertWithC(start, numberEnd);
    mpCursor = q;
    return true;
}

bool OBJScanner::ScanInteger(long long& value)
{
    while (mpCursor < mpEnd && IsSpace(*mpCursor))
        ++mpCursor;
    const char* p = mpCursor;
    const bool negative = p < mpEnd && *p == '-';
    if (p < mpEnd && (*p == '+' || *p == '-'))
        ++p;
    if (p == mpEnd || !IsDigit(*p))
        return false;

    constexpr long long limit = 1LL << 62;
    long long magnitude = 0;
    // The test comes before the multiplication: a magnitude of at most (limit - 9) / 10 cannot
    // exceed limit after another digit. Once at limit it fails the test each time, so further
    // digits are consumed without changing it.
    for (; p < mpEnd && IsDigit(*p); ++p)
        magnitude = magnitude <= (limit - 9) / 10 ? magnitude * 10 + (*p - '0') : limit;
    value = negative ? -magnitude : magnitude;
    mpCursor = p;
    return true;
}

bool OBJScanner::SkipChar(char c)
{
    if (mpCursor < mpEnd && *mpCursor == c)
    {
        ++mpCursor;
        return true;
    }
    return false;
}
