#include "obj_scanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <regular_file.h>

namespace
{
bool IsSpaceChar(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDecimalDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// Case-insensitive match of a lower-case word at p.
bool StartsWithWord(const char* p, const char* end, const char* word)
{
    const size_t length = std::strlen(word);
    if (static_cast<size_t>(end - p) < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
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

const char* HexDigitsEnd(const char* p, const char* end)
{
    while (p < end && IsHexDigit(*p))
        ++p;
    return p;
}

// An exponent marker at p ('e' or 'p'), its sign and digits. Returns where the scan stops;
// numberEnd moves past the exponent only when it has digits, as the stream scan consumes
// a bare marker without using it.
const char* ScanExponent(const char* p, const char* end, char marker, const char*& numberEnd)
{
    if (p == end || (*p | 0x20) != marker)
        return p;
    const char* digits = p + 1;
    if (digits < end && (*digits == '+' || *digits == '-'))
        ++digits;
    const char* digitsEnd = digits;
    while (digitsEnd < end && IsDecimalDigit(*digitsEnd))
        ++digitsEnd;
    if (digitsEnd > digits)
        numberEnd = digitsEnd;
    return digitsEnd;
}

// The rare forms (hexadecimal, out of range) go through the C library's own conversion,
// which is what the stream scan uses and so gives the same overflow and underflow values.
float ConvertWithC(const char* begin, const char* end)
{
    const std::string copy(begin, end);
    return std::strtof(copy.c_str(), nullptr);
}
} // namespace

// Bytes read per refill. The fuzzer builds with a few bytes, so that refills and buffer growth
// happen inside every kind of statement.
#ifndef MODELOBJ_CHUNK_BYTES
#define MODELOBJ_CHUNK_BYTES (1 << 20)
#endif

// Paths are written the Windows way ("models\\car.mtl"); the file helper takes either separator.
FileHandle OpenForReading(const char* path, unsigned long long maxBytes, std::string& problem)
{
    files::OpenedFile opened = files::OpenRegularFile(path, maxBytes);
    if (!opened.file)
        problem = opened.message;
    return FileHandle(opened.file.release(), &std::fclose);
}

std::string DescribeLongLine(OBJScanner& text)
{
    return "line " + std::to_string(text.LineAt(text.LongLineOffset())) + " is longer than the " +
           files::DescribeSize(MODELOBJ_MAX_LINE_BYTES) + " a line may take";
}

namespace
{
bool StartsWithByteOrderMark(const char* begin, const char* end)
{
    return end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0;
}
} // namespace

OBJScanner::OBJScanner(std::string_view text)
    : mpBegin(text.data()), mpCursor(text.data()), mpEnd(text.data() + text.size())
{
}

OBJScanner::OBJScanner(std::FILE* file)
    : mpBegin(nullptr), mpCursor(nullptr), mpEnd(nullptr), mpFile(file), mBuffer(MODELOBJ_CHUNK_BYTES)
{
    Rewind();
}

void OBJScanner::Rewind()
{
    if (mpFile)
    {
        std::rewind(mpFile);
        mDataEnd = 0;
        mWindowOffset = 0;
        mStoppedAtLongLine = false;
        mpBegin = mpCursor = mpEnd = mBuffer.data();
        if (Refill() && StartsWithByteOrderMark(mpCursor, mpEnd))
            mpCursor += 3;
    }
    else
    {
        mpCursor = mpBegin;
    }
}

unsigned long long OBJScanner::LineAt(unsigned long long offset)
{
    unsigned long long line = 1;
    if (!mpFile)
        return line + static_cast<unsigned long long>(std::count(mpBegin, mpBegin + offset, '\n'));
    std::rewind(mpFile);
    char chunk[65536];
    while (offset > 0)
    {
        const size_t got = std::fread(chunk, 1, static_cast<size_t>(std::min<unsigned long long>(offset, sizeof chunk)),
                                      mpFile);
        if (got == 0)
            break;
        line += static_cast<unsigned long long>(std::count(chunk, chunk + got, '\n'));
        offset -= got;
    }
    return line;
}

bool OBJScanner::Refill()
{
    if (!mpFile || mStoppedAtLongLine)
        return false;

    // Keep the unfinished line that follows the window, then read until a line ends.
    char* data = mBuffer.data();
    mWindowOffset += static_cast<unsigned long long>(mpEnd - data);
    const size_t tail = mDataEnd - static_cast<size_t>(mpEnd - data);
    std::memmove(data, mpEnd, tail);
    mDataEnd = tail;
    size_t windowEnd = 0;
    for (;;)
    {
        if (mDataEnd == mBuffer.size())
        {
            // The buffer holds one unfinished line: grow it, up to the longest line read.
            const size_t limit = MODELOBJ_MAX_LINE_BYTES;
            if (mBuffer.size() >= limit)
            {
                mStoppedAtLongLine = true;
                mpBegin = mpCursor = mpEnd = data;
                return false;
            }
            mBuffer.resize(std::min(mBuffer.size() * 2, limit));
            data = mBuffer.data();
        }
        const size_t got = std::fread(data + mDataEnd, 1, mBuffer.size() - mDataEnd, mpFile);
        if (got == 0)
        {
            windowEnd = mDataEnd;
            break;
        }
        const size_t readFrom = mDataEnd;
        mDataEnd += got;
        size_t lastBreak = mDataEnd;
        while (lastBreak > readFrom && data[lastBreak - 1] != '\n')
            --lastBreak;
        if (lastBreak > readFrom)
        {
            windowEnd = lastBreak;
            break;
        }
    }
    mpBegin = mpCursor = data;
    mpEnd = data + windowEnd;
    return mpCursor < mpEnd;
}

std::string_view OBJScanner::ReadLine()
{
    if (mpCursor == mpEnd)
        Refill();
    const char* start = mpCursor;
    const void* lineBreak = std::memchr(start, '\n', static_cast<size_t>(mpEnd - start));
    const char* stop = lineBreak ? static_cast<const char*>(lineBreak) : mpEnd;
    mpCursor = lineBreak ? stop + 1 : mpEnd;
    return UpToNul(start, stop);
}

void OBJScanner::DiscardLine()
{
    if (mpCursor == mpEnd)
        Refill();
    const void* lineBreak = std::memchr(mpCursor, '\n', static_cast<size_t>(mpEnd - mpCursor));
    mpCursor = lineBreak ? static_cast<const char*>(lineBreak) + 1 : mpEnd;
}

std::string_view OBJScanner::ReadLineFirstWord()
{
    const std::string_view line = ReadLine();
    size_t first = 0;
    while (first < line.size() && IsSpaceChar(line[first]))
        ++first;
    size_t last = first;
    while (last < line.size() && !IsSpaceChar(line[last]))
        ++last;
    return line.substr(first, last - first);
}

std::string_view OBJScanner::ReadLineLastWord()
{
    const std::string_view line = ReadLine();
    size_t last = line.size();
    while (last > 0 && IsSpaceChar(line[last - 1]))
        --last;
    size_t first = last;
    while (first > 0 && !IsSpaceChar(line[first - 1]))
        --first;
    return line.substr(first, last - first);
}

bool OBJScanner::ScanFloatInGeneral(float& value)
{
    SkipSpace();
    const char* const start = mpCursor;
    const char* p = start;
    if (p < mpEnd && (*p == '+' || *p == '-'))
        ++p;
    if (p == mpEnd)
        return false;
    const bool hexadecimal = mpEnd - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x';
    if (!(IsDecimalDigit(*p) || *p == '.') || hexadecimal)
        return ScanSpecialFloat(start, p, value);

    if (ScanShortDecimal(start, p, value))
        return true;

    // Other decimals: from_chars reads them exactly as the C conversion does, but it takes no
    // '+' and does not consume a bare exponent marker.
    const char* fromCharsStart = (*start == '+') ? start + 1 : start;
    float converted = 0.0f;
    const auto [numberEnd, error] = std::from_chars(fromCharsStart, mpEnd, converted, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return false;
    const char* ignored = numberEnd;
    mpCursor = ScanExponent(numberEnd, mpEnd, 'e', ignored);
    value = (error == std::errc::result_out_of_range) ? ConvertWithC(start, numberEnd) : converted;
    return true;
}

bool OBJScanner::ScanIntegerInGeneral(long long* value)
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
    mpCursor = ReadDigits(p, mpEnd, magnitude, digits);
    if (value)
    {
        constexpr long long limit = 1LL << 62;
        // Eighteen digits always fit below the limit; more may have wrapped.
        const long long saturated = (digits > 18 || magnitude > static_cast<unsigned long long>(limit))
                                        ? limit
                                        : static_cast<long long>(magnitude);
        *value = negative ? -saturated : saturated;
    }
    return true;
}

// Most numbers in model files are short fixed-point decimals ("-0.523598"). When the digits
// form an integer below 2^24 and at most ten of them follow the point, both that integer and
// the power of ten are exact floats, so one IEEE division rounds exactly as the C conversion
// does. Anything else (an exponent, more digits) is left to the general path.
bool OBJScanner::ScanShortDecimal(const char* start, const char* p, float& value)
{
    static constexpr float powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr unsigned long long exactLimit = 1ULL << 24;

    unsigned long long mantissa = 0;
    int digits = 0;
    p = ReadDigits(p, mpEnd, mantissa, digits);
    int fractionDigits = 0;
    if (p < mpEnd && *p == '.')
        p = ReadDigits(p + 1, mpEnd, mantissa, fractionDigits);
    const bool stopped = p == mpEnd || (*p | 0x20) != 'e';
    // Nineteen digits at most, so the mantissa cannot have wrapped.
    if (digits + fractionDigits == 0 || digits + fractionDigits > 19 || !stopped || fractionDigits > 10 ||
        mantissa > exactLimit)
        return false;

    const float magnitude = static_cast<float>(mantissa) / powersOfTen[fractionDigits];
    value = (*start == '-') ? -magnitude : magnitude;
    mpCursor = p;
    return true;
}

// inf, infinity, nan (without the parenthesised part, as the stream scan reads it) and
// hexadecimal numbers.
bool OBJScanner::ScanSpecialFloat(const char* start, const char* p, float& value)
{
    const bool negative = *start == '-';
    if (StartsWithWord(p, mpEnd, "inf"))
    {
        mpCursor = p + (StartsWithWord(p, mpEnd, "infinity") ? 8 : 3);
        value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return true;
    }
    if (StartsWithWord(p, mpEnd, "nan"))
    {
        mpCursor = p + 3;
        value = std::copysign(std::numeric_limits<float>::quiet_NaN(), negative ? -1.0f : 1.0f);
        return true;
    }
    if (mpEnd - p < 2 || p[0] != '0' || (p[1] | 0x20) != 'x')
        return false;

    const char* integerEnd = HexDigitsEnd(p + 2, mpEnd);
    size_t digits = static_cast<size_t>(integerEnd - (p + 2));
    const char* q = integerEnd;
    if (q < mpEnd && *q == '.')
    {
        q = HexDigitsEnd(q + 1, mpEnd);
        digits += static_cast<size_t>(q - (integerEnd + 1));
    }
    if (digits == 0)
        return false;
    const char* numberEnd = q;
    mpCursor = ScanExponent(q, mpEnd, 'p', numberEnd);
    value = ConvertWithC(start, numberEnd);
    return true;
}
