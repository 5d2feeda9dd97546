// Typed buffer views (Buffer<T>) of every element format Direct3D takes in buffers, read as
// Microsoft's conversion rules give them: the SNORM, BGRA, 10:10:10:2 and 11:11:10 formats GL
// buffer textures lack, and views starting off GL's 16-byte binding alignment, read again after
// the buffer changes on the CPU or the GPU; buffer views of every kind off that alignment, read
// and written; and typed unordered-access stores of those formats, into buffers and textures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

using Float4 = std::array<float, 4>;

constexpr const char* kReadFloat4 = "Buffer<float4> b : register(t0);\nfloat4 Read() { return b.Load(0); }\n";
constexpr const char* kReadUint4 = "Buffer<uint4> b : register(t0);\nfloat4 Read() { return float4(b.Load(0)); }\n";
constexpr const char* kReadStructured =
    "StructuredBuffer<float> s : register(t0);\nfloat4 Read() { return float4(s[0], s[1], 0, 0); }\n";

template <typename T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// The 11- and 10-bit floats: exponent (bias 15) above a 6- or 5-bit mantissa, no sign.
constexpr uint32_t SmallFloat(uint32_t exponent, uint32_t mantissa, uint32_t mantissaBits)
{
    return (exponent << mantissaBits) | mantissa;
}

class TypedBufferFormats : public DeviceTest {
protected:
    ID3D11Buffer* MakeElements(const std::vector<uint8_t>& bytes, UINT bindFlags = D3D11_BIND_SHADER_RESOURCE)
    {
        std::vector<uint8_t> padded(bytes);
        padded.resize((bytes.size() + 15) / 16 * 16);
        return MakeBuffer(bindFlags, padded.data(), UINT(padded.size()));
    }

    ID3D11ShaderResourceView* MakeView(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT first, UINT count = 1)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        desc.Buffer.FirstElement = first;
        desc.Buffer.NumElements = count;
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(buffer, &desc, &view)) << "format " << format;
        return view;
    }

    Float4 ReadThrough(ID3D11ShaderResourceView* view, const char* read)
    {
        mContext->CSSetShaderResources(0, 1, &view);
        return DispatchForFloat4(read);
    }
};

void ExpectNear(const Float4& expected, const Float4& actual)
{
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-6f) << "component " << i;
}

