#include "states.h"

#include <algorithm>
#include <cmath>

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "gl/enums.h"

namespace d3d11 {

// --- Rasterizer ---

const D3D11_RASTERIZER_DESC& RasterizerState::Defaults()
{
    static const D3D11_RASTERIZER_DESC defaults {
        D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
    return defaults;
}

HRESULT RasterizerState::Validate(const D3D11_RASTERIZER_DESC& desc)
{
    if (gl::FillMode(desc.FillMode) == gl::kInvalid) {
        Report("CreateRasterizerState: FillMode %d is not a D3D11_FILL_MODE", static_cast<int>(desc.FillMode));
        return E_INVALIDARG;
    }
    if (!gl::ValidCullMode(desc.CullMode)) {
        Report("CreateRasterizerState: CullMode %d is not a D3D11_CULL_MODE", static_cast<int>(desc.CullMode));
        return E_INVALIDARG;
    }
    if (std::isnan(desc.DepthBiasClamp) || std::isnan(desc.SlopeScaledDepthBias)) {
        Report("CreateRasterizerState: DepthBiasClamp and SlopeScaledDepthBias must be numbers");
        return E_INVALIDARG;
    }
    return S_OK;
}

RasterizerState::RasterizerState(Device& device, const D3D11_RASTERIZER_DESC& desc)
    : DeviceChild(device, "ID3D11RasterizerState"), mDesc(desc)
{
}

HRESULT RasterizerState::Create(Device& device, const D3D11_RASTERIZER_DESC& desc, RasterizerState** state)
{
    const HRESULT valid = Validate(desc);
    if (SUCCEEDED(valid))
        *state = new RasterizerState(device, desc);
    return valid;
}

void RasterizerState::GetDesc(D3D11_RASTERIZER_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

// --- Depth-stencil ---

const D3D11_DEPTH_STENCIL_DESC& DepthStencilState::Defaults()
{
    static const D3D11_DEPTH_STENCIL_DESC defaults {
        TRUE,
        D3D11_DEPTH_WRITE_MASK_ALL,
        D3D11_COMPARISON_LESS,
        FALSE,
        D3D11_DEFAULT_STENCIL_READ_MASK,
        D3D11_DEFAULT_STENCIL_WRITE_MASK,
        {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS},
        {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS}};
    return defaults;
}

namespace {

bool ValidStencilFace(const char* face, const D3D11_DEPTH_STENCILOP_DESC& desc)
{
    if (gl::StencilOp(desc.StencilFailOp) == gl::kInvalid || gl::StencilOp(desc.StencilDepthFailOp) == gl::kInvalid ||
        gl::StencilOp(desc.StencilPassOp) == gl::kInvalid) {
        Report("CreateDepthStencilState: %s has a stencil operation that is not a D3D11_STENCIL_OP", face);
        return false;
    }
    if (gl::ComparisonFunc(desc.StencilFunc) == gl::kInvalid) {
        Report("CreateDepthStencilState: %s.StencilFunc %d is not a D3D11_COMPARISON_FUNC", face,
               static_cast<int>(desc.StencilFunc));
        return false;
    }
    return true;
}

} // namespace

HRESULT DepthStencilState::Validate(const D3D11_DEPTH_STENCIL_DESC& desc)
{
    if (desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ZERO && desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ALL) {
        Report("CreateDepthStencilState: DepthWriteMask %d is not a D3D11_DEPTH_WRITE_MASK",
               static_cast<int>(desc.DepthWriteMask));
        return E_INVALIDARG;
    }
    if (desc.DepthEnable && gl::ComparisonFunc(desc.DepthFunc) == gl::kInvalid) {
        Report("CreateDepthStencilState: DepthFunc %d is not a D3D11_COMPARISON_FUNC",
               static_cast<int>(desc.DepthFunc));
        return E_INVALIDARG;
    }
    if (desc.StencilEnable &&
        (!ValidStencilFace("FrontFace", desc.FrontFace) || !ValidStencilFace("BackFace", desc.BackFace)))
        return E_INVALIDARG;
    return S_OK;
}

DepthStencilState::DepthStencilState(Device& device, const D3D11_DEPTH_STENCIL_DESC& desc)
    : DeviceChild(device, "ID3D11DepthStencilState"), mDesc(desc)
{
}

HRESULT DepthStencilState::Create(Device& device, const D3D11_DEPTH_STENCIL_DESC& desc, DepthStencilState** state)
{
    const HRESULT valid = Validate(desc);
    if (SUCCEEDED(valid))
        *state = new DepthStencilState(device, desc);
    return valid;
}

void DepthStencilState::GetDesc(D3D11_DEPTH_STENCIL_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

// --- Blend ---

const D3D11_BLEND_DESC& BlendState::Defaults()
{
    static const D3D11_BLEND_DESC defaults = [] {
        D3D11_BLEND_DESC desc {};
        for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
            target = {FALSE,           D3D11_BLEND_ONE,  D3D11_BLEND_ZERO,   D3D11_BLEND_OP_ADD,
                      D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
        return desc;
    }();
    return defaults;
}

namespace {

bool IsColorFactor(D3D11_BLEND blend)
{
    switch (blend) {
    case D3D11_BLEND_SRC_COLOR:
    case D3D11_BLEND_INV_SRC_COLOR:
    case D3D11_BLEND_DEST_COLOR:
    case D3D11_BLEND_INV_DEST_COLOR:
    case D3D11_BLEND_SRC1_COLOR:
    case D3D11_BLEND_INV_SRC1_COLOR: return true;
    default: return false;
    }
}

} // namespace

HRESULT BlendState::Validate(const D3D11_BLEND_DESC& desc)
{
    const int targets = desc.IndependentBlendEnable ? 8 : 1;
    for (int i = 0; i < targets; ++i) {
        const D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[i];
        if (target.RenderTargetWriteMask > D3D11_COLOR_WRITE_ENABLE_ALL) {
            Report("CreateBlendState: RenderTarget[%d].RenderTargetWriteMask 0x%X is invalid", i,
                   target.RenderTargetWriteMask);
            return E_INVALIDARG;
        }
        if (!target.BlendEnable)
            continue;
        if (gl::BlendFactor(target.SrcBlend) == gl::kInvalid || gl::BlendFactor(target.DestBlend) == gl::kInvalid ||
            gl::BlendFactor(target.SrcBlendAlpha) == gl::kInvalid ||
            gl::BlendFactor(target.DestBlendAlpha) == gl::kInvalid) {
            Report("CreateBlendState: RenderTarget[%d] has a blend factor that is not a D3D11_BLEND", i);
            return E_INVALIDARG;
        }
        if (IsColorFactor(target.SrcBlendAlpha) || IsColorFactor(target.DestBlendAlpha)) {
            Report("CreateBlendState: RenderTarget[%d] uses a colour factor for alpha", i);
            return E_INVALIDARG;
        }
        if (gl::BlendOp(target.BlendOp) == gl::kInvalid || gl::BlendOp(target.BlendOpAlpha) == gl::kInvalid) {
            Report("CreateBlendState: RenderTarget[%d] has an operation that is not a D3D11_BLEND_OP", i);
            return E_INVALIDARG;
        }
    }
    return S_OK;
}

BlendState::BlendState(Device& device, const D3D11_BLEND_DESC& desc)
    : DeviceChild(device, "ID3D11BlendState"), mDesc(desc)
{
    if (!mDesc.IndependentBlendEnable) {
        for (D3D11_RENDER_TARGET_BLEND_DESC& target : mDesc.RenderTarget)
            target = desc.RenderTarget[0];
    }
}

HRESULT BlendState::Create(Device& device, const D3D11_BLEND_DESC& desc, BlendState** state)
{
    const HRESULT valid = Validate(desc);
    if (SUCCEEDED(valid))
        *state = new BlendState(device, desc);
    return valid;
}

void BlendState::GetDesc(D3D11_BLEND_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

// --- Sampler ---

const D3D11_SAMPLER_DESC& SamplerState::Defaults()
{
    static const D3D11_SAMPLER_DESC defaults {D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                              D3D11_TEXTURE_ADDRESS_CLAMP,
                                              D3D11_TEXTURE_ADDRESS_CLAMP,
                                              D3D11_TEXTURE_ADDRESS_CLAMP,
                                              0.0f,
                                              1,
                                              D3D11_COMPARISON_NEVER,
                                              {1.0f, 1.0f, 1.0f, 1.0f},
                                              -D3D11_FLOAT32_MAX,
                                              D3D11_FLOAT32_MAX};
    return defaults;
}

HRESULT SamplerState::Validate(const D3D11_SAMPLER_DESC& desc)
{
    gl::SamplerFilter filter {};
    if (!gl::Filter(desc.Filter, filter)) {
        Report("CreateSamplerState: Filter 0x%X is not a D3D11_FILTER", static_cast<unsigned>(desc.Filter));
        return E_INVALIDARG;
    }
    if (gl::AddressMode(desc.AddressU) == gl::kInvalid || gl::AddressMode(desc.AddressV) == gl::kInvalid ||
        gl::AddressMode(desc.AddressW) == gl::kInvalid) {
        Report("CreateSamplerState: an address mode (%d, %d, %d) is not a D3D11_TEXTURE_ADDRESS_MODE",
               static_cast<int>(desc.AddressU), static_cast<int>(desc.AddressV), static_cast<int>(desc.AddressW));
        return E_INVALIDARG;
    }
    if (desc.MaxAnisotropy > D3D11_REQ_MAXANISOTROPY) {
        Report("CreateSamplerState: MaxAnisotropy %u exceeds %d", desc.MaxAnisotropy, D3D11_REQ_MAXANISOTROPY);
        return E_INVALIDARG;
    }
    if (!(desc.MipLODBias >= -16.0f && desc.MipLODBias <= 15.99f)) {
        Report("CreateSamplerState: MipLODBias %g is outside [-16, 15.99]", static_cast<double>(desc.MipLODBias));
        return E_INVALIDARG;
    }
    if (filter.comparison && gl::ComparisonFunc(desc.ComparisonFunc) == gl::kInvalid) {
        Report("CreateSamplerState: ComparisonFunc %d is not a D3D11_COMPARISON_FUNC",
               static_cast<int>(desc.ComparisonFunc));
        return E_INVALIDARG;
    }
    if (std::isnan(desc.MinLOD) || std::isnan(desc.MaxLOD)) {
        Report("CreateSamplerState: MinLOD and MaxLOD must be numbers");
        return E_INVALIDARG;
    }
    return S_OK;
}

GLuint SamplerState::CreateGlSampler(const D3D11_SAMPLER_DESC& desc)
{
    gl::SamplerFilter filter {};
    gl::Filter(desc.Filter, filter);
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter.minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter.magFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(gl::AddressMode(desc.AddressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(gl::AddressMode(desc.AddressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(gl::AddressMode(desc.AddressW)));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, desc.MipLODBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, desc.MinLOD);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, desc.MaxLOD);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, desc.BorderColor);
    if (filter.anisotropic && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            static_cast<GLfloat>(std::max(1u, desc.MaxAnisotropy)));
    if (filter.comparison) {
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC,
                            static_cast<GLint>(gl::ComparisonFunc(desc.ComparisonFunc)));
    }
    return sampler;
}

SamplerState::SamplerState(Device& device, const D3D11_SAMPLER_DESC& desc)
    : DeviceChild(device, "ID3D11SamplerState"), mDesc(desc)
{
}

HRESULT SamplerState::Create(Device& device, const D3D11_SAMPLER_DESC& desc, SamplerState** state)
{
    const HRESULT valid = Validate(desc);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    SamplerState* created = new SamplerState(device, desc);
    created->mName = CreateGlSampler(desc);
    *state = created;
    return S_OK;
}

SamplerState::~SamplerState()
{
    const GlScope glScope(mDevice);
    mDevice.ForgetObject(Id());
    glDeleteSamplers(1, &mName);
}

void SamplerState::GetDesc(D3D11_SAMPLER_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

} // namespace d3d11
