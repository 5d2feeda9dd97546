// Block-compressed volumes checked against the driver's own decoding: the same blocks as a 2D
// texture array, each depth slice a layer, and every texel of a level of either loaded by a
// compute shader, so that the two can be compared texel for texel.
#pragma once

#include <d3d11.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {

using Float4 = std::array<float, 4>;

inline UINT BlockBytes(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_BC1_TYPELESS:
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
    case DXGI_FORMAT_BC4_TYPELESS:
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM: return 8;
    default: return 16;
    }
}

// Direct3D's packing of one level's blocks: rows of blocks, then depth slices.
struct BlockLevel {
    UINT width, height, depth;
    UINT rowPitch, depthPitch;
    std::vector<uint8_t> bytes;
};

inline BlockLevel EmptyBlockLevel(DXGI_FORMAT format, UINT width, UINT height, UINT depth, UINT level)
{
    BlockLevel result {
        std::max(1u, width >> level), std::max(1u, height >> level), std::max(1u, depth >> level), 0, 0, {}};
    result.rowPitch = (result.width + 3) / 4 * BlockBytes(format);
    result.depthPitch = (result.height + 3) / 4 * result.rowPitch;
    result.bytes.resize(size_t {result.depthPitch} * result.depth);
    return result;
}

// Every level of a width x height x depth volume, filled with bytes of a small generator that
// seed starts: most are valid blocks of every format, the rest decode as the format says.
inline std::vector<BlockLevel> SomeBlocks(DXGI_FORMAT format, UINT width, UINT height, UINT depth, UINT levels,
                                          uint32_t seed)
{
    std::vector<BlockLevel> result;
    uint32_t state = seed * 2654435761u + 1;
    for (UINT level = 0; level < levels; ++level) {
        result.push_back(EmptyBlockLevel(format, width, height, depth, level));
        for (uint8_t& byte : result.back().bytes) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
    }
    return result;
}

inline std::vector<D3D11_SUBRESOURCE_DATA> InitialData(const std::vector<BlockLevel>& levels)
{
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    for (const BlockLevel& level : levels)
        data.push_back({level.bytes.data(), level.rowPitch, level.depthPitch});
    return data;
}

// The volume's blocks as a 2D array in format: level 0's depth slices are the layers, and each
// later level holds its own (fewer) depth slices in its first layers.
inline ID3D11ShaderResourceView* BlocksAsArray(ID3D11Device* device, DXGI_FORMAT format,
                                               const std::vector<BlockLevel>& levels)
{
    const UINT layers = levels[0].depth;
    const auto levelCount = static_cast<UINT>(levels.size());
    std::vector<std::vector<uint8_t>> layerBytes;
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    layerBytes.reserve(size_t {layers} * levelCount);
    for (UINT layer = 0; layer < layers; ++layer) {
        for (const BlockLevel& level : levels) {
            std::vector<uint8_t> bytes(level.depthPitch, 0);
            if (layer < level.depth)
                std::memcpy(bytes.data(), level.bytes.data() + size_t {layer} * level.depthPitch, bytes.size());
            layerBytes.push_back(std::move(bytes));
            data.push_back({layerBytes.back().data(), level.rowPitch, 0});
        }
    }
    const D3D11_TEXTURE2D_DESC desc {
        levels[0].width,       levels[0].height,           levelCount, layers, format, {1, 0},
        D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0,          0};
    Ref<ID3D11Texture2D> texture;
    EXPECT_EQ(S_OK, device->CreateTexture2D(&desc, data.data(), &texture));
    ID3D11ShaderResourceView* view = nullptr;
    if (texture) {
        EXPECT_EQ(S_OK, device->CreateShaderResourceView(texture.get(), nullptr, &view));
    }
    return view;
}

