// The byte form of the messages between a program and its compile server: little-endian
// 32-bit numbers and length-prefixed strings. Reading never goes past the bytes it has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

class WireWriter {
public:
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            mBytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void Bytes(const void* data, size_t size)
    {
        U32(static_cast<uint32_t>(size));
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
    }
    void String(const std::string& value) { Bytes(value.data(), value.size()); }
    std::vector<uint8_t>& Message() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

class WireReader {
public:
    explicit WireReader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    bool U32(uint32_t& value)
    {
        if (mBytes.size() - mAt < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(mBytes[mAt + i]) << (8 * i);
        mAt += 4;
        return true;
    }
    bool String(std::string& value)
    {
        uint32_t size = 0;
        if (!U32(size) || mBytes.size() - mAt < size)
            return false;
        value.assign(reinterpret_cast<const char*>(mBytes.data()) + mAt, size);
        mAt += size;
        return true;
    }
    bool Bytes(std::vector<uint8_t>& value)
    {
        uint32_t size = 0;
        if (!U32(size) || mBytes.size() - mAt < size)
            return false;
        value.assign(mBytes.begin() + static_cast<long>(mAt), mBytes.begin() + static_cast<long>(mAt + size));
        mAt += size;
        return true;
    }

private:
    const std::vector<uint8_t>& mBytes;
    size_t mAt = 0;
};

} // namespace hlsl
