// Descriptions the runtime refuses, the result codes it answers them with, and the call and field
// each refusal's message names.
#include <gtest/gtest.h>

#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

class Validation : public DeviceTest {};

struct BufferCase {
    const char* name;
    D3D11_BUFFER_DESC desc;
    bool withData;
    HRESULT expected;
    const char* named; // what the refusal's message names, after the call's name
};

// The message names the call, then the field (and value) at fault.
void ExpectNamed(const std::string& message, const char* call, const char* named, const char* name)
{
    EXPECT_EQ(0u, message.rfind(std::string(call) + ": ", 0)) << name << ": " << message;
    EXPECT_NE(std::string::npos, message.find(named)) << name << ": " << message;
}

TEST_F(Validation, CreateBufferAnswersAsTheRuntime)
{
    const std::vector<BufferCase> cases = {
        {"zero size", {0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, false, E_INVALIDARG, "ByteWidth 0"},
        {"constant buffer of 100 bytes",
         {100, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0},
         false,
         E_INVALIDARG,
         "ByteWidth 100"},
        {"constant buffer of 65,552 bytes",
         {65552, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0},
         false,
         S_OK,
         ""},
        {"constant buffer of 1 MiB",
         {1u << 20, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0},
         false,
         S_OK,
         ""},
        {"constant buffer of 65,536 bytes",
         {65536, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0},
         false,
         S_OK,
         ""},
        {"constant buffer of 144 bytes",
         {144, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0},
         false,
         S_OK,
         ""},
        {"constant and vertex binding",
         {64, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
         false,
         E_INVALIDARG,
         "0x5"},
        {"usage 7",
         {64, static_cast<D3D11_USAGE>(7), D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
         false,
         E_INVALIDARG,
         "Usage 7"},
        {"dynamic without CPU write",
         {64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
         false,
         E_INVALIDARG,
         "CPUAccessFlags"},
        {"default with CPU read",
         {64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_READ, 0, 0},
         false,
         E_INVALIDARG,
         "CPUAccessFlags"},
        {"immutable without data",
         {64, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
         false,
         E_INVALIDARG,
         "pInitialData"},
        {"staging with a binding",
         {64, D3D11_USAGE_STAGING, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_READ, 0, 0},
         false,
         E_INVALIDARG,
         "BindFlags"},
        {"depth-stencil binding",
         {64, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0, 0, 0},
         false,
         E_INVALIDARG,
         "BindFlags"},
        {"3 GiB",
         {3u << 30, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0},
         false,
         E_OUTOFMEMORY,
         "ByteWidth 3221225472"},
    };
    std::vector<uint8_t> data(65536);
    for (const BufferCase& test : cases) {
        const D3D11_SUBRESOURCE_DATA initial {data.data(), 0, 0};
        Ref<ID3D11Buffer> buffer;
        DebugOutput output;
        EXPECT_EQ(test.expected, mDevice->CreateBuffer(&test.desc, test.withData ? &initial : nullptr, &buffer))
            << test.name;
        const std::string message = output.Stop();
        EXPECT_EQ(test.expected == S_OK, message.empty()) << test.name << ": " << message;
        EXPECT_EQ(test.expected == S_OK, bool(buffer)) << test.name;
        if (test.expected != S_OK)
            ExpectNamed(message, "CreateBuffer", test.named, test.name);
    }
}

TEST_F(Validation, TheConstantBufferMessageNamesFieldAndValue)
{
    const D3D11_BUFFER_DESC desc {100, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Ref<ID3D11Buffer> buffer;
    DebugOutput output;
    mDevice->CreateBuffer(&desc, nullptr, &buffer);
    EXPECT_EQ("CreateBuffer: ByteWidth 100 is not a multiple of 16 for a constant buffer\n", output.Stop());
}

struct TextureCase {
    const char* name;
    D3D11_TEXTURE2D_DESC desc;
    HRESULT expected;
    const char* named;
};

constexpr D3D11_TEXTURE2D_DESC Texture(UINT width, UINT height, UINT mips, DXGI_FORMAT format, UINT bind,
                                       D3D11_USAGE usage = D3D11_USAGE_DEFAULT, UINT cpu = 0, UINT samples = 1)
{
    return {width, height, mips, 1, format, {samples, 0}, usage, bind, cpu, 0};
}

TEST_F(Validation, CreateTexture2DAnswersAsTheRuntime)
{
    const UINT srv = D3D11_BIND_SHADER_RESOURCE;
    const std::vector<TextureCase> cases = {
        {"zero width", Texture(0, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, srv), E_INVALIDARG, "Width 0"},
        {"wider than 16384", Texture(16385, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, srv), E_INVALIDARG, "Width 16385"},
        {"more mips than the chain", Texture(8, 8, 5, DXGI_FORMAT_R8G8B8A8_UNORM, srv), E_INVALIDARG, "MipLevels 5"},
        {"unknown format", Texture(4, 4, 1, DXGI_FORMAT_UNKNOWN, srv), E_INVALIDARG, "Format 0"},
        {"format 200", Texture(4, 4, 1, static_cast<DXGI_FORMAT>(200), srv), E_INVALIDARG, "Format 200"},
        {"BC1 of 6 x 6", Texture(6, 6, 1, DXGI_FORMAT_BC1_UNORM, srv), E_INVALIDARG, "6"},
        {"BC3 sRGB of 8 x 8", Texture(8, 8, 1, DXGI_FORMAT_BC3_UNORM_SRGB, srv), S_OK, ""},
        {"depth format as shader resource", Texture(4, 4, 1, DXGI_FORMAT_D32_FLOAT, srv | D3D11_BIND_DEPTH_STENCIL),
         E_INVALIDARG, "BindFlags"},
        {"colour format as depth-stencil", Texture(4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_DEPTH_STENCIL),
         E_INVALIDARG, "BindFlags"},
        {"typeless depth with both views", Texture(4, 4, 1, DXGI_FORMAT_R32_TYPELESS, srv | D3D11_BIND_DEPTH_STENCIL),
         S_OK, ""},
        {"D24S8 depth buffer", Texture(4, 4, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL), S_OK, ""},
        {"BC1 render target", Texture(4, 4, 1, DXGI_FORMAT_BC1_UNORM, D3D11_BIND_RENDER_TARGET), E_INVALIDARG,
         "BindFlags"},
        {"four samples with a mip chain",
         Texture(4, 4, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET, D3D11_USAGE_DEFAULT, 0, 4),
         E_INVALIDARG, "MipLevels 3"},
        {"staging bound as shader resource",
         Texture(4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, srv, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ), E_INVALIDARG,
         "BindFlags"},
        {"staging for reading",
         Texture(4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ), S_OK, ""},
        {"dynamic with mips",
         Texture(4, 4, 3, DXGI_FORMAT_R8G8B8A8_UNORM, srv, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE), E_INVALIDARG,
         "MipLevels 3"},
        {"immutable without data", Texture(4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, srv, D3D11_USAGE_IMMUTABLE),
         E_INVALIDARG, "pInitialData"},
        {"16384 x 16384 of 16-byte texels", Texture(16384, 16384, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, srv),
         E_OUTOFMEMORY, "16384"},
    };
    for (const TextureCase& test : cases) {
        Ref<ID3D11Texture2D> texture;
        DebugOutput output;
        EXPECT_EQ(test.expected, mDevice->CreateTexture2D(&test.desc, nullptr, &texture)) << test.name;
        const std::string message = output.Stop();
        EXPECT_EQ(test.expected == S_OK, message.empty()) << test.name;
        if (test.expected != S_OK)
            ExpectNamed(message, "CreateTexture2D", test.named, test.name);
    }
}

TEST_F(Validation, ViewsOfIncompatibleFormatsOrBindingsAreRefused)
{
    Ref<ID3D11Texture2D> color;
    const D3D11_TEXTURE2D_DESC colorDesc = Texture(4, 4, 2, DXGI_FORMAT_R8G8B8A8_TYPELESS,
                                                   D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&colorDesc, nullptr, &color));
    Ref<ID3D11Texture2D> depth;
    const D3D11_TEXTURE2D_DESC depthDesc = Texture(4, 4, 1, DXGI_FORMAT_R32_TYPELESS,
                                                   D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_DEPTH_STENCIL);
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&depthDesc, nullptr, &depth));

    auto srv = [](DXGI_FORMAT format, UINT first = 0, UINT count = UINT(-1)) {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        desc.Texture2D = {first, count};
        return desc;
    };
    struct Case {
        const char* name;
        ID3D11Resource* resource;
        D3D11_SHADER_RESOURCE_VIEW_DESC desc;
        bool nullDesc;
        HRESULT expected;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"typeless without a description", color.get(), {}, true, E_INVALIDARG, "Format 27"},
        {"UNORM of the typeless family", color.get(), srv(DXGI_FORMAT_R8G8B8A8_UNORM), false, S_OK, ""},
        {"sRGB of the typeless family", color.get(), srv(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB), false, S_OK, ""},
        {"BGRA of an RGBA family", color.get(), srv(DXGI_FORMAT_B8G8R8A8_UNORM), false, E_INVALIDARG, "Format 87"},
        {"float of an 8-bit family", color.get(), srv(DXGI_FORMAT_R32_FLOAT), false, E_INVALIDARG, "Format 41"},
        {"second mip only", color.get(), srv(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1), false, S_OK, ""},
        {"mips beyond the texture", color.get(), srv(DXGI_FORMAT_R8G8B8A8_UNORM, 1, 2), false, E_INVALIDARG,
         "MipLevels 2"},
        {"depth read as R32_FLOAT", depth.get(), srv(DXGI_FORMAT_R32_FLOAT), false, S_OK, ""},
        {"depth read as D32_FLOAT", depth.get(), srv(DXGI_FORMAT_D32_FLOAT), false, E_INVALIDARG, "Format 40"},
    };
    for (const Case& test : cases) {
        Ref<ID3D11ShaderResourceView> view;
        DebugOutput output;
        EXPECT_EQ(test.expected,
                  mDevice->CreateShaderResourceView(test.resource, test.nullDesc ? nullptr : &test.desc, &view))
            << test.name;
        const std::string message = output.Stop();
        if (test.expected != S_OK)
            ExpectNamed(message, "CreateShaderResourceView", test.named, test.name);
    }

    DebugOutput quiet;
    D3D11_DEPTH_STENCIL_VIEW_DESC dsv {};
    dsv.Format = DXGI_FORMAT_R32_FLOAT;
    dsv.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    Ref<ID3D11DepthStencilView> depthView;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateDepthStencilView(depth.get(), &dsv, &depthView));
    dsv.Format = DXGI_FORMAT_D32_FLOAT;
    EXPECT_EQ(S_OK, mDevice->CreateDepthStencilView(depth.get(), &dsv, &depthView));
    Ref<ID3D11RenderTargetView> renderView;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRenderTargetView(depth.get(), nullptr, &renderView));
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRenderTargetView(nullptr, nullptr, &renderView));
    Ref<ID3D11Buffer> buffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 16));
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRenderTargetView(buffer.get(), nullptr, &renderView));
}

