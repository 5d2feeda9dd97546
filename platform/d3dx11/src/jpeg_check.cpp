#include "jpeg_check.h"

namespace d3dx11 {
namespace {

constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kDefineHuffmanTables = 0xC4;
constexpr size_t kMaxSymbols = 256;
constexpr size_t kTableHeaderBytes = 17;  // class and id, then 16 code counts

bool IsRestart(uint8_t code)
{
    return code >= 0xD0 && code <= 0xD7;
}

// The tables of one DHT segment, read as stb reads them: table after table while the segment's
// length says bytes remain, even where a table runs past that length; bytes past the end of the
// file read as zero.
bool SegmentHasOversizedTable(const uint8_t* data, size_t size, size_t offset, long remaining)
{
    auto byteAt = [&](size_t at) { return at < size ? data[at] : uint8_t{0}; };
    while (remaining > 0) {
        size_t symbols = 0;
        for (size_t i = 1; i < kTableHeaderBytes; ++i)
            symbols += byteAt(offset + i);
        if (symbols > kMaxSymbols)
            return true;
        offset += kTableHeaderBytes + symbols;
        remaining -= static_cast<long>(kTableHeaderBytes + symbols);
    }
    return false;
}

// The offset of the first marker after the entropy-coded data that starts at offset.
size_t SkipEntropyCodedData(const uint8_t* data, size_t size, size_t offset)
{
    while (offset + 1 < size) {
        if (data[offset] == kMarkerStart && data[offset + 1] != 0x00 && !IsRestart(data[offset + 1]) &&
            data[offset + 1] != kMarkerStart)
            return offset;
        ++offset;
    }
    return size;
}

} // namespace

bool HasOversizedHuffmanTable(const uint8_t* data, size_t size)
{
    // Like every marker, the start of the image may follow any number of fill bytes.
    size_t offset = 0;
    while (offset < size && data[offset] == kMarkerStart)
        ++offset;
    if (offset == 0 || offset >= size || data[offset] != kStartOfImage)
        return false;
    ++offset;
    while (offset + 1 < size) {
        if (data[offset] != kMarkerStart) {
            ++offset;
            continue;
        }
        const uint8_t code = data[offset + 1];
        if (code == kMarkerStart) {
            ++offset;
            continue;
        }
        offset += 2;
        if (code == kEndOfImage)
            return false;
        if (IsRestart(code) || code == 0x01 || code == kStartOfImage)
            continue;
        if (offset + 2 > size)
            return false;
        const size_t length = static_cast<size_t>(data[offset]) << 8 | data[offset + 1];
        if (code == kDefineHuffmanTables &&
            SegmentHasOversizedTable(data, size, offset + 2, static_cast<long>(length) - 2))
            return true;
        if (length < 2)
            return false;
        offset += length;
        if (code == kStartOfScan)
            offset = SkipEntropyCodedData(data, size, offset);
    }
    return false;
}

} // namespace d3dx11