// Each row's view starts at element `first`, so the element read is buffer element `first`:
// for 1- to 8-byte elements that puts most views off a 16-byte boundary.
TEST_F(TypedBufferFormats, EachFormatReadsAsDirect3DConvertsIt)
{
    struct Case {
        const char* name;
        DXGI_FORMAT format;
        std::vector<uint8_t> bytes;
        UINT first;
        const char* read;
        Float4 expected;
    };
    const Case cases[] = {
        // SNORM: c / (2^(n-1) - 1), with both -128 and -127 (or -32768 and -32767) reading -1.
        {"R8G8B8A8_SNORM",
         DXGI_FORMAT_R8G8B8A8_SNORM,
         Bytes<int8_t>({0, 0, 0, 0, -128, -127, 127, 64}),
         1,
         kReadFloat4,
         {-1, -1, 1, 64 / 127.0f}},
        {"R8G8_SNORM", DXGI_FORMAT_R8G8_SNORM, Bytes<int8_t>({0, 0, 127, -127}), 1, kReadFloat4, {1, -1, 0, 1}},
        {"R8_SNORM", DXGI_FORMAT_R8_SNORM, Bytes<int8_t>({0, 0, 0, -64}), 3, kReadFloat4, {-64 / 127.0f, 0, 0, 1}},
        {"R16G16B16A16_SNORM",
         DXGI_FORMAT_R16G16B16A16_SNORM,
         Bytes<int16_t>({0, 0, 0, 0, -32768, -32767, 32767, 0}),
         1,
         kReadFloat4,
         {-1, -1, 1, 0}},
        {"R16G16_SNORM",
         DXGI_FORMAT_R16G16_SNORM,
         Bytes<int16_t>({0, 0, -32768, 16384}),
         1,
         kReadFloat4,
         {-1, 16384 / 32767.0f, 0, 1}},
        {"R16_SNORM", DXGI_FORMAT_R16_SNORM, Bytes<int16_t>({0, -1}), 1, kReadFloat4, {-1 / 32767.0f, 0, 0, 1}},
        // BGRA: the bytes in memory are blue, green, red, alpha; the shader reads red first.
        {"B8G8R8A8_UNORM",
         DXGI_FORMAT_B8G8R8A8_UNORM,
         Bytes<uint8_t>({0, 0, 0, 0, 0x00, 0x80, 0xFF, 0x33}),
         1,
         kReadFloat4,
         {1, 128 / 255.0f, 0, 0.2f}},
        // 10:10:10:2 from the low bits up: red, green, blue, alpha.
        {"R10G10B10A2_UNORM",
         DXGI_FORMAT_R10G10B10A2_UNORM,
         Bytes<uint32_t>({0, 1023u | (0u << 10) | (341u << 20) | (2u << 30)}),
         1,
         kReadFloat4,
         {1, 0, 341 / 1023.0f, 2 / 3.0f}},
        {"R10G10B10A2_UINT",
         DXGI_FORMAT_R10G10B10A2_UINT,
         Bytes<uint32_t>({1023u | (512u << 10) | (7u << 20) | (3u << 30)}),
         0,
         kReadUint4,
         {1023, 512, 7, 3}},
        // 11:11:10 floats: red 1.5 (exponent 15, mantissa 32 of 64), green 0.5, blue 2.
        {"R11G11B10_FLOAT",
         DXGI_FORMAT_R11G11B10_FLOAT,
         Bytes<uint32_t>({0, 0, SmallFloat(15, 32, 6) | (SmallFloat(14, 0, 6) << 11) | (SmallFloat(16, 0, 5) << 22)}),
         2,
         kReadFloat4,
         {1.5f, 0.5f, 2, 1}},
        // Formats GL buffer textures hold, at offsets they cannot start at.
        {"R32_FLOAT at byte 4", DXGI_FORMAT_R32_FLOAT, Bytes<float>({0.25f, 0.75f}), 1, kReadFloat4, {0.75f, 0, 0, 1}},
        {"R16G16_UNORM at byte 4",
         DXGI_FORMAT_R16G16_UNORM,
         Bytes<uint16_t>({0, 0, 0xFFFF, 0x8000}),
         1,
         kReadFloat4,
         {1, 32768 / 65535.0f, 0, 1}},
        {"R8G8B8A8_UINT at byte 12",
         DXGI_FORMAT_R8G8B8A8_UINT,
         Bytes<uint8_t>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 255}),
         3,
         kReadUint4,
         {9, 8, 7, 255}},
        {"R8_UNORM at byte 5",
         DXGI_FORMAT_R8_UNORM,
         Bytes<uint8_t>({0, 0, 0, 0, 0, 51}),
         5,
         kReadFloat4,
         {0.2f, 0, 0, 1}},
        // And in place, at a 16-byte boundary.
        {"R32G32B32A32_FLOAT at byte 16",
         DXGI_FORMAT_R32G32B32A32_FLOAT,
         Bytes<float>({0, 0, 0, 0, 1, 2, 3, 4}),
         1,
         kReadFloat4,
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Buffer> buffer(MakeElements(c.bytes));
        Ref<ID3D11ShaderResourceView> view(MakeView(buffer.get(), c.format, c.first));
        ExpectNear(c.expected, ReadThrough(view.get(), c.read));
        UINT support = 0;
        ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(c.format, &support));
        EXPECT_NE(0u, support & D3D11_FORMAT_SUPPORT_BUFFER);
    }
}

// Direct3D has no buffers of sRGB or shared-exponent elements: the view is refused and
// CheckFormatSupport says so.
TEST_F(TypedBufferFormats, FormatsDirect3DRefusesInBuffersAreRefused)
{
    Ref<ID3D11Buffer> buffer(MakeElements(Bytes<uint32_t>({0, 0, 0, 0})));
    for (const DXGI_FORMAT format : {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB,
                                     DXGI_FORMAT_R9G9B9E5_SHAREDEXP, DXGI_FORMAT_R10G10B10A2_TYPELESS}) {
        SCOPED_TRACE(format);
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        desc.Buffer.NumElements = 1;
        DebugOutput output;
        Ref<ID3D11ShaderResourceView> view;
        EXPECT_EQ(E_INVALIDARG, mDevice->CreateShaderResourceView(buffer.get(), &desc, &view));
        EXPECT_NE(std::string::npos, output.Stop().find("Format " + std::to_string(format)));
        UINT support = 0;
        mDevice->CheckFormatSupport(format, &support);
        EXPECT_EQ(0u, support & D3D11_FORMAT_SUPPORT_BUFFER);
    }
}

