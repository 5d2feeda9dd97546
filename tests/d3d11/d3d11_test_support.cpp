#include "d3d11_test_support.h"

#include <hlsl/bytecode.h>
#include <hlsl/compiler.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace d3d11_test {

std::ostream& operator<<(std::ostream& out, const Rgba& pixel)
{
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a) << ")";
}

DebugOutput::DebugOutput()
{
    ::testing::internal::CaptureStderr();
}

DebugOutput::~DebugOutput()
{
    Stop();
}

std::string DebugOutput::Stop()
{
    if (!mCapturing)
        return {};
    mCapturing = false;
    return ::testing::internal::GetCapturedStderr();
}

D3D11_SAMPLER_DESC PointClampSamplerDesc()
{
    return {D3D11_FILTER_MIN_MAG_MIP_POINT,
            D3D11_TEXTURE_ADDRESS_CLAMP,
            D3D11_TEXTURE_ADDRESS_CLAMP,
            D3D11_TEXTURE_ADDRESS_CLAMP,
            0,
            1,
            D3D11_COMPARISON_NEVER,
            {0, 0, 0, 0},
            0,
            D3D11_FLOAT32_MAX};
}

// The pixels come through a pipe: a file of a fixed name in the shared temporary folder is
// written and removed by every run of the tests on the machine at once.
std::vector<uint8_t> ScreenshotOfWindow(const std::string& title, UINT width, UINT height)
{
    const std::string command = "import -window \"$(xdotool search --name " + title + " | head -n1)\" -depth 8 -crop " +
                                std::to_string(width) + "x" + std::to_string(height) + "+0+0 rgb:-";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::vector<uint8_t> pixels;
    uint8_t chunk[65536];
    while (const size_t read = std::fread(chunk, 1, sizeof chunk, pipe))
        pixels.insert(pixels.end(), chunk, chunk + read);
    const bool succeeded = pclose(pipe) == 0;
    const size_t size = size_t {width} * height * 3;
    if (!succeeded || pixels.size() < size)
        return {};
    pixels.resize(size);
    return pixels;
}

std::vector<uint8_t> Compile(const std::string& source, const std::string& entryPoint, const std::string& profile)
{
    const hlsl::CompileResult result = hlsl::CompileSource(source, "test.hlsl", entryPoint, profile, {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    return result.succeeded ? hlsl::Serialize(result.bytecode) : std::vector<uint8_t> {};
}

void DeviceTest::SetUp()
{
    D3D_FEATURE_LEVEL level {};
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &mDevice, &level, &mContext));
    ASSERT_EQ(D3D_FEATURE_LEVEL_11_0, level);
}

void DeviceTest::TearDown()
{
    mTarget.Reset();
    mTargetView.Reset();
    mDepth.Reset();
    mDepthView.Reset();
    if (mContext) {
        mContext->ClearState();
        mContext->Release();
    }
    if (!mDevice)
        return;
    DebugOutput output;
    mDevice->Release();
    const std::string report = output.Stop();
    EXPECT_EQ(std::string::npos, report.find("Live")) << report;
}

void DeviceTest::UseRenderTarget(UINT width, UINT height, DXGI_FORMAT format)
{
    mTargetWidth = width;
    mTargetHeight = height;
    D3D11_TEXTURE2D_DESC desc {
        width, height, 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
        0,     0};
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &mTarget));
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mTarget.get(), nullptr, &mTargetView));
    ID3D11RenderTargetView* views[] = {mTargetView.get()};
    mContext->OMSetRenderTargets(1, views, nullptr);
    const D3D11_VIEWPORT viewport {0, 0, float(width), float(height), 0, 1};
    mContext->RSSetViewports(1, &viewport);
}

void DeviceTest::UseDepthBuffer()
{
    D3D11_TEXTURE2D_DESC desc {mTargetWidth,
                               mTargetHeight,
                               1,
                               1,
                               DXGI_FORMAT_D32_FLOAT,
                               {1, 0},
                               D3D11_USAGE_DEFAULT,
                               D3D11_BIND_DEPTH_STENCIL,
                               0,
                               0};
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &mDepth));
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(mDepth.get(), nullptr, &mDepthView));
    ID3D11RenderTargetView* views[] = {mTargetView.get()};
    mContext->OMSetRenderTargets(1, views, mDepthView.get());
}

std::vector<uint8_t> DeviceTest::ReadBytes(ID3D11Texture2D* texture, UINT mipLevel, UINT bytesPerPixel)
{
    D3D11_TEXTURE2D_DESC desc {};
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    Ref<ID3D11Texture2D> staging;
    EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &staging));
    if (!staging)
        return {};
    mContext->CopyResource(staging.get(), texture);
    D3D11_MAPPED_SUBRESOURCE mapped {};
    EXPECT_EQ(S_OK, mContext->Map(staging.get(), mipLevel, D3D11_MAP_READ, 0, &mapped));
    if (!mapped.pData)
        return {};
    const UINT width = std::max(1u, desc.Width >> mipLevel);
    const UINT height = std::max(1u, desc.Height >> mipLevel);
    const size_t rowBytes = size_t {width} * bytesPerPixel;
    std::vector<uint8_t> bytes(rowBytes * height);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&bytes[y * rowBytes], static_cast<const uint8_t*>(mapped.pData) + size_t {y} * mapped.RowPitch,
                    rowBytes);
    mContext->Unmap(staging.get(), mipLevel);
    return bytes;
}