// Every texel of a level of a Texture3D or Texture2DArray view (x fastest, then y, then z or the
// layer), as a compute shader's Load returns it.
inline std::vector<Float4> LoadTexels(ID3D11Device* device, ID3D11DeviceContext* context,
                                      ID3D11ShaderResourceView* view, bool volume, UINT level, UINT width, UINT height,
                                      UINT depth)
{
    const std::string source =
        std::string(volume ? "Texture3D" : "Texture2DArray") +
        "<float4> source : register(t0);\n"
        "RWStructuredBuffer<float4> texels : register(u0);\n"
        "cbuffer Shape : register(b0) { uint4 shape; }; // width, height, level\n"
        "[numthreads(1, 1, 1)]\n"
        "void CSMain(uint3 id : SV_DispatchThreadID)\n"
        "{\n"
        "    texels[(id.z * shape.y + id.y) * shape.x + id.x] = source.Load(int4(id, shape.z));\n"
        "}\n";
    const std::array<UINT, 4> shape {width, height, level, 0};
    const D3D11_BUFFER_DESC shapeDesc {16, D3D11_USAGE_IMMUTABLE, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA shapeData {shape.data(), 0, 0};
    Ref<ID3D11Buffer> shapeBuffer;
    EXPECT_EQ(S_OK, device->CreateBuffer(&shapeDesc, &shapeData, &shapeBuffer));
    ID3D11Buffer* constants[] = {shapeBuffer.get()};
    context->CSSetConstantBuffers(0, 1, constants);
    const UINT count = width * height * depth;
    const D3D11_BUFFER_DESC bufferDesc {
        count * 16, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16};
    Ref<ID3D11Buffer> buffer;
    EXPECT_EQ(S_OK, device->CreateBuffer(&bufferDesc, nullptr, &buffer));
    D3D11_UNORDERED_ACCESS_VIEW_DESC uavDesc {};
    uavDesc.Format = DXGI_FORMAT_UNKNOWN;
    uavDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    uavDesc.Buffer.NumElements = count;
    Ref<ID3D11UnorderedAccessView> uav;
    EXPECT_EQ(S_OK, device->CreateUnorderedAccessView(buffer.get(), &uavDesc, &uav));
    const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> shader;
    EXPECT_EQ(S_OK, device->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
    ID3D11UnorderedAccessView* uavs[] = {uav.get()};
    context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    context->CSSetShaderResources(0, 1, &view);
    context->CSSetShader(shader.get(), nullptr, 0);
    context->Dispatch(width, height, depth);
    ID3D11UnorderedAccessView* noUav = nullptr;
    ID3D11ShaderResourceView* noView = nullptr;
    context->CSSetUnorderedAccessViews(0, 1, &noUav, nullptr);
    context->CSSetShaderResources(0, 1, &noView);

    const D3D11_BUFFER_DESC stagingDesc {count * 16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    EXPECT_EQ(S_OK, device->CreateBuffer(&stagingDesc, nullptr, &staging));
    context->CopyResource(staging.get(), buffer.get());
    std::vector<Float4> texels(count);
    D3D11_MAPPED_SUBRESOURCE mapped {};
    EXPECT_EQ(S_OK, context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    if (mapped.pData)
        std::memcpy(texels.data(), mapped.pData, size_t {count} * 16);
    context->Unmap(staging.get(), 0);
    return texels;
}

// The volume's view samples, level by level, what the same blocks give as a 2D array of
// arrayFormat; and not every texel is alike, so that blocks decoded to nothing cannot pass.
inline void ExpectTexelsOfBlocks(ID3D11Device* device, ID3D11DeviceContext* context,
                                 ID3D11ShaderResourceView* volumeView, DXGI_FORMAT arrayFormat,
                                 const std::vector<BlockLevel>& levels)
{
    const Ref<ID3D11ShaderResourceView> array(BlocksAsArray(device, arrayFormat, levels));
    ASSERT_TRUE(array);
    for (UINT level = 0; level < levels.size(); ++level) {
        const BlockLevel& shape = levels[level];
        const std::vector<Float4> expected = LoadTexels(device, context, array.get(), false, level, shape.width,
                                                        shape.height, shape.depth);
        const std::vector<Float4> actual = LoadTexels(device, context, volumeView, true, level, shape.width,
                                                      shape.height, shape.depth);
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(0, std::memcmp(expected[i].data(), actual[i].data(), sizeof(Float4)))
                << "level " << level << " texel " << i % shape.width << ", " << i / shape.width % shape.height << ", "
                << i / (shape.width * shape.height) << ": (" << actual[i][0] << ", " << actual[i][1] << ", "
                << actual[i][2] << ", " << actual[i][3] << ") where the 2D array gives (" << expected[i][0] << ", "
                << expected[i][1] << ", " << expected[i][2] << ", " << expected[i][3] << ")";
        }
        if (level == 0) {
            EXPECT_TRUE(std::any_of(actual.begin(), actual.end(), [&](const Float4& texel) {
                return std::memcmp(texel.data(), actual[0].data(), sizeof(Float4)) != 0;
            })) << "every texel of level 0 is alike";
        }
    }
}

// One level's blocks of a staging volume through Map(READ), whose pitches must be Direct3D's
// for blocks: a row of blocks, and the rows of blocks of one depth slice.
inline std::vector<uint8_t> MapBlocks(ID3D11DeviceContext* context, ID3D11Texture3D* staging, DXGI_FORMAT format,
                                      UINT level)
{
    D3D11_TEXTURE3D_DESC desc {};
    staging->GetDesc(&desc);
    const BlockLevel shape = EmptyBlockLevel(format, desc.Width, desc.Height, desc.Depth, level);
    D3D11_MAPPED_SUBRESOURCE mapped {};
    EXPECT_EQ(S_OK, context->Map(staging, level, D3D11_MAP_READ, 0, &mapped));
    if (!mapped.pData)
        return {};
    EXPECT_EQ(shape.rowPitch, mapped.RowPitch) << "level " << level;
    EXPECT_EQ(shape.depthPitch, mapped.DepthPitch) << "level " << level;
    std::vector<uint8_t> bytes(shape.bytes.size());
    std::memcpy(bytes.data(), mapped.pData, bytes.size());
    context->Unmap(staging, level);
    return bytes;
}

// Every level's blocks of a volume, through a staging copy.
inline std::vector<std::vector<uint8_t>> ReadBlocks(ID3D11Device* device, ID3D11DeviceContext* context,
                                                    ID3D11Texture3D* volume)
{
    D3D11_TEXTURE3D_DESC desc {};
    volume->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    Ref<ID3D11Texture3D> staging;
    EXPECT_EQ(S_OK, device->CreateTexture3D(&desc, nullptr, &staging));
    if (!staging)
        return {};
    context->CopyResource(staging.get(), volume);
    std::vector<std::vector<uint8_t>> levels;
    for (UINT level = 0; level < desc.MipLevels; ++level)
        levels.push_back(MapBlocks(context, staging.get(), desc.Format, level));
    return levels;
}

} // namespace d3d11_test