// A view read through a decoded or moved copy reads what the buffer holds now: after
// UpdateSubresource and CopyResource, and after a compute shader writes the buffer.
TEST_F(TypedBufferFormats, ACopiedViewReadsTheBufferAfterEachWrite)
{
    const char* readInts = "Buffer<int2> b : register(t0);\nfloat4 Read() { return float4(b.Load(0), 0, 0); }\n";
    Ref<ID3D11Buffer> buffer(MakeElements(Bytes<int8_t>({0, 0, 0, 0, 127, 0, -127, 0})));
    Ref<ID3D11ShaderResourceView> snorm(MakeView(buffer.get(), DXGI_FORMAT_R8G8B8A8_SNORM, 1));
    Ref<ID3D11ShaderResourceView> moved(MakeView(buffer.get(), DXGI_FORMAT_R16G16_SINT, 1));
    ExpectNear({1, 0, -1, 0}, ReadThrough(snorm.get(), kReadFloat4));
    ExpectNear({127, 129, 0, 0}, ReadThrough(moved.get(), readInts));

    const std::vector<uint8_t> updated = Bytes<int8_t>({0, 0, 0, 0, -127, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    mContext->UpdateSubresource(buffer.get(), 0, nullptr, updated.data(), 0, 0);
    ExpectNear({-1, 1, 0, 0}, ReadThrough(snorm.get(), kReadFloat4));

    const std::vector<uint8_t> copied = Bytes<int8_t>({0, 0, 0, 0, 0, 0, 127, 127, 0, 0, 0, 0, 0, 0, 0, 0});
    Ref<ID3D11Buffer> source(MakeBuffer(D3D11_BIND_SHADER_RESOURCE, copied.data(), UINT(copied.size())));
    mContext->CopyResource(buffer.get(), source.get());
    ExpectNear({0, 0, 1, 1}, ReadThrough(snorm.get(), kReadFloat4));
    ExpectNear({0, 32639, 0, 0}, ReadThrough(moved.get(), readInts));

    const UINT bindings = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS;
    const D3D11_BUFFER_DESC desc {16, D3D11_USAGE_DEFAULT, bindings, 0, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0};
    const std::vector<uint8_t> zeros(16, 0);
    const D3D11_SUBRESOURCE_DATA initial {zeros.data(), 0, 0};
    Ref<ID3D11Buffer> written;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &initial, &written));
    Ref<ID3D11ShaderResourceView> writtenSnorm(MakeView(written.get(), DXGI_FORMAT_R8G8B8A8_SNORM, 1));
    ExpectNear({0, 0, 0, 0}, ReadThrough(writtenSnorm.get(), kReadFloat4));
    D3D11_UNORDERED_ACCESS_VIEW_DESC rawDesc {};
    rawDesc.Format = DXGI_FORMAT_R32_TYPELESS;
    rawDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    rawDesc.Buffer = {0, 4, D3D11_BUFFER_UAV_FLAG_RAW};
    Ref<ID3D11UnorderedAccessView> raw;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(written.get(), &rawDesc, &raw));
    const std::vector<uint8_t> code = Compile("RWByteAddressBuffer words : register(u0);\n"
                                              "[numthreads(1, 1, 1)] void CSMain() { words.Store(4, 0x81C0407Fu); }\n",
                                              "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> writer;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &writer));
    ID3D11UnorderedAccessView* views[] = {raw.get()};
    mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    mContext->CSSetShader(writer.get(), nullptr, 0);
    mContext->Dispatch(1, 1, 1);
    ID3D11UnorderedAccessView* none[] = {nullptr};
    mContext->CSSetUnorderedAccessViews(0, 1, none, nullptr);
    // The word's bytes from the lowest: 0x7F, 0x40, 0xC0, 0x81.
    ExpectNear({1, 64 / 127.0f, -64 / 127.0f, -1}, ReadThrough(writtenSnorm.get(), kReadFloat4));
}

