// CopySubresourceRegion: a box of texels lands at its place between GPU textures, from a GPU
// texture into a staging one and back (blocks too, for compressed formats), a byte range between
// buffers, and boxes the runtime refuses copy nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kSide = 8;

Rgba Pattern(UINT x, UINT y)
{
    return {uint8_t(x * 30), uint8_t(y * 30), uint8_t(x + y), 255};
}

class CopyRegion : public DeviceTest {
protected:
    ID3D11Texture2D* MakeTexture(D3D11_USAGE usage, bool filled)
    {
        std::vector<Rgba> texels(kSide * kSide, Rgba {0, 0, 0, 0});
        for (UINT y = 0; y < kSide && filled; ++y)
            for (UINT x = 0; x < kSide; ++x)
                texels[y * kSide + x] = Pattern(x, y);
        const bool staging = usage == D3D11_USAGE_STAGING;
        const D3D11_TEXTURE2D_DESC desc {kSide,
                                         kSide,
                                         1,
                                         1,
                                         DXGI_FORMAT_R8G8B8A8_UNORM,
                                         {1, 0},
                                         usage,
                                         staging ? 0u : UINT(D3D11_BIND_SHADER_RESOURCE),
                                         staging ? UINT(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE) : 0u,
                                         0};
        const D3D11_SUBRESOURCE_DATA initial {texels.data(), kSide * 4, 0};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &texture));
        return texture;
    }

    // What the destination holds after the box (2, 1)-(6, 5) of the pattern went to (1, 3).
    static Rgba Expected(UINT x, UINT y)
    {
        if (x >= 1 && x < 5 && y >= 3 && y < 7)
            return Pattern(x + 1, y - 2);
        return {0, 0, 0, 0};
    }

    void ExpectCopied(const std::vector<Rgba>& texels)
    {
        ASSERT_EQ(kSide * kSide, texels.size());
        for (UINT y = 0; y < kSide; ++y)
            for (UINT x = 0; x < kSide; ++x)
                ASSERT_EQ(Expected(x, y), texels[y * kSide + x]) << "texel (" << x << ", " << y << ")";
    }

    std::vector<Rgba> MapStaging(ID3D11Texture2D* staging)
    {
        D3D11_MAPPED_SUBRESOURCE mapped {};
        EXPECT_EQ(S_OK, mContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
        std::vector<Rgba> texels(kSide * kSide);
        for (UINT y = 0; y < kSide && mapped.pData; ++y)
            std::memcpy(&texels[y * kSide], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch, kSide * 4);
        mContext->Unmap(staging, 0);
        return texels;
    }

    const D3D11_BOX mBox {2, 1, 0, 6, 5, 1};
};

TEST_F(CopyRegion, ABoxLandsInPlaceBetweenGpuTextures)
{
    Ref<ID3D11Texture2D> source(MakeTexture(D3D11_USAGE_DEFAULT, true));
    Ref<ID3D11Texture2D> destination(MakeTexture(D3D11_USAGE_DEFAULT, false));
    mContext->CopySubresourceRegion(destination.get(), 0, 1, 3, 0, source.get(), 0, &mBox);
    ExpectCopied(ReadPixels(destination.get()));
}

TEST_F(CopyRegion, ABoxGoesIntoAStagingTextureAndBack)
{
    Ref<ID3D11Texture2D> source(MakeTexture(D3D11_USAGE_DEFAULT, true));
    Ref<ID3D11Texture2D> staging(MakeTexture(D3D11_USAGE_STAGING, false));
    mContext->CopySubresourceRegion(staging.get(), 0, 1, 3, 0, source.get(), 0, &mBox);
    ExpectCopied(MapStaging(staging.get()));

    Ref<ID3D11Texture2D> back(MakeTexture(D3D11_USAGE_DEFAULT, false));
    const D3D11_BOX moved {1, 3, 0, 5, 7, 1};
    mContext->CopySubresourceRegion(back.get(), 0, 1, 3, 0, staging.get(), 0, &moved);
    ExpectCopied(ReadPixels(back.get()));
}

