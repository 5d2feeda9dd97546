// Compute shaders and unordered-access views: a blur written by a compute shader into a texture
// equals the same blur done on the CPU; structured, raw and typed buffer views take what a
// dispatch writes; indirect dispatches read their group counts from a buffer; clears fill a view;
// views are refused as the runtime refuses them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kWidth = 37; // not a multiple of the group size: the edge groups are partial
constexpr UINT kHeight = 21;

const char* const kBlurShader = R"(
Texture2D<uint4> source : register(t0);
RWTexture2D<uint4> target : register(u0);
cbuffer Size : register(b0) { uint2 size; };
[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= size.x || id.y >= size.y)
        return;
    uint4 sum = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int2 at = clamp(int2(id.xy) + int2(dx, dy), int2(0, 0), int2(size) - 1);
            uint weight = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1);
            sum += weight * source.Load(int3(at, 0));
        }
    }
    target[id.xy] = (sum + 8) / 16;
}
)";

// The same 1-2-1 by 1-2-1 blur, with the edges clamped.
std::vector<Rgba> BlurOnCpu(const std::vector<Rgba>& image)
{
    std::vector<Rgba> result(image.size());
    for (int y = 0; y < int(kHeight); ++y) {
        for (int x = 0; x < int(kWidth); ++x) {
            unsigned sum[4] = {};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = std::clamp(x + dx, 0, int(kWidth) - 1);
                    const int sy = std::clamp(y + dy, 0, int(kHeight) - 1);
                    const unsigned weight = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1);
                    const Rgba& texel = image[sy * kWidth + sx];
                    sum[0] += weight * texel.r;
                    sum[1] += weight * texel.g;
                    sum[2] += weight * texel.b;
                    sum[3] += weight * texel.a;
                }
            }
            result[y * kWidth + x] = {uint8_t((sum[0] + 8) / 16), uint8_t((sum[1] + 8) / 16),
                                      uint8_t((sum[2] + 8) / 16), uint8_t((sum[3] + 8) / 16)};
        }
    }
    return result;
}

class Compute : public DeviceTest {
protected:
    ID3D11ComputeShader* MakeComputeShader(const std::string& source)
    {
        const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
        ID3D11ComputeShader* shader = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
        return shader;
    }

    std::vector<uint32_t> ReadWords(ID3D11Buffer* buffer)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(buffer);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    ID3D11Buffer* MakeUavBuffer(UINT size, UINT miscFlags, UINT stride = 0)
    {
        const D3D11_BUFFER_DESC desc {size, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, miscFlags, stride};
        ID3D11Buffer* buffer = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffer));
        return buffer;
    }

    void Run(const std::string& source, ID3D11UnorderedAccessView* view, UINT groups)
    {
        Ref<ID3D11ComputeShader> shader(MakeComputeShader(source));
        mContext->CSSetShader(shader.get(), nullptr, 0);
        mContext->CSSetUnorderedAccessViews(0, 1, &view, nullptr);
        mContext->Dispatch(groups, 1, 1);
    }
};

