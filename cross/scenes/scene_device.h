// The device every picture scene draws with: a small colour target with a depth buffer, shader
// compilation from HLSL text, buffers and textures from memory, and the target read back as
// RGBA8 rows, top row first. A failed call ends the program with its call text, so that a
// scene never writes a picture of a half-made state.
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "com_ref.h"

namespace scenes {

// Checks the result of a Direct3D call; on failure prints the call text and the code and exits.
void Check(HRESULT hr, const char* callText);
#define SCENE_CHECK(call) ::scenes::Check((call), #call)

class SceneDevice {
public:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 64;

    SceneDevice();
    SceneDevice(const SceneDevice&) = delete;
    SceneDevice& operator=(const SceneDevice&) = delete;
    ~SceneDevice();

    // Back to a fresh start: default states, the whole target as viewport, both buffers
    // cleared (colour to black with zero alpha, depth to 1).
    void Reset();

    ComRef<ID3D11VertexShader> VertexShader(const char* source, const char* entry,
                                            std::vector<uint8_t>* byteCode = nullptr);
    ComRef<ID3D11PixelShader> PixelShader(const char* source, const char* entry);
    ComRef<ID3D11ComputeShader> ComputeShader(const char* source, const char* entry);
    // Null, after the compiler's message, when the source does not compile (a scene whose
    // shader one implementation's compiler cannot read then draws nothing).
    ComRef<ID3D11ComputeShader> ComputeShaderIfCompiled(const char* source, const char* entry);
    ComRef<ID3D11Buffer> Buffer(UINT bindFlags, const void* data, UINT size);
    ComRef<ID3D11ShaderResourceView> Texture(UINT width, UINT height, const std::vector<std::vector<uint32_t>>& levels);
    ComRef<ID3D11SamplerState> Sampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address);

    void SetViewport(float x, float y, float width, float height);
    // The target's pixels as R, G, B, A bytes.
    std::vector<uint8_t> ReadTarget();

    ID3D11Device* device() const { return mDevice.get(); }
    ID3D11DeviceContext* context() const { return mContext.get(); }
    ID3D11RenderTargetView* targetView() const { return mTargetView.get(); }
    ID3D11DepthStencilView* depthView() const { return mDepthView.get(); }

private:
    std::vector<uint8_t> Compile(const char* source, const char* entry, const char* profile, bool required = true);

    ComRef<ID3D11Device> mDevice;
    ComRef<ID3D11DeviceContext> mContext;
    ComRef<ID3D11Texture2D> mTarget;
    ComRef<ID3D11RenderTargetView> mTargetView;
    ComRef<ID3D11Texture2D> mDepth;
    ComRef<ID3D11DepthStencilView> mDepthView;
    ComRef<ID3D11Texture2D> mStaging;
};

} // namespace scenes