// Structured views starting off GL's storage alignment read their own elements.
TEST_F(TypedBufferFormats, AStructuredViewOffTheStorageAlignmentReadsItsElements)
{
    const std::vector<uint8_t> floats = Bytes<float>({1, 2, 3, 4, 5, 6, 7, 8});
    const D3D11_BUFFER_DESC desc {UINT(floats.size()),
                                  D3D11_USAGE_DEFAULT,
                                  D3D11_BIND_SHADER_RESOURCE,
                                  0,
                                  D3D11_RESOURCE_MISC_BUFFER_STRUCTURED,
                                  4};
    const D3D11_SUBRESOURCE_DATA initial {floats.data(), 0, 0};
    Ref<ID3D11Buffer> buffer;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &initial, &buffer));
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_UNKNOWN;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    viewDesc.Buffer.FirstElement = 3;
    viewDesc.Buffer.NumElements = 2;
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(buffer.get(), &viewDesc, &view));
    ExpectNear({4, 5, 0, 0}, ReadThrough(view.get(), kReadStructured));
}

// Unordered-access views starting off GL's 16-byte alignment write their own elements, and
// leave the buffer's others as they were: raw, structured and typed views, each from a compute
// shader that adds 10 to the view's first two words.
TEST_F(TypedBufferFormats, UnorderedAccessViewsOffTheAlignmentWriteTheirOwnElements)
{
    struct Case {
        const char* name;
        UINT miscFlags;
        UINT stride;
        DXGI_FORMAT format;
        UINT flags;
        const char* shader;
    };
    const Case cases[] = {
        {"raw", D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0, DXGI_FORMAT_R32_TYPELESS, D3D11_BUFFER_UAV_FLAG_RAW,
         "RWByteAddressBuffer u : register(u0);\n"
         "[numthreads(2, 1, 1)] void CSMain(uint i : SV_GroupIndex) { u.Store(i * 4, u.Load(i * 4) + 10); }\n"},
        {"structured", D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4, DXGI_FORMAT_UNKNOWN, 0,
         "RWStructuredBuffer<uint> u : register(u0);\n"
         "[numthreads(2, 1, 1)] void CSMain(uint i : SV_GroupIndex) { u[i] += 10; }\n"},
        {"typed", 0, 0, DXGI_FORMAT_R32_UINT, 0,
         "RWBuffer<uint> u : register(u0);\n"
         "[numthreads(2, 1, 1)] void CSMain(uint i : SV_GroupIndex) { u[i] = u[i] + 10; }\n"},
    };
    const uint32_t words[] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3D11_BUFFER_DESC desc {sizeof(words), D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, c.miscFlags,
                                      c.stride};
        const D3D11_SUBRESOURCE_DATA initial {words, 0, 0};
        Ref<ID3D11Buffer> buffer;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &initial, &buffer));
        D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc {};
        viewDesc.Format = c.format;
        viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        viewDesc.Buffer = {1, 2, c.flags}; // bytes 4 to 11
        Ref<ID3D11UnorderedAccessView> view;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.get(), &viewDesc, &view));
        const std::vector<uint8_t> code = Compile(c.shader, "CSMain", "cs_5_0");
        Ref<ID3D11ComputeShader> shader;
        ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
        ID3D11UnorderedAccessView* views[] = {view.get()};
        mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
        mContext->CSSetShader(shader.get(), nullptr, 0);
        mContext->Dispatch(1, 1, 1);
        mContext->Dispatch(1, 1, 1); // the second dispatch starts from what the first wrote
        ID3D11UnorderedAccessView* none[] = {nullptr};
        mContext->CSSetUnorderedAccessViews(0, 1, none, nullptr);
        const std::vector<uint8_t> bytes = ReadBuffer(buffer.get());
        std::vector<uint32_t> result(8);
        std::memcpy(result.data(), bytes.data(), sizeof(words));
        EXPECT_EQ((std::vector<uint32_t> {1, 22, 23, 4, 5, 6, 7, 8}), result);
    }
}

