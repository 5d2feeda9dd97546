#ifndef OBJ_SCANNER_H
#define OBJ_SCANNER_H

// The OBJ and MTL readers scan their files as the C stream scan functions do ("%s", "%f",
// "%d", literal characters), but over whole lines held in a buffer instead of one library
// call per token. Where the stream functions would overrun a fixed buffer (tokens and lines
// of any length) or leave half a number consumed, the rules below say what happens instead.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The character at i of a token, '\0' past its end, as a C string would give it.
inline char CharAt(std::string_view token, size_t i)
{
    return i < token.size() ? token[i] : '\0';
}

// The largest files and lines read. Real models stay far below them (a 10-million-triangle
// OBJ file is 0.7 GB, a line a few hundred bytes); beyond them a file is refused, or read up to
// the line, rather than left to exhaust memory. The fuzzer builds with small limits.
#ifndef MODELOBJ_MAX_OBJ_BYTES
#define MODELOBJ_MAX_OBJ_BYTES (2ULL << 30)
#endif
#ifndef MODELOBJ_MAX_MTL_BYTES
#define MODELOBJ_MAX_MTL_BYTES (64ULL << 20)
#endif
#ifndef MODELOBJ_MAX_LINE_BYTES
#define MODELOBJ_MAX_LINE_BYTES (16 << 20)
#endif

// Closes the file when the reader is done with it, on every path out.
using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// Opens a regular file of at most maxBytes without waiting on it (a FIFO, say); null with the
// reason, naming the path, in problem.
FileHandle OpenForReading(const char* path, unsigned long long maxBytes, std::string& problem);

class OBJScanner;
// "line N is longer than the ... a line may take", for a scan that stopped at a long line.
std::string DescribeLongLine(OBJScanner& text);