TEST_F(Compute, BlurIntoATextureEqualsTheBlurOnTheCpu)
{
    std::vector<Rgba> image(kWidth * kHeight);
    uint32_t seed = 12345;
    for (Rgba& texel : image) {
        seed = seed * 1664525u + 1013904223u;
        texel = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
    }
    D3D11_TEXTURE2D_DESC desc {
        kWidth, kHeight, 1, 1, DXGI_FORMAT_R8G8B8A8_UINT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE,
        0,      0};
    const D3D11_SUBRESOURCE_DATA initial {image.data(), kWidth * 4, 0};
    Ref<ID3D11Texture2D> source;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &source));
    desc.BindFlags = D3D11_BIND_UNORDERED_ACCESS;
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &target));
    Ref<ID3D11ShaderResourceView> sourceView;
    Ref<ID3D11UnorderedAccessView> targetView;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(source.get(), nullptr, &sourceView));
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(target.get(), nullptr, &targetView));
    const uint32_t size[4] = {kWidth, kHeight, 0, 0};
    Ref<ID3D11Buffer> constants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, size, sizeof(size)));

    Ref<ID3D11ComputeShader> shader(MakeComputeShader(kBlurShader));
    mContext->CSSetShader(shader.get(), nullptr, 0);
    ID3D11ShaderResourceView* views[] = {sourceView.get()};
    mContext->CSSetShaderResources(0, 1, views);
    ID3D11UnorderedAccessView* uavs[] = {targetView.get()};
    mContext->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    ID3D11Buffer* buffers[] = {constants.get()};
    mContext->CSSetConstantBuffers(0, 1, buffers);
    mContext->Dispatch((kWidth + 7) / 8, (kHeight + 7) / 8, 1);

    const std::vector<Rgba> expected = BlurOnCpu(image);
    const std::vector<Rgba> blurred = ReadPixels(target.get());
    ASSERT_EQ(expected.size(), blurred.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(expected[i], blurred[i]) << "texel (" << i % kWidth << ", " << i / kWidth << ")";

    // The getters hand back what is bound, each with a reference.
    ID3D11UnorderedAccessView* bound = nullptr;
    mContext->CSGetUnorderedAccessViews(0, 1, &bound);
    EXPECT_EQ(targetView.get(), bound);
    bound->Release();
    ID3D11ComputeShader* boundShader = nullptr;
    mContext->CSGetShader(&boundShader, nullptr, nullptr);
    EXPECT_EQ(shader.get(), boundShader);
    boundShader->Release();
}

TEST_F(Compute, StructuredRawAndTypedBufferViewsTakeWhatADispatchWrites)
{
    struct Case {
        const char* name;
        UINT miscFlags;
        UINT stride;
        D3D11_UNORDERED_ACCESS_VIEW_DESC desc;
        const char* source;
    };
    D3D11_UNORDERED_ACCESS_VIEW_DESC raw {DXGI_FORMAT_R32_TYPELESS, D3D11_UAV_DIMENSION_BUFFER, {}};
    raw.Buffer = {0, 64, D3D11_BUFFER_UAV_FLAG_RAW};
    D3D11_UNORDERED_ACCESS_VIEW_DESC typed {DXGI_FORMAT_R32_UINT, D3D11_UAV_DIMENSION_BUFFER, {}};
    typed.Buffer = {0, 64, 0};
    D3D11_UNORDERED_ACCESS_VIEW_DESC structured {DXGI_FORMAT_UNKNOWN, D3D11_UAV_DIMENSION_BUFFER, {}};
    structured.Buffer = {0, 64, 0};
    const Case cases[] = {
        {"structured", D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4, structured,
         "RWStructuredBuffer<uint> output : register(u0);\n"
         "[numthreads(16, 1, 1)] void CSMain(uint3 id : SV_DispatchThreadID) { output[id.x] = id.x * 3 + 1; }"},
        {"raw", D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0, raw,
         "RWByteAddressBuffer output : register(u0);\n"
         "[numthreads(16, 1, 1)] void CSMain(uint3 id : SV_DispatchThreadID) { output.Store(id.x * 4, id.x * 3 + 1); "
         "}"},
        {"typed", 0, 0, typed,
         "RWBuffer<uint> output : register(u0);\n"
         "[numthreads(16, 1, 1)] void CSMain(uint3 id : SV_DispatchThreadID) { output[id.x] = id.x * 3 + 1; }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Buffer> buffer(MakeUavBuffer(256, c.miscFlags, c.stride));
        Ref<ID3D11UnorderedAccessView> view;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffer.get(), &c.desc, &view));
        Run(c.source, view.get(), 4);
        const std::vector<uint32_t> words = ReadWords(buffer.get());
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(i * 3 + 1, words[i]) << "element " << i;
    }
}

