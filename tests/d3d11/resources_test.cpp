// Clears, uploads, copies and mapping, checked by reading the resources back through staging
// copies, as tools do on Windows.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

class Resources : public DeviceTest {};

TEST_F(Resources, ClearRenderTargetFillsEveryPixel)
{
    UseRenderTarget(8, 4);
    const float blue[4] = {0, 0, 1, 0};
    mContext->ClearRenderTargetView(mTargetView.get(), blue);
    for (const Rgba& pixel : ReadTarget())
        ASSERT_EQ((Rgba {0, 0, 255, 0}), pixel);
}

TEST_F(Resources, ClearIgnoresScissorAndWriteMask)
{
    UseRenderTarget(4, 4);
    D3D11_RASTERIZER_DESC raster {D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, TRUE, TRUE, FALSE, FALSE};
    Ref<ID3D11RasterizerState> scissored;
    ASSERT_EQ(S_OK, mDevice->CreateRasterizerState(&raster, &scissored));
    mContext->RSSetState(scissored.get());
    const D3D11_RECT corner {0, 0, 1, 1};
    mContext->RSSetScissorRects(1, &corner);
    const float red[4] = {1, 0, 0, 1};
    mContext->ClearRenderTargetView(mTargetView.get(), red);
    for (const Rgba& pixel : ReadTarget())
        ASSERT_EQ((Rgba {255, 0, 0, 255}), pixel);
}

TEST_F(Resources, ClearDepthSetsTheDepthBuffer)
{
    UseRenderTarget(4, 4);
    UseDepthBuffer();
    mContext->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 0.25f, 0);
    for (float depth : ReadDepth())
        ASSERT_FLOAT_EQ(0.25f, depth);
    mContext->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    for (float depth : ReadDepth())
        ASSERT_FLOAT_EQ(1.0f, depth);
}

TEST_F(Resources, DepthStencilReadsBackDepthInTheLowBitsAndStencilInTheHighByte)
{
    D3D11_TEXTURE2D_DESC desc {
        2, 2, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0, 0};
    Ref<ID3D11Texture2D> depth;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &depth));
    Ref<ID3D11DepthStencilView> view;
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(depth.get(), nullptr, &view));
    mContext->ClearDepthStencilView(view.get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0x5A);
    const std::vector<uint8_t> bytes = ReadBytes(depth.get(), 0, 4);
    ASSERT_EQ(16u, bytes.size());
    uint32_t texel = 0;
    std::memcpy(&texel, bytes.data(), 4);
    EXPECT_EQ(0x5AFFFFFFu, texel);

    // And back: a staging texture in Direct3D's order copied into a depth buffer and out again.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    const uint32_t texels[4] = {0x01800000u, 0x01800000u, 0x01800000u, 0x01800000u};
    const D3D11_SUBRESOURCE_DATA initial {texels, 8, 0};
    Ref<ID3D11Texture2D> staging;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &staging));
    mContext->CopyResource(depth.get(), staging.get());
    const std::vector<uint8_t> again = ReadBytes(depth.get(), 0, 4);
    std::memcpy(&texel, again.data(), 4);
    EXPECT_EQ(0x01800000u, texel);
}

TEST_F(Resources, InitialDataAndUpdateSubresourceArriveRowByRow)
{
    // Rows padded to 32 bytes, as pitches often are.
    std::array<uint8_t, 32 * 3> rows {};
    for (UINT y = 0; y < 3; ++y)
        for (UINT x = 0; x < 4; ++x)
            std::memcpy(&rows[y * 32 + x * 4], std::array<uint8_t, 4> {uint8_t(x), uint8_t(y), 7, 255}.data(), 4);
    D3D11_TEXTURE2D_DESC desc {
        4, 3, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial {rows.data(), 32, 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &texture));
    std::vector<Rgba> pixels = ReadPixels(texture.get());
    EXPECT_EQ((Rgba {0, 0, 7, 255}), pixels[0]);
    EXPECT_EQ((Rgba {3, 2, 7, 255}), pixels[2 * 4 + 3]);

    const Rgba patch[2] = {{9, 9, 9, 9}, {8, 8, 8, 8}};
    const D3D11_BOX box {1, 1, 0, 3, 2, 1};
    mContext->UpdateSubresource(texture.get(), 0, &box, patch, sizeof(patch), 0);
    pixels = ReadPixels(texture.get());
    EXPECT_EQ((Rgba {9, 9, 9, 9}), pixels[1 * 4 + 1]);
    EXPECT_EQ((Rgba {8, 8, 8, 8}), pixels[1 * 4 + 2]);
    EXPECT_EQ((Rgba {3, 1, 7, 255}), pixels[1 * 4 + 3]);
}

