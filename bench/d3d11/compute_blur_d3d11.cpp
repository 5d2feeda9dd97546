/*
 * Blurs one RGBA8 picture with a compute shader driven through the Direct3D 11 interfaces. Create
 * compiles the HLSL at run time, uploads the source and leaves the shader and views bound, so that
 * Run has only to dispatch and Read copies the result back to the CPU. Run and Read use the device
 * and context unchecked, so they may follow only a Create that returned true.
 */
#include <hlsl/bytecode.h>
#include <hlsl/compiler.h>

#include <cstdio>
#include <cstring>

#include "compute_blur.h"

namespace bench {

namespace {

// Clamping repeats the border texels, so 25 samples are summed everywhere and the divisor holds at
// the edges too: at (0, 0) the corner texel counts 3 x 3 = 9 times. The literal sizes must change
// together with kBlurWidth and kBlurHeight.
const char* kBlurShader = R"(
Texture2D<float4> source : register(t0);
RWTexture2D<float4> target : register(u0);
[numthreads(16, 16, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= 1920 || id.y >= 1080)
        return;
    float4 sum = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            sum += source.Load(int3(clamp(int2(id.xy) + int2(dx, dy), int2(0, 0), int2(1919, 1079)), 0));
    target[id.xy] = sum / 25;
}
)";

template <typename T>
void ReleaseInterface(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

// A false return leaves whatever was made so far in the members for the destructor to release. The
// source must hold kBlurWidth * kBlurHeight texels, because the upload reads that many.
bool D3D11Blur::Create(const std::vector<uint32_t>& source)
{
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &mDevice,
                                 nullptr, &mContext))) {
        std::fprintf(stderr, "bench_compute_blur: no Direct3D 11 device\n");
        return false;
    }
    const hlsl::CompileResult compiled = hlsl::CompileSource(kBlurShader, "blur.hlsl", "CSMain", "cs_5_0", {});
    if (!compiled.succeeded) {
        std::fprintf(stderr, "bench_compute_blur: the blur does not compile: %s\n", compiled.messages.c_str());
        return false;
    }
    const std::vector<uint8_t> code = hlsl::Serialize(compiled.bytecode);
    D3D11_TEXTURE2D_DESC desc {kBlurWidth,
                               kBlurHeight,
                               1,
                               1,
                               DXGI_FORMAT_R8G8B8A8_UNORM,
                               {1, 0},
                               D3D11_USAGE_DEFAULT,
                               D3D11_BIND_SHADER_RESOURCE,
                               0,
                               0};
    const D3D11_SUBRESOURCE_DATA initial {source.data(), kBlurWidth * 4, 0};
    bool made = SUCCEEDED(mDevice->CreateTexture2D(&desc, &initial, &mSource));
    desc.BindFlags = D3D11_BIND_UNORDERED_ACCESS;
    made = made && SUCCEEDED(mDevice->CreateTexture2D(&desc, nullptr, &mTarget)) &&
           SUCCEEDED(mDevice->CreateShaderResourceView(mSource, nullptr, &mSourceView)) &&
           SUCCEEDED(mDevice->CreateUnorderedAccessView(mTarget, nullptr, &mTargetView)) &&
           SUCCEEDED(mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &mShader));
    if (!made) {
        std::fprintf(stderr, "bench_compute_blur: the stand-in's textures, views or shader cannot be made\n");
        return false;
    }
    mContext->CSSetShader(mShader, nullptr, 0);
    mContext->CSSetShaderResources(0, 1, &mSourceView);
    mContext->CSSetUnorderedAccessViews(0, 1, &mTargetView, nullptr);
    return true;
}

D3D11Blur::~D3D11Blur()
{
    // ClearState makes the context let go of the shader and views that Create bound, before the
    // members' own references go.
    if (mContext)
        mContext->ClearState();
    ReleaseInterface(mShader);
    ReleaseInterface(mTargetView);
    ReleaseInterface(mSourceView);
    ReleaseInterface(mTarget);
    ReleaseInterface(mSource);
    ReleaseInterface(mContext);
    ReleaseInterface(mDevice);
}

void D3D11Blur::Run()
{
    // Rounding up covers a last partial group: 1080 rows give 1095 / 16 = 68 groups, or 1088 rows,
    // and the shader returns early for the 8 beyond the picture.
    mContext->Dispatch((kBlurWidth + 15) / 16, (kBlurHeight + 15) / 16, 1);
    glFinish(); // the stand-in's context is current after its calls
}

std::vector<uint32_t> D3D11Blur::Read()
{
    // The target was made without CPU access, so its pixels go through a staging texture of the
    // same size and format, as CopyResource requires.
    D3D11_TEXTURE2D_DESC desc {
        kBlurWidth, kBlurHeight,           1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING,
        0,          D3D11_CPU_ACCESS_READ, 0};
    ID3D11Texture2D* staging = nullptr;
    std::vector<uint32_t> pixels;
    if (FAILED(mDevice->CreateTexture2D(&desc, nullptr, &staging)))
        return pixels;
    mContext->CopyResource(staging, mTarget);
    D3D11_MAPPED_SUBRESOURCE mapped {};
    if (SUCCEEDED(mContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        pixels.resize(size_t {kBlurWidth} * kBlurHeight);
        // Rows are copied singly because RowPitch may exceed the 7680 bytes of a packed row.
        for (unsigned y = 0; y < kBlurHeight; ++y)
            std::memcpy(&pixels[size_t {y} * kBlurWidth],
                        static_cast<const uint8_t*>(mapped.pData) + size_t {y} * mapped.RowPitch, kBlurWidth * 4);
        mContext->Unmap(staging, 0);
    }
    staging->Release();
    return pixels;
}

} // namespace bench