TEST_F(Compute, AnIndirectDispatchReadsItsGroupCountsFromABuffer)
{
    Ref<ID3D11Buffer> output(MakeUavBuffer(256, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4));
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(output.get(), nullptr, &view));
    const UINT clear[4] = {7, 7, 7, 7};
    mContext->ClearUnorderedAccessViewUint(view.get(), clear);
    const uint32_t arguments[4] = {0, 2, 1, 1}; // the group counts start 4 bytes in
    const D3D11_BUFFER_DESC desc {16, D3D11_USAGE_DEFAULT, 0, 0, D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS, 0};
    const D3D11_SUBRESOURCE_DATA initial {arguments, 0, 0};
    Ref<ID3D11Buffer> args;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &initial, &args));
    Ref<ID3D11ComputeShader> shader(MakeComputeShader(
        "RWStructuredBuffer<uint> output : register(u0);\n"
        "[numthreads(16, 1, 1)] void CSMain(uint3 id : SV_DispatchThreadID) { output[id.x] = id.x; }"));
    mContext->CSSetShader(shader.get(), nullptr, 0);
    ID3D11UnorderedAccessView* views[] = {view.get()};
    mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    mContext->DispatchIndirect(args.get(), 4);
    const std::vector<uint32_t> words = ReadWords(output.get());
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(i < 32 ? i : 7u, words[i]) << "element " << i;
}

TEST_F(Compute, ClearsFillATextureViewInItsFormat)
{
    const D3D11_TEXTURE2D_DESC desc {
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(texture.get(), nullptr, &view));
    const FLOAT half[4] = {0.5f, 1.0f, 0.0f, 0.25f};
    mContext->ClearUnorderedAccessViewFloat(view.get(), half);
    EXPECT_EQ((Rgba {128, 255, 0, 64}), ReadPixels(texture.get())[5]);
    // The Uint form stores each value's low bits, unconverted.
    const UINT bits[4] = {0x101, 2, 3, 0xFF};
    mContext->ClearUnorderedAccessViewUint(view.get(), bits);
    EXPECT_EQ((Rgba {1, 2, 3, 255}), ReadPixels(texture.get())[15]);
}

TEST_F(Compute, ViewsAreRefusedAsTheRuntimeRefusesThem)
{
    Ref<ID3D11Buffer> structured(MakeUavBuffer(64, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16));
    Ref<ID3D11Buffer> plain(MakeUavBuffer(64, 0));
    struct Case {
        const char* name;
        ID3D11Buffer* buffer;
        DXGI_FORMAT format;
        D3D11_BUFFER_UAV range;
        HRESULT expected;
    };
    const Case cases[] = {
        {"past the end", structured.get(), DXGI_FORMAT_UNKNOWN, {2, 3, 0}, E_INVALIDARG},
        {"no elements", structured.get(), DXGI_FORMAT_UNKNOWN, {0, 0, 0}, E_INVALIDARG},
        {"format on a structured buffer", structured.get(), DXGI_FORMAT_R32_UINT, {0, 4, 0}, E_INVALIDARG},
        {"raw without raw views",
         plain.get(),
         DXGI_FORMAT_R32_TYPELESS,
         {0, 4, D3D11_BUFFER_UAV_FLAG_RAW},
         E_INVALIDARG},
        {"typeless typed view", plain.get(), DXGI_FORMAT_R32_TYPELESS, {0, 4, 0}, E_INVALIDARG},
        {"a whole structured buffer", structured.get(), DXGI_FORMAT_UNKNOWN, {0, 4, 0}, S_FALSE},
    };
    for (const Case& c : cases) {
        D3D11_UNORDERED_ACCESS_VIEW_DESC desc {c.format, D3D11_UAV_DIMENSION_BUFFER, {}};
        desc.Buffer = c.range;
        DebugOutput output;
        EXPECT_EQ(c.expected, mDevice->CreateUnorderedAccessView(c.buffer, &desc, nullptr)) << c.name;
        const std::string messages = output.Stop();
        EXPECT_EQ(c.expected == S_FALSE, messages.empty()) << c.name << ": " << messages;
    }
    // Without the bind flag, a resource has no unordered-access view.
    const D3D11_BUFFER_DESC vertexDesc {
        64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16};
    Ref<ID3D11Buffer> vertices;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&vertexDesc, nullptr, &vertices));
    DebugOutput output;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateUnorderedAccessView(vertices.get(), nullptr, nullptr));
    EXPECT_NE(std::string::npos, output.Stop().find("D3D11_BIND_UNORDERED_ACCESS"));
}

} // namespace
} // namespace d3d11_test