TEST_F(Resources, EveryMipLevelOfAFullChainCanBeFilledAndRead)
{
    D3D11_TEXTURE2D_DESC desc {
        8, 4, 0, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    std::vector<std::vector<Rgba>> levels;
    std::vector<D3D11_SUBRESOURCE_DATA> initial;
    for (UINT level = 0; level < 4; ++level) {
        const UINT width = std::max(1u, 8u >> level);
        levels.emplace_back(width * std::max(1u, 4u >> level), Rgba {uint8_t(level * 50), 0, 0, 255});
    }
    for (UINT level = 0; level < 4; ++level)
        initial.push_back({levels[level].data(), std::max(1u, 8u >> level) * UINT(sizeof(Rgba)), 0});
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, initial.data(), &texture));
    texture->GetDesc(&desc);
    EXPECT_EQ(4u, desc.MipLevels); // 8x4, 4x2, 2x1, 1x1
    for (UINT level = 0; level < 4; ++level)
        EXPECT_EQ((Rgba {uint8_t(level * 50), 0, 0, 255}), ReadPixels(texture.get(), level).front()) << level;
}

TEST_F(Resources, GenerateMipsFillsTheLowerLevelsFromTheTopOne)
{
    D3D11_TEXTURE2D_DESC desc {4,
                               4,
                               0,
                               1,
                               DXGI_FORMAT_R8G8B8A8_UNORM,
                               {1, 0},
                               D3D11_USAGE_DEFAULT,
                               D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                               0,
                               D3D11_RESOURCE_MISC_GENERATE_MIPS};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
    const std::vector<Rgba> top(16, Rgba {200, 100, 50, 255});
    mContext->UpdateSubresource(texture.get(), 0, nullptr, top.data(), 16, 0);
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view));
    mContext->GenerateMips(view.get());
    EXPECT_EQ((Rgba {200, 100, 50, 255}), ReadPixels(texture.get(), 2).front());
}

// Each generation reads the top level as cleared just before it, however many clears of other
// targets (a multisampled one among them) are still queued in the driver.
TEST_F(Resources, GenerateMipsFollowsTheClearsQueuedBeforeIt)
{
    const auto makeTarget = [&](UINT mipLevels, UINT samples, UINT miscFlags) {
        const D3D11_TEXTURE2D_DESC desc {4,
                                         4,
                                         mipLevels,
                                         1,
                                         DXGI_FORMAT_R8G8B8A8_UNORM,
                                         {samples, 0},
                                         D3D11_USAGE_DEFAULT,
                                         D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                         0,
                                         miscFlags};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    };
    Ref<ID3D11Texture2D> mips;
    Ref<ID3D11Texture2D> other;
    Ref<ID3D11Texture2D> multisampled;
    mips.Attach(makeTarget(2, 1, D3D11_RESOURCE_MISC_GENERATE_MIPS));
    other.Attach(makeTarget(1, 1, 0));
    multisampled.Attach(makeTarget(1, 4, 0));
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mips.get(), nullptr, &view));
    Ref<ID3D11RenderTargetView> levels[2];
    for (UINT level = 0; level < 2; ++level) {
        D3D11_RENDER_TARGET_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
        desc.Texture2D.MipSlice = level;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mips.get(), &desc, &levels[level]));
    }
    Ref<ID3D11RenderTargetView> otherView;
    Ref<ID3D11RenderTargetView> multisampledView;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(other.get(), nullptr, &otherView));
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(multisampled.get(), nullptr, &multisampledView));
    const FLOAT black[4] = {0, 0, 0, 1};
    for (UINT round = 0; round < 200; ++round) {
        // A new colour each round, so that a level left from an earlier round shows.
        const auto red = static_cast<uint8_t>(1 + round % 255);
        const FLOAT colour[4] = {red / 255.0f, 0, 0, 1};
        mContext->ClearRenderTargetView(levels[0].get(), colour);
        mContext->ClearRenderTargetView(levels[1].get(), black);
        mContext->ClearRenderTargetView(otherView.get(), colour);
        mContext->ClearRenderTargetView(multisampledView.get(), colour);
        mContext->GenerateMips(view.get());
        ASSERT_EQ((Rgba {red, 0, 0, 255}), ReadPixels(mips.get(), 1).front()) << "round " << round;
    }
}

