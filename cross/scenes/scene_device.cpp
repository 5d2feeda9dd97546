/*
 * Owns the Direct3D 11 device with its colour target and depth buffer, and makes the shaders,
 * buffers, textures and samplers that scenes draw with. The constructor only creates objects:
 * Reset binds and clears the targets, so it comes before a scene's draws, and ReadTarget then
 * copies the colour target to the CPU through a staging texture. A failed HRESULT given to Check
 * ends the process, while ComputeShaderIfCompiled passes a compile failure on as an empty
 * reference.
 */
#include "scene_device.h"

#include <d3dx11.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace scenes {

// Returns only on success, so code after a check can use the results untested. Success codes other
// than S_OK, such as S_FALSE, pass too.
void Check(HRESULT hr, const char* callText)
{
    if (SUCCEEDED(hr))
        return;
    std::fprintf(stderr, "scenes: %s failed with 0x%08X\n", callText, static_cast<unsigned>(hr));
    std::exit(EXIT_FAILURE);
}

SceneDevice::SceneDevice()
{
    // With 11_0 as the only level offered, creation fails on lesser hardware instead of falling
    // back; the cs_5_0 shaders need this level.
    const D3D_FEATURE_LEVEL wanted = D3D_FEATURE_LEVEL_11_0;
    D3D_FEATURE_LEVEL level = {};
    SCENE_CHECK(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &wanted, 1, D3D11_SDK_VERSION,
                                  mDevice.Out(), &level, mContext.Out()));

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET;
    SCENE_CHECK(mDevice->CreateTexture2D(&desc, nullptr, mTarget.Out()));
    SCENE_CHECK(mDevice->CreateRenderTargetView(mTarget.get(), nullptr, mTargetView.Out()));

    // The description is reused so that size and format match the target, as CopyResource
    // requires. A staging texture may have no bind flags.
    desc.BindFlags = 0;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    SCENE_CHECK(mDevice->CreateTexture2D(&desc, nullptr, mStaging.Out()));

    // CPU access has to be cleared again, since default usage does not allow it. Size and sample
    // count stay those of the colour target, with which this buffer is bound.
    desc.Format = DXGI_FORMAT_D32_FLOAT;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.CPUAccessFlags = 0;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    SCENE_CHECK(mDevice->CreateTexture2D(&desc, nullptr, mDepth.Out()));
    SCENE_CHECK(mDevice->CreateDepthStencilView(mDepth.get(), nullptr, mDepthView.Out()));
}

SceneDevice::~SceneDevice()
{
    if (mContext)
        mContext->ClearState();
}