TEST_F(Validation, StateDescriptionsWithInvalidEnumsAreRefused)
{
    DebugOutput quiet;
    D3D11_RASTERIZER_DESC raster {D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    Ref<ID3D11RasterizerState> rasterizer;
    EXPECT_EQ(S_OK, mDevice->CreateRasterizerState(&raster, &rasterizer));
    raster.FillMode = static_cast<D3D11_FILL_MODE>(0);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRasterizerState(&raster, &rasterizer));
    raster.FillMode = D3D11_FILL_WIREFRAME;
    raster.CullMode = static_cast<D3D11_CULL_MODE>(4);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRasterizerState(&raster, &rasterizer));

    // The device manager's zeroed stencil fields are fine while stencil is off.
    D3D11_DEPTH_STENCIL_DESC depth {TRUE, D3D11_DEPTH_WRITE_MASK_ALL, D3D11_COMPARISON_LESS_EQUAL, FALSE, 0, 0, {}, {}};
    Ref<ID3D11DepthStencilState> depthState;
    EXPECT_EQ(S_OK, mDevice->CreateDepthStencilState(&depth, &depthState));
    depth.StencilEnable = TRUE;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateDepthStencilState(&depth, &depthState));
    depth.StencilEnable = FALSE;
    depth.DepthFunc = static_cast<D3D11_COMPARISON_FUNC>(9);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateDepthStencilState(&depth, &depthState));

    D3D11_SAMPLER_DESC sampler {D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                D3D11_TEXTURE_ADDRESS_WRAP,
                                D3D11_TEXTURE_ADDRESS_WRAP,
                                D3D11_TEXTURE_ADDRESS_WRAP,
                                0,
                                0,
                                static_cast<D3D11_COMPARISON_FUNC>(0),
                                {},
                                0,
                                0};
    Ref<ID3D11SamplerState> samplerState;
    EXPECT_EQ(S_OK, mDevice->CreateSamplerState(&sampler, &samplerState));
    sampler.Filter = static_cast<D3D11_FILTER>(0x3);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateSamplerState(&sampler, &samplerState));
    sampler.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateSamplerState(&sampler, &samplerState));
    sampler.Filter = D3D11_FILTER_ANISOTROPIC;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sampler.MaxAnisotropy = 17;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateSamplerState(&sampler, &samplerState));
    sampler.MaxAnisotropy = 16;
    sampler.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(6);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateSamplerState(&sampler, &samplerState));

    D3D11_BLEND_DESC blend {};
    blend.RenderTarget[0] = {TRUE,
                             D3D11_BLEND_SRC_ALPHA,
                             D3D11_BLEND_INV_SRC_ALPHA,
                             D3D11_BLEND_OP_ADD,
                             D3D11_BLEND_ONE,
                             D3D11_BLEND_ZERO,
                             D3D11_BLEND_OP_ADD,
                             D3D11_COLOR_WRITE_ENABLE_ALL};
    Ref<ID3D11BlendState> blendState;
    EXPECT_EQ(S_OK, mDevice->CreateBlendState(&blend, &blendState));
    blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_SRC_COLOR;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateBlendState(&blend, &blendState));
    blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    blend.RenderTarget[0].BlendOp = static_cast<D3D11_BLEND_OP>(6);
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateBlendState(&blend, &blendState));
    // Blend factors skip 12 and 13; the values either side of the gap are factors.
    blend.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    for (const int factor : {12, 13}) {
        blend.RenderTarget[0].SrcBlend = static_cast<D3D11_BLEND>(factor);
        EXPECT_EQ(E_INVALIDARG, mDevice->CreateBlendState(&blend, &blendState)) << factor;
    }
    for (const D3D11_BLEND factor : {D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_BLEND_FACTOR}) {
        blend.RenderTarget[0].SrcBlend = factor;
        EXPECT_EQ(S_OK, mDevice->CreateBlendState(&blend, &blendState)) << factor;
    }
}