TEST_F(CopyRegion, AByteRangeMovesBetweenBuffers)
{
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i + 1);
    Ref<ID3D11Buffer> source(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, bytes.data(), 64));
    const std::vector<uint8_t> zeros(64, 0);
    Ref<ID3D11Buffer> destination(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, zeros.data(), 64));
    const D3D11_BOX range {8, 0, 0, 24, 1, 1};
    mContext->CopySubresourceRegion(destination.get(), 0, 40, 0, 0, source.get(), 0, &range);
    const D3D11_BUFFER_DESC stagingDesc {64, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
    mContext->CopyResource(staging.get(), destination.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    const auto* copied = static_cast<const uint8_t*>(mapped.pData);
    for (UINT i = 0; i < 64; ++i)
        EXPECT_EQ(i >= 40 && i < 56 ? uint8_t(i - 32 + 1) : 0, copied[i]) << "byte " << i;
    mContext->Unmap(staging.get(), 0);
}

TEST_F(CopyRegion, BoxesTheRuntimeRefusesCopyNothing)
{
    Ref<ID3D11Texture2D> source(MakeTexture(D3D11_USAGE_DEFAULT, true));
    Ref<ID3D11Texture2D> destination(MakeTexture(D3D11_USAGE_DEFAULT, false));
    struct Case {
        const char* name;
        D3D11_BOX box;
        UINT x;
        UINT y;
        UINT subresource;
    };
    const Case cases[] = {
        {"past the source", {4, 0, 0, 9, 2, 1}, 0, 0, 0},
        {"past the destination", {0, 0, 0, 4, 4, 1}, 6, 0, 0},
        {"empty", {3, 3, 0, 3, 5, 1}, 0, 0, 0},
        {"no such subresource", {0, 0, 0, 2, 2, 1}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        DebugOutput output;
        mContext->CopySubresourceRegion(destination.get(), c.subresource, c.x, c.y, 0, source.get(), 0, &c.box);
        EXPECT_NE(std::string::npos, output.Stop().find("CopySubresourceRegion")) << c.name;
    }
    for (const Rgba& texel : ReadPixels(destination.get()))
        ASSERT_EQ((Rgba {0, 0, 0, 0}), texel);
}

// Compressed boxes go to and from staging textures a row of blocks at a time: BC1 blocks 1
// (x 4-8, y 0-4) of an 8 x 8 texture go to block 2 (x 0-4, y 4-8) of a staging one and back.
TEST_F(CopyRegion, ABoxOfBlocksGoesIntoAStagingTextureAndBack)
{
    std::vector<uint8_t> blocks(4 * 8);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i * 7 + 1);
    const std::vector<uint8_t> zeros(blocks.size(), 0);
    auto make = [&](D3D11_USAGE usage, const std::vector<uint8_t>& bytes) {
        const bool staging = usage == D3D11_USAGE_STAGING;
        const D3D11_TEXTURE2D_DESC desc {
            8, 8, 1, 1, DXGI_FORMAT_BC1_UNORM, {1, 0}, usage, 0, staging ? UINT(D3D11_CPU_ACCESS_READ) : 0u, 0};
        const D3D11_SUBRESOURCE_DATA initial {bytes.data(), 16, 0};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &texture));
        return texture;
    };
    auto map = [&](ID3D11Texture2D* staging) {
        D3D11_MAPPED_SUBRESOURCE mapped {};
        EXPECT_EQ(S_OK, mContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
        EXPECT_EQ(16u, mapped.RowPitch);
        std::vector<uint8_t> bytes(blocks.size());
        if (mapped.pData)
            std::memcpy(bytes.data(), mapped.pData, bytes.size());
        mContext->Unmap(staging, 0);
        return bytes;
    };
    Ref<ID3D11Texture2D> source(make(D3D11_USAGE_DEFAULT, blocks));
    Ref<ID3D11Texture2D> staging(make(D3D11_USAGE_STAGING, zeros));
    const D3D11_BOX box {4, 0, 0, 8, 4, 1};
    mContext->CopySubresourceRegion(staging.get(), 0, 0, 4, 0, source.get(), 0, &box);
    std::vector<uint8_t> expected(zeros);
    std::memcpy(&expected[16], &blocks[8], 8);
    EXPECT_EQ(expected, map(staging.get()));

    Ref<ID3D11Texture2D> back(make(D3D11_USAGE_DEFAULT, zeros));
    const D3D11_BOX moved {0, 4, 0, 4, 8, 1};
    mContext->CopySubresourceRegion(back.get(), 0, 4, 0, 0, staging.get(), 0, &moved);
    Ref<ID3D11Texture2D> readBack(make(D3D11_USAGE_STAGING, zeros));
    mContext->CopyResource(readBack.get(), back.get());
    std::vector<uint8_t> returned(zeros);
    std::memcpy(&returned[8], &blocks[8], 8);
    EXPECT_EQ(returned, map(readBack.get()));
}

} // namespace
} // namespace d3d11_test