std::vector<Rgba> DeviceTest::ReadPixels(ID3D11Texture2D* texture, UINT mipLevel)
{
    const std::vector<uint8_t> bytes = ReadBytes(texture, mipLevel, sizeof(Rgba));
    std::vector<Rgba> pixels(bytes.size() / sizeof(Rgba));
    std::memcpy(pixels.data(), bytes.data(), bytes.size());
    return pixels;
}

std::vector<float> DeviceTest::ReadDepth()
{
    D3D11_TEXTURE2D_DESC desc {};
    mDepth->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    Ref<ID3D11Texture2D> staging;
    EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &staging));
    mContext->CopyResource(staging.get(), mDepth.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    EXPECT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    std::vector<float> depth(size_t {desc.Width} * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&depth[size_t {y} * desc.Width],
                    static_cast<const uint8_t*>(mapped.pData) + size_t {y} * mapped.RowPitch,
                    desc.Width * sizeof(float));
    mContext->Unmap(staging.get(), 0);
    return depth;
}

ID3D11VertexShader* DeviceTest::MakeVertexShader(const std::string& source, const std::string& entryPoint)
{
    const std::vector<uint8_t> code = Compile(source, entryPoint, "vs_5_0");
    ID3D11VertexShader* shader = nullptr;
    EXPECT_EQ(S_OK, mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &shader));
    return shader;
}

ID3D11PixelShader* DeviceTest::MakePixelShader(const std::string& source, const std::string& entryPoint)
{
    const std::vector<uint8_t> code = Compile(source, entryPoint, "ps_5_0");
    ID3D11PixelShader* shader = nullptr;
    EXPECT_EQ(S_OK, mDevice->CreatePixelShader(code.data(), code.size(), nullptr, &shader));
    return shader;
}

ID3D11Buffer* DeviceTest::MakeBuffer(UINT bindFlags, const void* data, UINT size, D3D11_USAGE usage)
{
    const D3D11_BUFFER_DESC desc {
        size, usage, bindFlags, usage == D3D11_USAGE_DYNAMIC ? UINT(D3D11_CPU_ACCESS_WRITE) : 0u, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial {data, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, data ? &initial : nullptr, &buffer));
    return buffer;
}

std::array<float, 4> DeviceTest::DispatchForFloat4(const std::string& readSource)
{
    const std::string source = readSource + R"(
RWBuffer<float4> result : register(u0);
[numthreads(1, 1, 1)]
void CSMain() { result[0] = Read(); }
)";
    const std::array<float, 4> unwritten {-1, -1, -1, -1};
    Ref<ID3D11Buffer> output(MakeBuffer(D3D11_BIND_UNORDERED_ACCESS, unwritten.data(), sizeof(unwritten)));
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc {};
    desc.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    desc.Buffer.NumElements = 1;
    Ref<ID3D11UnorderedAccessView> view;
    EXPECT_EQ(S_OK, mDevice->CreateUnorderedAccessView(output.get(), &desc, &view));
    const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> compute;
    EXPECT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &compute));
    ID3D11UnorderedAccessView* views[] = {view.get()};
    mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    mContext->CSSetShader(compute.get(), nullptr, 0);
    mContext->Dispatch(1, 1, 1);
    return ReadFloat4(output.get());
}

std::vector<uint8_t> DeviceTest::ReadBuffer(ID3D11Buffer* buffer)
{
    D3D11_BUFFER_DESC desc {};
    buffer->GetDesc(&desc);
    const D3D11_BUFFER_DESC stagingDesc {desc.ByteWidth, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    EXPECT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
    mContext->CopyResource(staging.get(), buffer);
    D3D11_MAPPED_SUBRESOURCE mapped {};
    std::vector<uint8_t> bytes(desc.ByteWidth);
    EXPECT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    if (mapped.pData)
        std::memcpy(bytes.data(), mapped.pData, bytes.size());
    mContext->Unmap(staging.get(), 0);
    return bytes;
}

std::array<float, 4> DeviceTest::ReadFloat4(ID3D11Buffer* buffer)
{
    const D3D11_BUFFER_DESC stagingDesc {16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    EXPECT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
    const D3D11_BOX first {0, 0, 0, 16, 1, 1};
    mContext->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, buffer, 0, &first);
    D3D11_MAPPED_SUBRESOURCE mapped {};
    std::array<float, 4> value {};
    EXPECT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    if (mapped.pData)
        std::memcpy(value.data(), mapped.pData, sizeof(value));
    mContext->Unmap(staging.get(), 0);
    return value;
}

} // namespace d3d11_test