// A class linkage belongs to the device that made it: each shader kind's creation refuses one of
// another device before looking at the byte code.
TEST_F(Validation, ShadersWithAClassLinkageOfAnotherDeviceAreRefused)
{
    const std::vector<uint8_t> code = Compile("float4 main() : SV_Position { return 0; }", "main", "vs_5_0");
    Ref<ID3D11Device> otherDevice;
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &otherDevice, nullptr, nullptr));
    Ref<ID3D11ClassLinkage> otherLinkage;
    ASSERT_EQ(S_OK, otherDevice->CreateClassLinkage(&otherLinkage));
    ID3D11ClassLinkage* const linkage = otherLinkage.get();
    const struct {
        const char* call;
        HRESULT (*create)(ID3D11Device*, const std::vector<uint8_t>&, ID3D11ClassLinkage*, ID3D11DeviceChild**);
    } cases[] = {
        {"CreateVertexShader",
         [](ID3D11Device* d, const std::vector<uint8_t>& c, ID3D11ClassLinkage* l, ID3D11DeviceChild** out) {
             return d->CreateVertexShader(c.data(), c.size(), l, reinterpret_cast<ID3D11VertexShader**>(out));
         }},
        {"CreatePixelShader",
         [](ID3D11Device* d, const std::vector<uint8_t>& c, ID3D11ClassLinkage* l, ID3D11DeviceChild** out) {
             return d->CreatePixelShader(c.data(), c.size(), l, reinterpret_cast<ID3D11PixelShader**>(out));
         }},
        {"CreateGeometryShader",
         [](ID3D11Device* d, const std::vector<uint8_t>& c, ID3D11ClassLinkage* l, ID3D11DeviceChild** out) {
             return d->CreateGeometryShader(c.data(), c.size(), l, reinterpret_cast<ID3D11GeometryShader**>(out));
         }},
        {"CreateHullShader",
         [](ID3D11Device* d, const std::vector<uint8_t>& c, ID3D11ClassLinkage* l, ID3D11DeviceChild** out) {
             return d->CreateHullShader(c.data(), c.size(), l, reinterpret_cast<ID3D11HullShader**>(out));
         }},
        {"CreateDomainShader",
         [](ID3D11Device* d, const std::vector<uint8_t>& c, ID3D11ClassLinkage* l, ID3D11DeviceChild** out) {
             return d->CreateDomainShader(c.data(), c.size(), l, reinterpret_cast<ID3D11DomainShader**>(out));
         }},
        {"CreateComputeShader",
         [](ID3D11Device* d, const std::vector<uint8_t>& c, ID3D11ClassLinkage* l, ID3D11DeviceChild** out) {
             return d->CreateComputeShader(c.data(), c.size(), l, reinterpret_cast<ID3D11ComputeShader**>(out));
         }},
        {"CreateGeometryShaderWithStreamOutput",
         [](ID3D11Device* d, const std::vector<uint8_t>& c, ID3D11ClassLinkage* l, ID3D11DeviceChild** out) {
             const D3D11_SO_DECLARATION_ENTRY entry {0, "SV_Position", 0, 0, 4, 0};
             return d->CreateGeometryShaderWithStreamOutput(c.data(), c.size(), &entry, 1, nullptr, 0, 0, l,
                                                            reinterpret_cast<ID3D11GeometryShader**>(out));
         }},
    };
    for (const auto& c : cases) {
        ID3D11DeviceChild* shader = nullptr;
        DebugOutput output;
        EXPECT_EQ(E_INVALIDARG, c.create(mDevice, code, linkage, &shader)) << c.call;
        EXPECT_EQ(nullptr, shader) << c.call;
        ExpectNamed(output.Stop(), c.call, "pClassLinkage", c.call);
    }
    Ref<ID3D11VertexShader> shader;
    EXPECT_EQ(S_OK, mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &shader));
}