// Typed unordered-access views of the formats GL images lack store as Direct3D converts:
// normalized values scaled to the nearest code (1 to 127, -1 to -127), 10:10:10:2 integers
// clamped to their bits, 11:11:10 floats with negatives as 0. Elements the shader does not write
// keep their bytes, -128 included (which reads -1 and would store as -127), and so do the bytes
// beside the view; so does the buffer after a clear, within the view only.
TEST_F(TypedBufferFormats, UnorderedAccessViewsOfFormatsGlImagesLackStoreAsDirect3DConverts)
{
    struct Case {
        const char* name;
        DXGI_FORMAT format;
        UINT first;
        UINT count;
        const char* store; // the compute shader's body, writing u
        const char* type;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };
    const std::vector<uint8_t> snorms = Bytes<uint8_t>({0x80, 0x81, 0x7F, 0x00, 0, 0, 0, 0, 0x80, 0x01, 0x02, 0x03});
    const Case cases[] = {
        {"R8G8B8A8_SNORM", DXGI_FORMAT_R8G8B8A8_SNORM, 0, 3, "u[1] = float4(-1, 0.25, 1, -0.25);", "float4", snorms,
         Bytes<uint8_t>({0x80, 0x81, 0x7F, 0x00, 0x81, 0x20, 0x7F, 0xE0, 0x80, 0x01, 0x02, 0x03})},
        {"R8_SNORM, four to a word", DXGI_FORMAT_R8_SNORM, 1, 3, "u[1] = 0.75;", "float",
         Bytes<uint8_t>({0x11, 0x80, 0x22, 0x33, 0x44}), Bytes<uint8_t>({0x11, 0x80, 0x5F, 0x33, 0x44})},
        {"R16G16_SNORM at byte 4", DXGI_FORMAT_R16G16_SNORM, 1, 1, "u[0] = float2(1, -1);", "float2",
         Bytes<int16_t>({5, 6, 0, 0, -32768, 7}), Bytes<int16_t>({5, 6, 32767, -32767, -32768, 7})},
        {"R10G10B10A2_UNORM", DXGI_FORMAT_R10G10B10A2_UNORM, 1, 1, "u[0] = float4(1, 0, 0.25, 0.6667);", "float4",
         Bytes<uint32_t>({9, 0, 9}), Bytes<uint32_t>({9, 1023u | (256u << 20) | (2u << 30), 9})},
        {"R10G10B10A2_UINT, clamped", DXGI_FORMAT_R10G10B10A2_UINT, 1, 1, "u[0] = uint4(1023, 5, 2000, 3);", "uint4",
         Bytes<uint32_t>({9, 0, 9}), Bytes<uint32_t>({9, 1023u | (5u << 10) | (1023u << 20) | (3u << 30), 9})},
        {"R11G11B10_FLOAT", DXGI_FORMAT_R11G11B10_FLOAT, 1, 1, "u[0] = float3(1.5, 0.5, -2);", "float3",
         Bytes<uint32_t>({9, 0, 9}), Bytes<uint32_t>({9, SmallFloat(15, 32, 6) | (SmallFloat(14, 0, 6) << 11), 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Buffer> buffer(MakeElements(c.before, D3D11_BIND_UNORDERED_ACCESS));
        D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc {};
        viewDesc.Format = c.format;
        viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        viewDesc.Buffer = {c.first, c.count, 0};
        Ref<ID3D11UnorderedAccessView> view;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.get(), &viewDesc, &view));
        const std::string source = std::string("RWBuffer<") + c.type + "> u : register(u0);\n" +
                                   "[numthreads(1, 1, 1)] void CSMain() { " + c.store + " }\n";
        const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
        Ref<ID3D11ComputeShader> shader;
        ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
        ID3D11UnorderedAccessView* views[] = {view.get()};
        mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
        mContext->CSSetShader(shader.get(), nullptr, 0);
        mContext->Dispatch(1, 1, 1);
        ID3D11UnorderedAccessView* none[] = {nullptr};
        mContext->CSSetUnorderedAccessViews(0, 1, none, nullptr);
        std::vector<uint8_t> bytes = ReadBuffer(buffer.get());
        bytes.resize(c.after.size());
        EXPECT_EQ(c.after, bytes);
    }

    Ref<ID3D11Buffer> buffer(MakeElements(snorms, D3D11_BIND_UNORDERED_ACCESS));
    D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_R8G8B8A8_SNORM;
    viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    viewDesc.Buffer = {1, 1, 0};
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.get(), &viewDesc, &view));
    const float values[4] = {-1, 0.25f, 1, -0.25f};
    mContext->ClearUnorderedAccessViewFloat(view.get(), values);
    std::vector<uint8_t> bytes = ReadBuffer(buffer.get());
    bytes.resize(snorms.size());
    EXPECT_EQ(Bytes<uint8_t>({0x80, 0x81, 0x7F, 0x00, 0x81, 0x20, 0x7F, 0xE0, 0x80, 0x01, 0x02, 0x03}), bytes);
}

