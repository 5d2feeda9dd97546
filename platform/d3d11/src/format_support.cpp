// CheckFormatSupport and CheckMultisampleQualityLevels, answered from the format table
// (gl/formats.cpp), from what this device implements (1D, 2D, 3D and cube textures as each
// format allows, buffers, no stream output) and from the sample counts the driver offers per
// format (multisample.cpp).
#include "buffer_shader_resource.h"
#include "debug_message.h"
#include "device.h"
#include "gl/formats.h"
#include "multisample.h"

namespace d3d11 {

namespace {

bool IsIndexFormat(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R16_UINT || format == DXGI_FORMAT_R32_UINT;
}

bool IsDisplayFormat(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
           format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB ||
           format == DXGI_FORMAT_R16G16B16A16_FLOAT || format == DXGI_FORMAT_R10G10B10A2_UNORM;
}

// What Direct3D 11 can store through a typed unordered-access view of each kind of format: the
// renderable ones and the SNORM ones, which GL images of textures take and typed buffer views
// encode (gl/element_codec.cpp).
bool IsTypedUavFormat(const gl::FormatInfo& info)
{
    const bool snorm = info.kind == gl::ComponentKind::Float &&
                       (info.pixelType == GL_BYTE || info.pixelType == GL_SHORT);
    return !info.typeless && !info.compressed && !info.depth && (info.renderable || snorm) &&
           info.format != DXGI_FORMAT_R8G8B8A8_UNORM_SRGB && info.format != DXGI_FORMAT_B8G8R8A8_UNORM_SRGB &&
           info.format != DXGI_FORMAT_B8G8R8A8_UNORM;
}

// The view formats Direct3D compares (SampleCmp, GatherCmp): of depth textures, and R32_FLOAT and
// R16_UNORM of colour ones too, which the device compares through a depth copy (gl/depth_copy.h).
bool ComparedLikeDepth(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R32_FLOAT || format == DXGI_FORMAT_R16_UNORM ||
           format == DXGI_FORMAT_R24_UNORM_X8_TYPELESS;
}

// The typeless formats of the depth families, which volumes cannot hold either.
bool DepthTypeless(const gl::FormatInfo& info)
{
    return info.format == DXGI_FORMAT_R24G8_TYPELESS || info.format == DXGI_FORMAT_R32G8X24_TYPELESS;
}

UINT SupportOf(const gl::FormatInfo& info)
{
    UINT support = D3D11_FORMAT_SUPPORT_CPU_LOCKABLE | D3D11_FORMAT_SUPPORT_MIP | D3D11_FORMAT_SUPPORT_TEXTURE2D |
                   D3D11_FORMAT_SUPPORT_TEXTURECUBE | D3D11_FORMAT_SUPPORT_CAST_WITHIN_BIT_LAYOUT;
    // Direct3D has no block-compressed 1D textures.
    if (!info.compressed)
        support |= D3D11_FORMAT_SUPPORT_TEXTURE1D;
    if (!info.depth && !DepthTypeless(info))
        support |= D3D11_FORMAT_SUPPORT_TEXTURE3D;
    if (info.typeless)
        return support;
    const bool integer = info.kind != gl::ComponentKind::Float;
    if (!info.compressed && !info.depth)
        support |= D3D11_FORMAT_SUPPORT_SHADER_LOAD;
    if (TypedElementsOf(info))
        support |= D3D11_FORMAT_SUPPORT_BUFFER;
    if (info.components > 0)
        support |= D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER;
    if (IsIndexFormat(info.format))
        support |= D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER;
    if (info.depth) {
        support |= D3D11_FORMAT_SUPPORT_DEPTH_STENCIL;
        return support;
    }
    if (!integer)
        support |= D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_SHADER_GATHER;
    if (ComparedLikeDepth(info.format))
        support |= D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON | D3D11_FORMAT_SUPPORT_SHADER_GATHER_COMPARISON;
    if (info.renderable) {
        support |= D3D11_FORMAT_SUPPORT_RENDER_TARGET;
        if (!integer)
            support |= D3D11_FORMAT_SUPPORT_BLENDABLE | D3D11_FORMAT_SUPPORT_MIP_AUTOGEN;
    }
    if (IsDisplayFormat(info.format))
        support |= D3D11_FORMAT_SUPPORT_DISPLAY | D3D11_FORMAT_SUPPORT_BACK_BUFFER_CAST;
    if (IsTypedUavFormat(info))
        support |= D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW;
    return support;
}

} // namespace

HRESULT Device::CheckFormatSupport(DXGI_FORMAT Format, UINT* pFormatSupport)
{
    if (!pFormatSupport) {
        Report("CheckFormatSupport: pFormatSupport is null");
        return E_INVALIDARG;
    }
    const gl::FormatInfo* info = gl::FindFormat(Format);
    if (!info || !info->internalFormat) {
        *pFormatSupport = 0;
        return E_FAIL;
    }
    *pFormatSupport = SupportOf(*info) | MultisampleFormatSupport(*this, *info);
    return S_OK;
}

HRESULT Device::CheckMultisampleQualityLevels(DXGI_FORMAT Format, UINT SampleCount, UINT* pNumQualityLevels)
{
    if (!pNumQualityLevels) {
        Report("CheckMultisampleQualityLevels: pNumQualityLevels is null");
        return E_INVALIDARG;
    }
    *pNumQualityLevels = 0;
    const gl::FormatInfo* info = gl::FindFormat(Format);
    if (!info || !info->internalFormat || SampleCount == 0 || SampleCount > 32) {
        Report("CheckMultisampleQualityLevels: format %d with %u samples is not valid", static_cast<int>(Format),
               SampleCount);
        return E_FAIL;
    }
    *pNumQualityLevels = MultisampleQualityLevels(*this, *info, SampleCount);
    return S_OK;
}

} // namespace d3d11
