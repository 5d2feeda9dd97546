#ifndef MODELOBJ_TEXT_H
#define MODELOBJ_TEXT_H

// The OBJ and MTL readers scan their files as the C stream scan functions do ("%s", "%f",
// "%d", literal characters), but over whole lines held in a buffer instead of one library
// call per token. Where the stream functions would overrun a fixed buffer (tokens and lines
// of any length) or leave half a number consumed, the rules below say what happens instead.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// The character at i of a token, '\0' past its end, as a C string would give it.
inline char CharAt(std::string_view token, size_t i)
{
    return i < token.size() ? token[i] : '\0';
}

// Closes the file when the reader is done with it, on every path out.
using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
FileHandle OpenForReading(const char* path);

class OBJScanner
{
public:
    // Scans fixed text.
    explicit OBJScanner(std::string_view text);
    // Scans an open file from its current position, a chunk of whole lines at a time; the
    // first chunk is read here, so that ReadFailed tells at once whether the file reads.
    explicit OBJScanner(std::FILE* file);
    OBJScanner(const OBJScanner&) = delete;
    OBJScanner& operator=(const OBJScanner&) = delete;

    // The file could not be read (a folder, say), though it could be opened.
    bool ReadFailed() const { return mpFile && std::ferror(mpFile); }

    // Back to the start of the text or file, for the second pass.
    void Rewind();

    // "%s": skips white space, then takes the non-blank characters that follow, whatever
    // their number. False at the end of the text. The token ends at its first NUL byte, as
    // a C string would, though the whole blank-free run is consumed.
    bool ReadToken(std::string_view& token)
    {
        SkipSpace();
        if (mpCursor == mpEnd)
            return false;
        const char* start = mpCursor;
        const char* nul = nullptr;
        for (; mpCursor < mpEnd && !IsSpace(*mpCursor); ++mpCursor)
        {
            if (*mpCursor == '\0' && !nul)
                nul = mpCursor;
        }
        token = std::string_view(start, static_cast<size_t>((nul ? nul : mpCursor) - start));
        return true;
    }

    // Consumes the rest of the current line, its line break included, however long it is.
    void DiscardLine();

    // Consumes the rest of the current line and returns its first (or last) blank-separated
    // word; empty if the line holds none.
    std::string_view ReadLineFirstWord();
    std::string_view ReadLineLastWord();

    // "%f": white space, then the longest prefix that reads as a number in the stream
    // functions' grammar (decimal, hexadecimal, inf, infinity, nan; an exponent marker
    // without digits is consumed and ignored). On failure nothing beyond the white space is
    // consumed, so the text that failed is read again as the next token.
    bool ScanFloat(float& value);

    // "%d": white space, an optional sign and decimal digits. The value saturates at ±2^62
    // rather than wrapping, so an absurdly long number can never alias a valid index. On
    // failure nothing beyond the white space is consumed.
    bool ScanInteger(long long& value)
    {
        SkipSpace();
        const char* p = mpCursor;
        const bool negative = p < mpEnd && *p == '-';
        if (p < mpEnd && (*p == '+' || *p == '-'))
            ++p;
        if (p == mpEnd || !IsDigit(*p))
            return false;
        while (p < mpEnd && *p == '0')
            ++p;
        unsigned long long magnitude = 0;
        int digits = 0;
        p = ReadDigits(p, mpEnd, magnitude, digits);
        constexpr long long limit = 1LL << 62;
        // Eighteen digits always fit below the limit; more may have wrapped.
        const long long saturated =
            (digits > 18 || magnitude > static_cast<unsigned long long>(limit)) ? limit : static_cast<long long>(magnitude);
        value = negative ? -saturated : saturated;
        mpCursor = p;
        return true;
    }

    // "%d" whose value is not wanted (counting): consumes exactly what ScanInteger would.
    bool SkipInteger()
    {
        SkipSpace();
        const char* p = mpCursor;
        if (p < mpEnd && (*p == '+' || *p == '-'))
            ++p;
        if (p == mpEnd || !IsDigit(*p))
            return false;
        unsigned long long ignored = 0;
        int digits = 0;
        mpCursor = ReadDigits(p, mpEnd, ignored, digits);
        return true;
    }

    // A literal character of a scan format: no white space is skipped.
    bool SkipChar(char c)
    {
        if (mpCursor == mpEnd)
            Refill();
        if (mpCursor < mpEnd && *mpCursor == c)
        {
            ++mpCursor;
            return true;
        }
        return false;
    }

private:
    // White space as the "C" locale's isspace sees it.
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Appends the run of decimal digits at p to value (which wraps beyond nineteen digits:
    // callers check the count) and returns where the run ends. Eight bytes at a time where
    // eight are left: a digit run's length and value come from one load without a branch per
    // character.
    static const char* ReadDigits(const char* p, const char* end, unsigned long long& value, int& count)
    {
        static constexpr unsigned long long powersOfTen[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000 };
        if constexpr (std::endian::native == std::endian::little)
        {
            while (end - p >= 8)
            {
                std::uint64_t chunk;
                std::memcpy(&chunk, p, 8);
                const std::uint64_t digits = chunk ^ 0x3030303030303030ULL;
                // High bit of each byte set where the byte is not '0'..'9'.
                const std::uint64_t notDigit =
                    (((digits & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | digits) & 0x8080808080808080ULL;
                const int run = notDigit ? std::countr_zero(notDigit) / 8 : 8;
                if (run == 0)
                    return p;
                // The run's digits moved to the top bytes, zeros (leading zeros) below them.
                std::uint64_t lanes = digits << (8 * (8 - run));
                lanes = ((lanes & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
                lanes = ((lanes & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
                lanes = ((lanes & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
                value = value * powersOfTen[run] + (lanes & 0xFFFFFFFFULL);
                count += run;
                p += run;
                if (run < 8)
                    return p;
            }
        }
        for (; p < end && IsDigit(*p); ++p, ++count)
            value = value * 10 + static_cast<unsigned>(*p - '0');
        return p;
    }

    // White space may run on over line breaks into the next chunk.
    void SkipSpace()
    {
        for (;;)
        {
            while (mpCursor < mpEnd && IsSpace(*mpCursor))
                ++mpCursor;
            if (mpCursor < mpEnd || !Refill())
                return;
        }
    }

    // Called with the window used up: brings in the next whole lines. False at the end.
    bool Refill();

    bool ScanShortDecimal(const char* start, const char* p, float& value);
    bool ScanSpecialFloat(const char* start, const char* p, float& value);
    std::string_view ReadLine();

    // The window [mpCursor, mpEnd) ends just after a line break or at the end of the text,
    // so that tokens, numbers and line remainders never straddle a refill.
    const char* mpBegin;
    const char* mpCursor;
    const char* mpEnd;

    std::FILE* mpFile = nullptr;
    std::vector<char> mBuffer;  // file data; the window, then the start of an unfinished line
    size_t mDataEnd = 0;
};

#endif
