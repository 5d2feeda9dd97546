// What the Direct3D 11 tests share: an offscreen device whose release must leave nothing
// alive, render targets read back through staging copies, shaders compiled from source, and
// the debugger output of a stretch of test code.
#pragma once

#include <d3d11.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d11_test {

// One RGBA8 pixel as it lies in memory: red in the lowest byte.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);

// Releases the interface (if any) when it goes out of scope.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) : mObject(object) {}
    ~Ref() { Reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T** operator&()
    {
        Reset();
        return &mObject;
    }
    T* operator->() const { return mObject; }
    T* get() const { return mObject; }
    // Takes over a reference the caller owns.
    void Attach(T* object)
    {
        Reset();
        mObject = object;
    }
    explicit operator bool() const { return mObject != nullptr; }
    void Reset()
    {
        if (mObject)
            mObject->Release();
        mObject = nullptr;
    }

private:
    T* mObject = nullptr;
};

// The debugger output (stderr) written while it exists.
class DebugOutput {
public:
    DebugOutput();
    ~DebugOutput();
    DebugOutput(const DebugOutput&) = delete;
    DebugOutput& operator=(const DebugOutput&) = delete;
    std::string Stop();

private:
    bool mCapturing = true;
};

// Byte code as D3DX11 would return it, compiled with the HLSL stand-in; fails the test when
// the source does not compile.
std::vector<uint8_t> Compile(const std::string& source, const std::string& entryPoint, const std::string& profile);

// Point filtering, clamped addressing, every mip level: reads exactly the texel a coordinate
// names.
D3D11_SAMPLER_DESC PointClampSamplerDesc();

// The top-left width x height pixels of the window titled title on the test display as RGB
// bytes, from a screenshot (ImageMagick's import); empty when none can be taken.
std::vector<uint8_t> ScreenshotOfWindow(const std::string& title, UINT width, UINT height);

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 2D texture that can be rendered to and copied, with its view bound as target 0 and a
    // viewport over it.
    void UseRenderTarget(UINT width, UINT height, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM);
    // A D32_FLOAT depth buffer the size of the render target, bound with it.
    void UseDepthBuffer();
    // A subresource's texels, rows packed, through a staging copy and Map(READ).
    std::vector<uint8_t> ReadBytes(ID3D11Texture2D* texture, UINT mipLevel, UINT bytesPerPixel);
    std::vector<Rgba> ReadPixels(ID3D11Texture2D* texture, UINT mipLevel = 0);
    std::vector<Rgba> ReadTarget() { return ReadPixels(mTarget.get()); }
    std::vector<float> ReadDepth();
    Rgba PixelAt(const std::vector<Rgba>& pixels, UINT x, UINT y) const { return pixels[y * mTargetWidth + x]; }

    ID3D11VertexShader* MakeVertexShader(const std::string& source, const std::string& entryPoint = "VSMain");
    ID3D11PixelShader* MakePixelShader(const std::string& source, const std::string& entryPoint = "PSMain");
    ID3D11Buffer* MakeBuffer(UINT bindFlags, const void* data, UINT size, D3D11_USAGE usage = D3D11_USAGE_DEFAULT);
    // What one compute thread writes to u0, a one-element R32G32B32A32_FLOAT buffer that starts
    // as -1s, when it stores what readSource's `float4 Read()` returns.
    std::array<float, 4> DispatchForFloat4(const std::string& readSource);
    // A buffer's bytes, through a staging copy and Map(READ).
    std::vector<uint8_t> ReadBuffer(ID3D11Buffer* buffer);
    // A buffer's first 16 bytes as floats, through a staging copy and Map(READ).
    std::array<float, 4> ReadFloat4(ID3D11Buffer* buffer);

    ID3D11Device* mDevice = nullptr;
    ID3D11DeviceContext* mContext = nullptr;
    Ref<ID3D11Texture2D> mTarget;
    Ref<ID3D11RenderTargetView> mTargetView;
    Ref<ID3D11Texture2D> mDepth;
    Ref<ID3D11DepthStencilView> mDepthView;
    UINT mTargetWidth = 0;
    UINT mTargetHeight = 0;
};

} // namespace d3d11_test
