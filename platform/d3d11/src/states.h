// The four state objects. Each keeps its validated description; the context applies it to GL
// when a draw needs it. The sampler owns a GL sampler object.
#pragma once

#include <epoxy/gl.h>

#include "device_child.h"

namespace d3d11 {

class RasterizerState final : public DeviceChild<ID3D11RasterizerState> {
public:
    static HRESULT Validate(const D3D11_RASTERIZER_DESC& desc);
    static HRESULT Create(Device& device, const D3D11_RASTERIZER_DESC& desc, RasterizerState** state);
    static const D3D11_RASTERIZER_DESC& Defaults();

    void STDMETHODCALLTYPE GetDesc(D3D11_RASTERIZER_DESC* pDesc) override;
    const D3D11_RASTERIZER_DESC& Desc() const { return mDesc; }

private:
    RasterizerState(Device& device, const D3D11_RASTERIZER_DESC& desc);
    D3D11_RASTERIZER_DESC mDesc;
};

class DepthStencilState final : public DeviceChild<ID3D11DepthStencilState> {
public:
    static HRESULT Validate(const D3D11_DEPTH_STENCIL_DESC& desc);
    static HRESULT Create(Device& device, const D3D11_DEPTH_STENCIL_DESC& desc, DepthStencilState** state);
    static const D3D11_DEPTH_STENCIL_DESC& Defaults();

    void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_DESC* pDesc) override;
    const D3D11_DEPTH_STENCIL_DESC& Desc() const { return mDesc; }

private:
    DepthStencilState(Device& device, const D3D11_DEPTH_STENCIL_DESC& desc);
    D3D11_DEPTH_STENCIL_DESC mDesc;
};

class BlendState final : public DeviceChild<ID3D11BlendState> {
public:
    static HRESULT Validate(const D3D11_BLEND_DESC& desc);
    static HRESULT Create(Device& device, const D3D11_BLEND_DESC& desc, BlendState** state);
    static const D3D11_BLEND_DESC& Defaults();

    void STDMETHODCALLTYPE GetDesc(D3D11_BLEND_DESC* pDesc) override;
    const D3D11_BLEND_DESC& Desc() const { return mDesc; }

private:
    BlendState(Device& device, const D3D11_BLEND_DESC& desc);
    D3D11_BLEND_DESC mDesc;
};

class SamplerState final : public DeviceChild<ID3D11SamplerState> {
public:
    static HRESULT Validate(const D3D11_SAMPLER_DESC& desc);
    static HRESULT Create(Device& device, const D3D11_SAMPLER_DESC& desc, SamplerState** state);
    static const D3D11_SAMPLER_DESC& Defaults();
    // A GL sampler object for a validated description.
    static GLuint CreateGlSampler(const D3D11_SAMPLER_DESC& desc);

    void STDMETHODCALLTYPE GetDesc(D3D11_SAMPLER_DESC* pDesc) override;
    GLuint Name() const { return mName; }

private:
    SamplerState(Device& device, const D3D11_SAMPLER_DESC& desc);
    ~SamplerState() override;
    D3D11_SAMPLER_DESC mDesc;
    GLuint mName = 0;
};

} // namespace d3d11