TEST_F(Validation, MappingWhatCannotBeMappedFails)
{
    Ref<ID3D11Buffer> defaultBuffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, nullptr, 16));
    Ref<ID3D11Buffer> dynamicConstants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, nullptr, 16, D3D11_USAGE_DYNAMIC));
    const D3D11_BUFFER_DESC writeOnlyDesc {16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Ref<ID3D11Buffer> writeOnly;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&writeOnlyDesc, nullptr, &writeOnly));
    const D3D11_TEXTURE2D_DESC textureDesc = Texture(4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&textureDesc, nullptr, &texture));

    struct Case {
        const char* name;
        ID3D11Resource* resource;
        UINT subresource;
        D3D11_MAP type;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"default buffer", defaultBuffer.get(), 0, D3D11_MAP_WRITE_DISCARD, "CPU access"},
        {"dynamic buffer for reading", dynamicConstants.get(), 0, D3D11_MAP_READ, "map type 1"},
        {"constant buffer without overwrite", dynamicConstants.get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, "map type 5"},
        {"dynamic buffer's subresource 1", dynamicConstants.get(), 1, D3D11_MAP_WRITE_DISCARD, "Subresource 1"},
        {"write-only staging for reading", writeOnly.get(), 0, D3D11_MAP_READ, "map type 1"},
        {"staging with discard", writeOnly.get(), 0, D3D11_MAP_WRITE_DISCARD, "map type 4"},
        {"default texture", texture.get(), 0, D3D11_MAP_READ, "CPU access"},
        {"map type 9", writeOnly.get(), 0, static_cast<D3D11_MAP>(9), "9"},
    };
    for (const Case& test : cases) {
        D3D11_MAPPED_SUBRESOURCE mapped {};
        DebugOutput output;
        EXPECT_EQ(E_INVALIDARG, mContext->Map(test.resource, test.subresource, test.type, 0, &mapped)) << test.name;
        EXPECT_EQ(nullptr, mapped.pData) << test.name;
        ExpectNamed(output.Stop(), "Map", test.named, test.name);
    }
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(writeOnly.get(), 0, D3D11_MAP_WRITE, 0, &mapped));
    DebugOutput quiet;
    EXPECT_EQ(E_INVALIDARG, mContext->Map(writeOnly.get(), 0, D3D11_MAP_WRITE, 0, &mapped)) << "mapped twice";
    mContext->Unmap(writeOnly.get(), 0);
}

} // namespace
} // namespace d3d11_test
