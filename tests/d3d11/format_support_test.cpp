// CheckFormatSupport and CheckMultisampleQualityLevels answer from the format table: what they
// promise for a format, texture creation keeps, and what this device lacks they do not claim.
#include <gtest/gtest.h>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

class FormatSupport : public DeviceTest {};

TEST_F(FormatSupport, EachFormatGetsTheSupportItsKindHas)
{
    struct Case {
        DXGI_FORMAT format;
        UINT has;
        UINT lacks;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM,
         D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_BLENDABLE |
             D3D11_FORMAT_SUPPORT_DISPLAY | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE |
             D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW | D3D11_FORMAT_SUPPORT_TEXTURE1D |
             D3D11_FORMAT_SUPPORT_TEXTURE3D | D3D11_FORMAT_SUPPORT_TEXTURECUBE | D3D11_FORMAT_SUPPORT_BUFFER,
         D3D11_FORMAT_SUPPORT_DEPTH_STENCIL},
        // Direct3D has no buffers of sRGB or shared-exponent elements.
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_DISPLAY,
         D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW | D3D11_FORMAT_SUPPORT_BUFFER},
        {DXGI_FORMAT_R9G9B9E5_SHAREDEXP, D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE,
         D3D11_FORMAT_SUPPORT_BUFFER | D3D11_FORMAT_SUPPORT_RENDER_TARGET},
        // Buffers of these, whose elements GL buffer textures do not hold, read decoded.
        {DXGI_FORMAT_R8G8B8A8_SNORM,
         D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_BUFFER, 0},
        {DXGI_FORMAT_B8G8R8A8_UNORM,
         D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_BUFFER, 0},
        {DXGI_FORMAT_R10G10B10A2_UNORM,
         D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_BUFFER, 0},
        // Compared (SampleCmp) whether the texture is a depth-stencil or not.
        {DXGI_FORMAT_R32_FLOAT,
         D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON | D3D11_FORMAT_SUPPORT_SHADER_GATHER_COMPARISON, 0},
        {DXGI_FORMAT_R16_UNORM, D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON, D3D11_FORMAT_SUPPORT_DEPTH_STENCIL},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_FORMAT_SUPPORT_SHADER_SAMPLE, D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON},
        {DXGI_FORMAT_R32G32B32_FLOAT, D3D11_FORMAT_SUPPORT_BUFFER | D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER, 0},
        {DXGI_FORMAT_D24_UNORM_S8_UINT,
         D3D11_FORMAT_SUPPORT_DEPTH_STENCIL | D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_TEXTURE1D |
             D3D11_FORMAT_SUPPORT_TEXTURECUBE,
         D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_TEXTURE3D},
        {DXGI_FORMAT_R32_UINT, D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER | D3D11_FORMAT_SUPPORT_SHADER_LOAD,
         D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_BLENDABLE},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, D3D11_FORMAT_SUPPORT_BLENDABLE | D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER,
         D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER},
        {DXGI_FORMAT_BC7_UNORM,
         D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_MIP | D3D11_FORMAT_SUPPORT_TEXTURECUBE |
             D3D11_FORMAT_SUPPORT_TEXTURE3D,
         D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_BUFFER | D3D11_FORMAT_SUPPORT_TEXTURE1D},
    };
    constexpr UINT kLacking = D3D11_FORMAT_SUPPORT_SO_BUFFER;
    for (const Case& c : cases) {
        UINT support = 0;
        ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(c.format, &support)) << c.format;
        EXPECT_EQ(c.has, support & c.has) << "format " << c.format;
        EXPECT_EQ(0u, support & (c.lacks | kLacking)) << "format " << c.format;
    }
    UINT support = 1;
    EXPECT_EQ(E_FAIL, mDevice->CheckFormatSupport(DXGI_FORMAT_UNKNOWN, &support));
    EXPECT_EQ(0u, support);
}

// Every format said to make 2D textures makes one, bound as what it is said to support.
TEST_F(FormatSupport, WhatItPromisesTextureCreationKeeps)
{
    for (int value = 1; value <= DXGI_FORMAT_BC7_UNORM_SRGB; ++value) {
        const auto format = static_cast<DXGI_FORMAT>(value);
        UINT support = 0;
        if (mDevice->CheckFormatSupport(format, &support) != S_OK || !(support & D3D11_FORMAT_SUPPORT_TEXTURE2D))
            continue;
        UINT bind = 0;
        if (support & D3D11_FORMAT_SUPPORT_DEPTH_STENCIL)
            bind = D3D11_BIND_DEPTH_STENCIL;
        else if (support & D3D11_FORMAT_SUPPORT_RENDER_TARGET)
            bind = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
        else
            bind = D3D11_BIND_SHADER_RESOURCE;
        const D3D11_TEXTURE2D_DESC desc {4, 4, 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
        EXPECT_EQ(S_FALSE, mDevice->CreateTexture2D(&desc, nullptr, nullptr)) << "format " << value;
    }
}

// A format said to make buffers is one a typed buffer view takes, and the other way round.
TEST_F(FormatSupport, BufferSupportIsWhatTypedBufferViewsTake)
{
    const D3D11_BUFFER_DESC bufferDesc {64, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&bufferDesc, nullptr, &buffer));
    for (int value = 1; value <= DXGI_FORMAT_BC7_UNORM_SRGB; ++value) {
        const auto format = static_cast<DXGI_FORMAT>(value);
        UINT support = 0;
        if (mDevice->CheckFormatSupport(format, &support) != S_OK)
            continue;
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
        viewDesc.Format = format;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        viewDesc.Buffer = {0, 1};
        DebugOutput quiet;
        const HRESULT created = mDevice->CreateShaderResourceView(buffer.get(), &viewDesc, nullptr);
        EXPECT_EQ((support & D3D11_FORMAT_SUPPORT_BUFFER) != 0, created == S_FALSE) << "format " << value;
    }
}

// The counts themselves are in multisample_test.cpp; here what an invalid question gets.
TEST_F(FormatSupport, QualityLevelsOfInvalidQuestionsFail)
{
    UINT levels = 9;
    EXPECT_EQ(S_OK, mDevice->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 1, &levels));
    EXPECT_EQ(1u, levels);
    DebugOutput output;
    EXPECT_EQ(E_FAIL, mDevice->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &levels));
    EXPECT_EQ(E_INVALIDARG, mDevice->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 1, nullptr));
    output.Stop();
}

} // namespace
} // namespace d3d11_test