// Tokens and words come back as views into the scanner's buffer: valid until its next call.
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

    // Back to the start of the text or file, for the second pass. A UTF-8 byte-order mark at
    // the start of a file is skipped.
    void Rewind();

    // A line longer than MODELOBJ_MAX_LINE_BYTES ended the scan: the text reads as ending
    // just before it.
    bool StoppedAtLongLine() const { return mStoppedAtLongLine; }
    unsigned long long LongLineOffset() const { return mWindowOffset; }

    // Bytes from the start of the text to the cursor.
    unsigned long long Offset() const { return mWindowOffset + static_cast<unsigned long long>(mpCursor - mpBegin); }

    // The number (from 1) of the line that holds the byte at offset. For reports once a scan
    // is over: a file is read again from its start, and the scanner must be rewound after it.
    unsigned long long LineAt(unsigned long long offset);

    // "%s": skips white space, then takes the non-blank characters that follow, whatever
    // their number. False at the end of the text. The token ends at its first NUL byte, as
    // a C string would, though the whole blank-free run is consumed.
    bool ReadToken(std::string_view& token)
    {
        SkipSpace();
        if (mpCursor == mpEnd)
            return false;
        // A local cursor: a byte read through a char pointer may be a byte of the member itself,
        // so a member cursor would be stored again before every byte is read.
        const char* const start = mpCursor;
        const char* const end = mpEnd;
        const char* p = start;
        const char* nul = nullptr;
        for (; p < end && !IsSpace(*p); ++p)
        {
            if (*p == '\0' && !nul)
                nul = p;
        }
        mpCursor = p;
        token = std::string_view(start, static_cast<size_t>((nul ? nul : p) - start));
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
    bool ScanFloat(float& value)
    {
        // The shape of nearly every number in a model file, " -12.345678", read from one
        // sixteen-byte look: the point and the end are found together, so the next number's
        // start does not wait on this one's digits. Below 2^24 with at most seven fraction
        // digits, the digits and the power of ten are exact floats, so one IEEE division
        // rounds exactly as the C conversion does.
        if constexpr (std::endian::native == std::endian::little)
        {
            const char* p = mpCursor;
            if (mpEnd - p >= 20)
            {
                p += (*p == ' ');
                const bool negative = *p == '-';
                p += negative;
                const std::uint32_t notDigit = NotDigitBits(DigitBytes(p)) | NotDigitBits(DigitBytes(p + 8)) << 8 |
                                               (1u << 16);
                const int point = std::countr_zero(notDigit);
                const int end = std::countr_zero(notDigit & (notDigit - 1));
                const int fractionDigits = end - point - 1;
                if (point >= 1 && point <= 7 && fractionDigits >= 1 && fractionDigits <= 7 && p[point] == '.' &&
                    (p[end] | 0x20) != 'e')
                {
                    const std::uint64_t mantissa = RunValue(DigitBytes(p), point) * kPowersOfTen[fractionDigits] +
                                                   RunValue(DigitBytes(p + point + 1), fractionDigits);
                    if (mantissa <= (1u << 24))
                    {
                        const float magnitude = static_cast<float>(mantissa) /
                                                static_cast<float>(kPowersOfTen[fractionDigits]);
                        // The sign as a bit, not a branch: signs in a file follow no pattern.
                        value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                                                     (static_cast<std::uint32_t>(negative) << 31));
                        mpCursor = p + end;
                        return true;
                    }
                }
            }
        }
        return ScanFloatInGeneral(value);
    }

    // "%d": white space, an optional sign and decimal digits. The value saturates at ±2^62
    // rather than wrapping, so an absurdly long number can never alias a valid index. On
    // failure nothing beyond the white space is consumed.
    bool ScanInteger(long long& value)
    {
        // The shape of nearly every face index, " 1234" or "1234" after a slash.
        if constexpr (std::endian::native == std::endian::little)
        {
            const char* p = mpCursor;
            if (mpEnd - p >= 9)
            {
                p += (*p == ' ');
                const std::uint64_t digits = DigitBytes(p);
                const int run = DigitRun(digits);
                if (run > 0 && run < 8)
                {
                    value = static_cast<long long>(RunValue(digits, run));
                    mpCursor = p + run;
                    return true;
                }
            }
            else if (p < mpEnd && IsDigit(*p))
            {
                // The end of a short text, such as a face's first corner: fewer than nine
                // digits, byte by byte.
                long long magnitude = 0;
                for (; p < mpEnd && IsDigit(*p); ++p)
                    magnitude = magnitude * 10 + (*p - '0');
                value = magnitude;
                mpCursor = p;
                return true;
            }
        }
        return ScanIntegerInGeneral(&value);
    }

    // "%d" whose value is not wanted (counting): consumes exactly what ScanInteger would.
    bool SkipInteger()
    {
        // Counting runs over the digits by bytes: no value, so nothing waits on one.
        const char* p = mpCursor;
        if (mpEnd - p >= 2)
        {
            p += (*p == ' ');
            if (IsDigit(*p))
            {
                do
                    ++p;
                while (p < mpEnd && IsDigit(*p));
                mpCursor = p;
                return true;
            }
        }
        return ScanIntegerInGeneral(nullptr);
    }

    // The plain shape of a "%d/%d/%d" corner, read at once: at most one space, then three
    // unsigned runs of one to eight digits joined by single slashes. The three runs are found
    // from one set of loads, so that reading one index does not wait for the one before it.
    // False, consuming nothing, for any other shape: the caller then scans it in general.
    // values may be null when only the consumption matters.
    bool ScanPlainIndexTriple(long long* values)
    {
        if constexpr (std::endian::native == std::endian::little)
        {
            const char* p = mpCursor;
            if (mpEnd - p >= 33)
            {
                p += (*p == ' ');
                const std::uint32_t notDigit = NotDigitBits(DigitBytes(p)) | NotDigitBits(DigitBytes(p + 8)) << 8 |
                                               NotDigitBits(DigitBytes(p + 16)) << 16 | (1u << 24);
                const int firstSlash = std::countr_zero(notDigit);
                const std::uint32_t afterFirst = notDigit & (notDigit - 1);
                const int secondSlash = std::countr_zero(afterFirst);
                const int end = std::countr_zero(afterFirst & (afterFirst - 1));
                const int runs[3] = {firstSlash, secondSlash - firstSlash - 1, end - secondSlash - 1};
                if (runs[0] >= 1 && runs[0] <= 8 && runs[1] >= 1 && runs[1] <= 8 && runs[2] >= 1 && runs[2] <= 8 &&
                    end < 24 && p[firstSlash] == '/' && p[secondSlash] == '/')
                {
                    if (values)
                    {
                        values[0] = static_cast<long long>(RunValue(DigitBytes(p), runs[0]));
                        values[1] = static_cast<long long>(RunValue(DigitBytes(p + firstSlash + 1), runs[1]));
                        values[2] = static_cast<long long>(RunValue(DigitBytes(p + secondSlash + 1), runs[2]));
                    }
                    mpCursor = p + end;
                    return true;
                }
            }
        }
        return false;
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

    static constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

    // Eight bytes at p as digit values: '0'..'9' become 0..9, every other byte 10 or more.
    static std::uint64_t DigitBytes(const char* p)
    {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        return chunk ^ 0x3030303030303030ULL;
    }

    // Number of leading digits (0 to 8) among the eight bytes of DigitBytes, in memory order.
    static int DigitRun(std::uint64_t digits)
    {
        // High bit of each byte set where the byte is not '0'..'9'.
        const std::uint64_t notDigit = (((digits & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | digits) &
                                       0x8080808080808080ULL;
        return notDigit ? std::countr_zero(notDigit) / 8 : 8;
    }

    // One bit per byte of DigitBytes, set where the byte is not a digit.
    static std::uint32_t NotDigitBits(std::uint64_t digits)
    {
        const std::uint64_t notDigit = (((digits & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | digits) &
                                       0x8080808080808080ULL;
        // Gathers the eight flag bits into the top byte, byte k's flag as bit k.
        return static_cast<std::uint32_t>(((notDigit >> 7) * 0x0102040810204080ULL) >> 56);
    }

    // Value of the first run (1 to 8) digits of DigitBytes.
    static std::uint64_t RunValue(std::uint64_t digits, int run)
    {
        if (run == 0)
            return 0;
        // The run moved to the top bytes, zeros (as leading zeros) below it, then pairs,
        // fours and eights of digits combined.
        std::uint64_t lanes = digits << (8 * (8 - run));
        lanes = ((lanes & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
        lanes = ((lanes & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
        return ((lanes & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
    }

    // Appends the run of decimal digits at p to value (which wraps beyond nineteen digits:
    // callers check the count) and returns where the run ends.
    static const char* ReadDigits(const char* p, const char* end, unsigned long long& value, int& count)
    {
        if constexpr (std::endian::native == std::endian::little)
        {
            while (end - p >= 8)
            {
                const std::uint64_t digits = DigitBytes(p);
                const int run = DigitRun(digits);
                value = value * kPowersOfTen[run] + RunValue(digits, run);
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
            const char* p = mpCursor;
            const char* const end = mpEnd;
            while (p < end && IsSpace(*p))
                ++p;
            mpCursor = p;
            if (p < end || !Refill())
                return;
        }
    }

    // Called with the window used up: brings in the next whole lines. False at the end.
    bool Refill();

    bool ScanFloatInGeneral(float& value);
    bool ScanIntegerInGeneral(long long* value);
    bool ScanShortDecimal(const char* start, const char* p, float& value);
    bool ScanSpecialFloat(const char* start, const char* p, float& value);
    std::string_view ReadLine();

    // The window [mpCursor, mpEnd) ends just after a line break or at the end of the text,
    // so that tokens, numbers and line remainders never straddle a refill.
    const char* mpBegin;
    const char* mpCursor;
    const char* mpEnd;

    std::FILE* mpFile = nullptr;
    std::vector<char> mBuffer; // file data; the window, then the start of an unfinished line
    size_t mDataEnd = 0;
    unsigned long long mWindowOffset = 0; // where mpBegin sits in the file
    bool mStoppedAtLongLine = false;
};

#endif
