#include "jpeg_check.h"

#include <array>

namespace d3dx11 {
namespace {

constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kDefineHuffmanTables = 0xC4;
constexpr uint8_t kDefineQuantizationTables = 0xDB;
constexpr uint8_t kBaselineFrame = 0xC0;
constexpr uint8_t kExtendedFrame = 0xC1;
constexpr uint8_t kProgressiveFrame = 0xC2;
constexpr size_t kMaxSymbols = 256;
constexpr size_t kTableHeaderBytes = 17;  // class and id, then 16 code counts

bool IsRestart(uint8_t code)
{
    return code >= 0xD0 && code <= 0xD7;
}

// The tables defined so far and the frame's components, as stb will use them.
struct Tables {
    unsigned dcHuffman = 0;  // bit n: table n defined
    unsigned acHuffman = 0;
    unsigned quantization = 0;
    bool frame = false;
    bool progressive = false;
    std::array<int, 256> componentQuantization{};  // by component id; -1 when not in the frame
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    // Bytes past the end of the file read as zero, as stb reads them.
    uint8_t At(size_t offset) const { return offset < mSize ? mData[offset] : 0; }
    size_t Size() const { return mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
};

// The tables of one DHT segment, read as stb reads them: table after table while the segment's
// length says bytes remain, even where a table runs past that length.
std::string ReadHuffmanTables(const Reader& in, size_t offset, long remaining, Tables& tables)
{
    while (remaining > 0) {
        const uint8_t classAndId = in.At(offset);
        size_t symbols = 0;
        for (size_t i = 1; i < kTableHeaderBytes; ++i)
            symbols += in.At(offset + i);
        if (symbols > kMaxSymbols)
            return "a JPEG Huffman table holds more than 256 codes";
        if ((classAndId & 15) <= 3)
            ((classAndId >> 4) == 0 ? tables.dcHuffman : tables.acHuffman) |= 1u << (classAndId & 15);
        offset += kTableHeaderBytes + symbols;
        remaining -= static_cast<long>(kTableHeaderBytes + symbols);
    }
    return std::string();
}

void ReadQuantizationTables(const Reader& in, size_t offset, long remaining, Tables& tables)
{
    while (remaining > 0) {
        const uint8_t precisionAndId = in.At(offset);
        if ((precisionAndId & 15) <= 3)
            tables.quantization |= 1u << (precisionAndId & 15);
        const long bytes = (precisionAndId >> 4) ? 129 : 65;
        offset += static_cast<size_t>(bytes);
        remaining -= bytes;
    }
}

// offset: the frame header's length.
void ReadFrame(const Reader& in, size_t offset, uint8_t code, Tables& tables)
{
    tables.frame = true;
    tables.progressive = code == kProgressiveFrame;
    tables.componentQuantization.fill(-1);
    // After the length: precision, height, width, then the components (id, sampling, table).
    const unsigned components = in.At(offset + 7);
    for (unsigned c = 0; c < components; ++c)
        tables.componentQuantization[in.At(offset + 8 + 3 * c)] = in.At(offset + 10 + 3 * c);
}

// offset: the scan header after its length (component count, components, spectral selection).
std::string CheckScan(const Reader& in, size_t offset, const Tables& tables)
{
    if (!tables.frame)
        return std::string();  // stb refuses a scan before the frame header itself
    const unsigned components = in.At(offset);
    const size_t spectral = offset + 1 + 2 * components;
    const bool dcScan = in.At(spectral) == 0;
    const bool firstPass = (in.At(spectral + 2) >> 4) == 0;
    for (unsigned c = 0; c < components; ++c) {
        const int quantization = tables.componentQuantization[in.At(offset + 1 + 2 * c)];
        const uint8_t huffman = in.At(offset + 2 + 2 * c);
        if (quantization >= 0 && (quantization > 3 || !(tables.quantization >> quantization & 1)))
            return "a JPEG frame uses a quantization table the file does not define";
        const bool needsDc = tables.progressive ? dcScan && firstPass : true;
        const bool needsAc = tables.progressive ? !dcScan : true;
        if ((needsDc && ((huffman >> 4) > 3 || !(tables.dcHuffman >> (huffman >> 4) & 1))) ||
            (needsAc && ((huffman & 15) > 3 || !(tables.acHuffman >> (huffman & 15) & 1))))
            return "a JPEG scan uses a Huffman table the file does not define";
    }
    return std::string();
}

// The offset of the first marker after the entropy-coded data that starts at offset.
size_t SkipEntropyCodedData(const Reader& in, size_t offset)
{
    while (offset + 1 < in.Size()) {
        const uint8_t next = in.At(offset + 1);
        if (in.At(offset) == kMarkerStart && next != 0x00 && !IsRestart(next) && next != kMarkerStart)
            return offset;
        ++offset;
    }
    return in.Size();
}

} // namespace

std::string FindJpegTableFault(const uint8_t* data, size_t size)
{
    const Reader in(data, size);
    // Like every marker, the start of the image may follow any number of fill bytes.
    size_t offset = 0;
    while (offset < size && data[offset] == kMarkerStart)
        ++offset;
    if (offset == 0 || offset >= size || data[offset] != kStartOfImage)
        return std::string();
    ++offset;
    Tables tables;
    while (offset + 1 < size) {
        if (data[offset] != kMarkerStart || data[offset + 1] == kMarkerStart) {
            ++offset;
            continue;
        }
        const uint8_t code = data[offset + 1];
        offset += 2;
        if (code == kEndOfImage)
            return std::string();
        if (IsRestart(code) || code == 0x01 || code == kStartOfImage)
            continue;
        if (offset + 2 > size)
            return std::string();
        const size_t length = static_cast<size_t>(data[offset]) << 8 | data[offset + 1];
        const long payload = static_cast<long>(length) - 2;
        std::string fault;
        if (code == kDefineHuffmanTables)
            fault = ReadHuffmanTables(in, offset + 2, payload, tables);
        else if (code == kDefineQuantizationTables)
            ReadQuantizationTables(in, offset + 2, payload, tables);
        else if (code == kBaselineFrame || code == kExtendedFrame || code == kProgressiveFrame)
            ReadFrame(in, offset, code, tables);
        else if (code == kStartOfScan)
            fault = CheckScan(in, offset + 2, tables);
        if (!fault.empty())
            return fault;
        if (length < 2)
            return std::string();
        offset += length;
        if (code == kStartOfScan)
            offset = SkipEntropyCodedData(in, offset);
    }
    return std::string();
}

} // namespace d3dx11