TEST_F(Resources, BgraTexturesReadBackInBgraOrder)
{
    const uint8_t bgra[4] = {10, 20, 30, 40};
    D3D11_TEXTURE2D_DESC desc {
        1, 1, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial {bgra, 4, 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &texture));
    EXPECT_EQ((Rgba {10, 20, 30, 40}), ReadPixels(texture.get()).front());
}

TEST_F(Resources, BlockCompressedTexturesKeepTheirBlocks)
{
    // One BC1 block: colour0 pure red, colour1 black, every texel index 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    D3D11_TEXTURE2D_DESC desc {
        4, 4, 1, 1, DXGI_FORMAT_BC1_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial {block, 8, 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &texture));
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    Ref<ID3D11Texture2D> staging;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &staging));
    mContext->CopyResource(staging.get(), texture.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    EXPECT_EQ(8u, mapped.RowPitch); // one row of blocks
    EXPECT_EQ(0, std::memcmp(block, mapped.pData, 8));
    mContext->Unmap(staging.get(), 0);
}

TEST_F(Resources, WriteDiscardReplacesAConstantBufferWhole)
{
    Ref<ID3D11Buffer> constants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, nullptr, 16, D3D11_USAGE_DYNAMIC));
    for (uint8_t round = 1; round <= 3; ++round) {
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mContext->Map(constants.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        ASSERT_NE(nullptr, mapped.pData);
        std::memset(mapped.pData, round, 16);
        mContext->Unmap(constants.get(), 0);
    }
    const D3D11_BUFFER_DESC stagingDesc {16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
    mContext->CopyResource(staging.get(), constants.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    EXPECT_EQ(3, static_cast<const uint8_t*>(mapped.pData)[15]);
    mContext->Unmap(staging.get(), 0);
}

TEST_F(Resources, NoOverwriteKeepsWhatWasWrittenBefore)
{
    const uint8_t initial[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Ref<ID3D11Buffer> vertices(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, initial, 8, D3D11_USAGE_DYNAMIC));
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(vertices.get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped));
    static_cast<uint8_t*>(mapped.pData)[7] = 80;
    mContext->Unmap(vertices.get(), 0);
    const D3D11_BUFFER_DESC stagingDesc {8, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
    mContext->CopyResource(staging.get(), vertices.get());
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(80, bytes[7]);
    mContext->Unmap(staging.get(), 0);
}

TEST_F(Resources, CopyResourceCopiesTextureToTexture)
{
    UseRenderTarget(4, 4);
    const float green[4] = {0, 1, 0, 1};
    mContext->ClearRenderTargetView(mTargetView.get(), green);
    D3D11_TEXTURE2D_DESC desc {};
    mTarget->GetDesc(&desc);
    Ref<ID3D11Texture2D> copy;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &copy));
    mContext->CopyResource(copy.get(), mTarget.get());
    EXPECT_EQ((Rgba {0, 255, 0, 255}), ReadPixels(copy.get())[5]);
}

} // namespace
} // namespace d3d11_test