// The Uint clear stores the low bits of each value in its channel, without conversion, on every
// format: high bits dropped, SNORM codes such as -128 kept, the 2-bit alpha cut to its bits.
// Elements outside the view keep theirs, and a later store through the view leaves the cleared
// elements it does not write as they are.
TEST_F(TypedBufferFormats, TheUintClearOfFormatsGlImagesLackStoresTheLowBits)
{
    struct Case {
        const char* name;
        DXGI_FORMAT format;
        UINT values[4];
        std::vector<uint8_t> after; // elements 0 to 3, the view being 1 and 2
    };
    const Case cases[] = {
        {"R8G8B8A8_SNORM",
         DXGI_FORMAT_R8G8B8A8_SNORM,
         {0x1FF80, 0x181, 0xFFFFFF7F, 0x100},
         Bytes<uint8_t>({9, 9, 9, 9, 0x80, 0x81, 0x7F, 0x00, 0x80, 0x81, 0x7F, 0x00, 9, 9, 9, 9})},
        {"R8_SNORM", DXGI_FORMAT_R8_SNORM, {0x12380, 7, 7, 7}, Bytes<uint8_t>({9, 0x80, 0x80, 9})},
        {"R16G16_SNORM",
         DXGI_FORMAT_R16G16_SNORM,
         {0xABCD8000, 0x17FFF, 7, 7},
         Bytes<uint16_t>({9, 9, 0x8000, 0x7FFF, 0x8000, 0x7FFF, 9, 9})},
        {"R16G16B16A16_SNORM",
         DXGI_FORMAT_R16G16B16A16_SNORM,
         {0x8000, 0x10001, 0xFFFFFFFF, 0x27FFF},
         Bytes<uint16_t>({9, 9, 9, 9, 0x8000, 1, 0xFFFF, 0x7FFF, 0x8000, 1, 0xFFFF, 0x7FFF, 9, 9, 9, 9})},
        {"R10G10B10A2_UNORM",
         DXGI_FORMAT_R10G10B10A2_UNORM,
         {0xFFFFF7FF, 0x401, 0x200, 6},
         Bytes<uint32_t>({9, 0x3FFu | (1u << 10) | (0x200u << 20) | (2u << 30),
                          0x3FFu | (1u << 10) | (0x200u << 20) | (2u << 30), 9})},
        {"R10G10B10A2_UINT",
         DXGI_FORMAT_R10G10B10A2_UINT,
         {0x1400, 0x7FF, 2000, 7},
         Bytes<uint32_t>({9, (0x3FFu << 10) | ((2000u & 0x3FF) << 20) | (3u << 30),
                          (0x3FFu << 10) | ((2000u & 0x3FF) << 20) | (3u << 30), 9})},
        {"R11G11B10_FLOAT",
         DXGI_FORMAT_R11G11B10_FLOAT,
         {0xFFFF, 0x801, 0x7FF, 5},
         Bytes<uint32_t>({9, 0x7FFu | (1u << 11) | (0x3FFu << 22), 0x7FFu | (1u << 11) | (0x3FFu << 22), 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> before = c.after;
        const size_t elementBytes = c.after.size() / 4;
        for (size_t i = elementBytes; i < 3 * elementBytes; ++i)
            before[i] = 0;
        Ref<ID3D11Buffer> buffer(MakeElements(before, D3D11_BIND_UNORDERED_ACCESS));
        D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc {};
        viewDesc.Format = c.format;
        viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        viewDesc.Buffer = {1, 2, 0};
        Ref<ID3D11UnorderedAccessView> view;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.get(), &viewDesc, &view));
        mContext->ClearUnorderedAccessViewUint(view.get(), c.values);
        std::vector<uint8_t> bytes = ReadBuffer(buffer.get());
        bytes.resize(c.after.size());
        EXPECT_EQ(c.after, bytes);
    }

    // -128 cleared into every element; a store into one leaves the other's code (read as -1,
    // stored as -127) as cleared.
    Ref<ID3D11Buffer> buffer(MakeElements(Bytes<uint8_t>({1, 2, 3, 4}), D3D11_BIND_UNORDERED_ACCESS));
    D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_R8_SNORM;
    viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    viewDesc.Buffer = {0, 4, 0};
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.get(), &viewDesc, &view));
    const UINT minimum[4] = {0x80, 0, 0, 0};
    mContext->ClearUnorderedAccessViewUint(view.get(), minimum);
    const std::vector<uint8_t> code = Compile(
        "RWBuffer<float> u : register(u0);\n[numthreads(1, 1, 1)] void CSMain() { u[2] = 0.5; }\n", "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
    ID3D11UnorderedAccessView* views[] = {view.get()};
    mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    mContext->CSSetShader(shader.get(), nullptr, 0);
    mContext->Dispatch(1, 1, 1);
    std::vector<uint8_t> bytes = ReadBuffer(buffer.get());
    bytes.resize(4);
    EXPECT_EQ(Bytes<uint8_t>({0x80, 0x80, 0x40, 0x80}), bytes);
}