void SceneDevice::Reset()
{
    // Comes first because it drops all bindings, including the targets and viewport set next;
    // nothing bound by an earlier scene carries over.
    mContext->ClearState();
    ID3D11RenderTargetView* targets[] = {mTargetView.get()};
    mContext->OMSetRenderTargets(1, targets, mDepthView.get());
    SetViewport(0, 0, float(kWidth), float(kHeight));
    // Alpha is cleared to 0 as well, so an untouched pixel reads back as four zero bytes.
    const float black[4] = {0, 0, 0, 0};
    mContext->ClearRenderTargetView(mTargetView.get(), black);
    mContext->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

std::vector<uint8_t> SceneDevice::Compile(const char* source, const char* entry, const char* profile, bool required)
{
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    const HRESULT hr = D3DX11CompileFromMemory(source, std::strlen(source), "scene.hlsl", nullptr, nullptr, entry,
                                               profile, 0, 0, nullptr, &code, &errors, nullptr);
    // Printed before the result is examined, because the compiler can also return warnings for a
    // shader that compiled.
    if (errors) {
        std::fprintf(stderr, "scenes: %s (%s): %s\n", entry, profile,
                     static_cast<const char*>(errors->GetBufferPointer()));
        errors->Release();
    }
    // The empty vector is the failure signal that ComputeShaderIfCompiled tests for.
    if (FAILED(hr) && !required)
        return {};
    Check(hr, "D3DX11CompileFromMemory");
    const uint8_t* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
    std::vector<uint8_t> result(bytes, bytes + code->GetBufferSize());
    code->Release();
    return result;
}

ComRef<ID3D11VertexShader> SceneDevice::VertexShader(const char* source, const char* entry,
                                                     std::vector<uint8_t>* byteCode)
{
    std::vector<uint8_t> code = Compile(source, entry, "vs_4_0");
    ComRef<ID3D11VertexShader> shader;
    SCENE_CHECK(mDevice->CreateVertexShader(code.data(), code.size(), nullptr, shader.Out()));
    // Moved out only after the shader is created, since creation reads these bytes.
    if (byteCode)
        *byteCode = std::move(code);
    return shader;
}

ComRef<ID3D11PixelShader> SceneDevice::PixelShader(const char* source, const char* entry)
{
    const std::vector<uint8_t> code = Compile(source, entry, "ps_4_0");
    ComRef<ID3D11PixelShader> shader;
    SCENE_CHECK(mDevice->CreatePixelShader(code.data(), code.size(), nullptr, shader.Out()));
    return shader;
}

ComRef<ID3D11ComputeShader> SceneDevice::ComputeShader(const char* source, const char* entry)
{
    const std::vector<uint8_t> code = Compile(source, entry, "cs_5_0");
    ComRef<ID3D11ComputeShader> shader;
    SCENE_CHECK(mDevice->CreateComputeShader(code.data(), code.size(), nullptr, shader.Out()));
    return shader;
}

ComRef<ID3D11ComputeShader> SceneDevice::ComputeShaderIfCompiled(const char* source, const char* entry)
{
    const std::vector<uint8_t> code = Compile(source, entry, "cs_5_0", false);
    ComRef<ID3D11ComputeShader> shader;
    if (!code.empty())
        SCENE_CHECK(mDevice->CreateComputeShader(code.data(), code.size(), nullptr, shader.Out()));
    return shader;
}

// The data must hold at least size bytes, and for a constant buffer size must be a multiple of 16.
ComRef<ID3D11Buffer> SceneDevice::Buffer(UINT bindFlags, const void* data, UINT size)
{
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    const D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
    ComRef<ID3D11Buffer> buffer;
    SCENE_CHECK(mDevice->CreateBuffer(&desc, &initial, buffer.Out()));
    return buffer;
}

ComRef<ID3D11ShaderResourceView> SceneDevice::Texture(UINT width, UINT height,
                                                      const std::vector<std::vector<uint32_t>>& levels)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = UINT(levels.size());
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    std::vector<D3D11_SUBRESOURCE_DATA> initial;
    // Tracks each level's row pitch, halving the width down to 1: a 4 x 16 texture has widths 4,
    // 2, 1, 1, 1 and pitches 16, 8, 4, 4, 4.
    UINT levelWidth = width;
    for (const std::vector<uint32_t>& level : levels) {
        initial.push_back({level.data(), levelWidth * 4, 0});
        levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
    }
    ComRef<ID3D11Texture2D> texture;
    SCENE_CHECK(mDevice->CreateTexture2D(&desc, initial.data(), texture.Out()));
    ComRef<ID3D11ShaderResourceView> view;
    SCENE_CHECK(mDevice->CreateShaderResourceView(texture.get(), nullptr, view.Out()));
    return view;
}

ComRef<ID3D11SamplerState> SceneDevice::Sampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address)
{
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = filter;
    desc.AddressU = address;
    desc.AddressV = address;
    desc.AddressW = address;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    // Left at zero, this would clamp sampling to the largest mip level.
    desc.MaxLOD = D3D11_FLOAT32_MAX;
    ComRef<ID3D11SamplerState> sampler;
    SCENE_CHECK(mDevice->CreateSamplerState(&desc, sampler.Out()));
    return sampler;
}

void SceneDevice::SetViewport(float x, float y, float width, float height)
{
    const D3D11_VIEWPORT viewport = {x, y, width, height, 0, 1};
    mContext->RSSetViewports(1, &viewport);
}

std::vector<uint8_t> SceneDevice::ReadTarget()
{
    mContext->CopyResource(mStaging.get(), mTarget.get());
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Mapping for reading waits until the GPU has finished the copy.
    SCENE_CHECK(mContext->Map(mStaging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    // Copied row by row because RowPitch may exceed kWidth * 4; the result has no padding.
    for (UINT y = 0; y < kHeight; ++y)
        std::memcpy(&pixels[size_t(y) * kWidth * 4],
                    static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, kWidth * 4);
    mContext->Unmap(mStaging.get(), 0);
    return pixels;
}

} // namespace scenes
