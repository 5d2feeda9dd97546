// Multisampled 2D textures: which sample counts a format has on this driver, the rules Direct3D
// puts on a multisampled texture's description, its GL storage, and how lines rasterise on it.
#pragma once

#include <d3d11.h>
#include <epoxy/gl.h>

#include "gl/formats.h"

namespace d3d11 {

class Device;
class Texture;
struct TextureDesc;

// Whether Direct3D lets a texture of this format have more than one sample at all.
bool MultisampleCapable(const gl::FormatInfo& format);

// The quality levels of sampleCount for a format: 1 where the driver offers that count (the
// standard pattern is the only one), else 0. One sample always has its one level.
UINT MultisampleQualityLevels(Device& device, const gl::FormatInfo& format, UINT sampleCount);

// The multisample bits of CheckFormatSupport.
UINT MultisampleFormatSupport(Device& device, const gl::FormatInfo& format);

// The description rules of a texture with SampleDesc.Count > 1 that need no driver: one level,
// default usage, no CPU access, initial data or unordered access.
bool CheckMultisampleDesc(const TextureDesc& desc, const gl::FormatInfo& format, bool hasInitialData);

// SampleDesc against what the driver offers for the format.
HRESULT CheckSampleDescOffered(Device& device, const TextureDesc& desc, const gl::FormatInfo& format);

// CopySubresourceRegion between textures of different sample counts, or of part of a
// multisampled subresource, is refused under call.
bool CheckMultisampleCopy(const char* call, const Texture& destination, const Texture& source, UINT x, UINT y,
                          const D3D11_BOX* box);

// GL multisample texture storage (target GL_TEXTURE_2D_MULTISAMPLE or its array) with the
// driver's fixed sample positions.
void AllocateMultisampleStorage(GLuint texture, GLenum target, const TextureDesc& desc, GLenum storageFormat);

// OMSetBlendState's SampleMask: which samples of a multisampled target a draw may write.
void ApplySampleMask(UINT mask);

// Direct3D multisamples triangles on a multisampled target whatever the rasterizer state says;
// lines only with MultisampleEnable (quadrilateral lines), else aliased or, with
// AntialiasedLineEnable, alpha-antialiased.
void ApplyLineRasterization(const D3D11_RASTERIZER_DESC& desc, GLenum mode);

} // namespace d3d11