// Textures of the SNORM formats take typed unordered-access stores too, converted the same way,
// and CheckFormatSupport says so.
TEST_F(TypedBufferFormats, SnormTexturesTakeTypedUnorderedAccessStores)
{
    const UINT bind = D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_SHADER_RESOURCE;
    const D3D11_TEXTURE2D_DESC desc {1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_SNORM, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(texture.get(), nullptr, &view));
    const std::vector<uint8_t> code = Compile("RWTexture2D<float4> u : register(u0);\n"
                                              "[numthreads(1, 1, 1)] void CSMain() { u[uint2(0, 0)] = "
                                              "float4(-1, 0.25, 1, -0.25); }\n",
                                              "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
    ID3D11UnorderedAccessView* views[] = {view.get()};
    mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    mContext->CSSetShader(shader.get(), nullptr, 0);
    mContext->Dispatch(1, 1, 1);
    ID3D11UnorderedAccessView* none[] = {nullptr};
    mContext->CSSetUnorderedAccessViews(0, 1, none, nullptr);
    EXPECT_EQ(Bytes<uint8_t>({0x81, 0x20, 0x7F, 0xE0}), ReadBytes(texture.get(), 0, 4));
    for (const DXGI_FORMAT format : {DXGI_FORMAT_R8G8B8A8_SNORM, DXGI_FORMAT_R16G16_SNORM, DXGI_FORMAT_R8_SNORM}) {
        UINT support = 0;
        ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(format, &support));
        EXPECT_NE(0u, support & D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW) << "format " << format;
    }
}

// Direct3D stores no BGRA, sRGB or 96-bit elements through a typed unordered-access view.
TEST_F(TypedBufferFormats, UnorderedAccessViewsOfFormatsDirect3DDoesNotStoreAreRefused)
{
    Ref<ID3D11Buffer> buffer(MakeElements(std::vector<uint8_t>(48, 0), D3D11_BIND_UNORDERED_ACCESS));
    for (const DXGI_FORMAT format : {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
                                     DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R9G9B9E5_SHAREDEXP}) {
        SCOPED_TRACE(format);
        D3D11_UNORDERED_ACCESS_VIEW_DESC desc {};
        desc.Format = format;
        desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        desc.Buffer = {0, 1, 0};
        DebugOutput output;
        Ref<ID3D11UnorderedAccessView> view;
        EXPECT_EQ(E_INVALIDARG, mDevice->CreateUnorderedAccessView(buffer.get(), &desc, &view));
        EXPECT_NE(std::string::npos, output.Stop().find("Format " + std::to_string(format)));
    }
}

} // namespace
} // namespace d3d11_test
