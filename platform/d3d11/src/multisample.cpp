/*
 * Decides which textures may be multisampled and with how many samples, allocates their GL
 * storage, and sets the GL state that governs samples while drawing. The checks come in layers:
 * MultisampleCapable looks at the format alone, CheckMultisampleDesc adds the rules on the
 * description, and MultisampleQualityLevels asks the driver, with CheckSampleDescOffered and
 * MultisampleFormatSupport built on its answer. The storage and Apply functions open no GlScope of
 * their own, so their caller must already have the GL context current.
 */
#include "multisample.h"

#include <array>

#include "debug_message.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

namespace {

// Looks for an exact match in the driver's list of counts. With 8, 4 and 2 listed, 4 is offered
// but 6 is not, although GL itself might round such a request up. Needs a current GL context.
bool DriverOffers(const gl::FormatInfo& format, UINT sampleCount)
{
    const GLenum storage = gl::StorageFormat(format, format.depth);
    GLint countsListed = 0;
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, storage, GL_NUM_SAMPLE_COUNTS, 1, &countsListed);
    // The buffer size passed to GL cuts off a list longer than sixteen, and the loop stops at
    // whichever of the two lengths is smaller.
    std::array<GLint, 16> counts {};
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, storage, GL_SAMPLES, static_cast<GLsizei>(counts.size()),
                          counts.data());
    for (GLint i = 0; i < countsListed && i < static_cast<GLint>(counts.size()); ++i) {
        if (counts[static_cast<size_t>(i)] == static_cast<GLint>(sampleCount))
            return true;
    }
    return false;
}

bool IsLineMode(GLenum mode)
{
    return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINES_ADJACENCY || mode == GL_LINE_STRIP_ADJACENCY;
}

} // namespace

bool MultisampleCapable(const gl::FormatInfo& format)
{
    // The three-component 32-bit family is refused whole, before its renderable flag is looked at.
    if (format.compressed || format.internalFormat == 0 || format.family == DXGI_FORMAT_R32G32B32_TYPELESS)
        return false;
    // A typeless format passes because its views supply the type later.
    return format.renderable || format.depth || format.typeless;
}

UINT MultisampleQualityLevels(Device& device, const gl::FormatInfo& format, UINT sampleCount)
{
    if (sampleCount == 1)
        return format.typeless ? 0 : 1;
    if (!MultisampleCapable(format))
        return 0;
    // The context is entered only here, after the answers that need no driver.
    const GlScope glScope(device);
    return DriverOffers(format, sampleCount) ? 1 : 0;
}

UINT MultisampleFormatSupport(Device& device, const gl::FormatInfo& format)
{
    // Four samples stand for the format as a whole, because the support bits carry no sample
    // count. A driver that lists only 2 for a format therefore gets none of these bits.
    if (format.typeless || MultisampleQualityLevels(device, format, 4) == 0)
        return 0;
    UINT support = D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET;
    if (!format.depth)
        support |= D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD;
    // Resolving averages samples, so integer formats go without this bit. A float colour format
    // ends up with three bits, an integer one with two and a depth format with just the render
    // target bit.
    if (!format.depth && format.kind == gl::ComponentKind::Float)
        support |= D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE;
    return support;
}

bool CheckMultisampleDesc(const TextureDesc& desc, const gl::FormatInfo& format, bool hasInitialData)
{
    constexpr const char* kCall = "CreateTexture2D";
    if (desc.SampleDesc.Count == 0 || desc.SampleDesc.Count > D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT) {
        Report("%s: SampleDesc.Count %u must be 1 to %u", kCall, desc.SampleDesc.Count,
               D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT);
        return false;
    }
    // A single-sample texture is settled here, so the rules further down bind only those with more
    // samples.
    if (desc.SampleDesc.Count == 1) {
        if (desc.SampleDesc.Quality == 0)
            return true;
        Report("%s: SampleDesc.Quality %u: one sample has only quality level 0", kCall, desc.SampleDesc.Quality);
        return false;
    }
    if (desc.Dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
        Report("%s: SampleDesc.Count %u: only 2D textures are multisampled", kCall, desc.SampleDesc.Count);
        return false;
    }
    if (!MultisampleCapable(format)) {
        Report("%s: SampleDesc.Count %u: Format %d cannot be multisampled", kCall, desc.SampleDesc.Count,
               static_cast<int>(desc.Format));
        return false;
    }
    // MipLevels 0, Direct3D's request for a full chain, fails here as well.
    if (desc.MipLevels != 1) {
        Report("%s: MipLevels %u: a multisampled texture has exactly one level", kCall, desc.MipLevels);
        return false;
    }
    if (desc.Usage != D3D11_USAGE_DEFAULT || desc.CPUAccessFlags != 0) {
        Report("%s: Usage %d, CPUAccessFlags 0x%X: a multisampled texture is D3D11_USAGE_DEFAULT without CPU "
               "access",
               kCall, static_cast<int>(desc.Usage), desc.CPUAccessFlags);
        return false;
    }
    if (hasInitialData) {
        Report("%s: pInitialData: a multisampled texture cannot be given initial data", kCall);
        return false;
    }
    if (desc.MiscFlags & (D3D11_RESOURCE_MISC_GENERATE_MIPS | D3D11_RESOURCE_MISC_TEXTURECUBE)) {
        Report("%s: MiscFlags 0x%X: a multisampled texture has no mip chain to generate and is no cube", kCall,
               desc.MiscFlags);
        return false;
    }
    if (desc.BindFlags & D3D11_BIND_UNORDERED_ACCESS) {
        Report("%s: BindFlags 0x%X: a multisampled texture cannot have unordered access at feature level 11_0", kCall,
               desc.BindFlags);
        return false;
    }
    return true;
}

HRESULT CheckSampleDescOffered(Device& device, const TextureDesc& desc, const gl::FormatInfo& format)
{
    const UINT count = desc.SampleDesc.Count;
    const UINT quality = desc.SampleDesc.Quality;
    // Quality is not looked at for one sample; CheckMultisampleDesc is what refuses a nonzero one.
    if (count == 1)
        return S_OK;
    const UINT levels = MultisampleQualityLevels(device, format, count);
    if (levels == 0) {
        Report("CreateTexture2D: SampleDesc.Count %u: Format %d has no %u-sample mode on this driver "
               "(CheckMultisampleQualityLevels gives 0 quality levels)",
               count, static_cast<int>(desc.Format), count);
        return E_INVALIDARG;
    }
    // Tested ahead of the range check so that this pattern gets its own message.
    if (quality == D3D11_CENTER_MULTISAMPLE_PATTERN) {
        Report("CreateTexture2D: SampleDesc.Quality D3D11_CENTER_MULTISAMPLE_PATTERN is not offered: the driver "
               "cannot move its sample positions; use D3D11_STANDARD_MULTISAMPLE_PATTERN or 0");
        return E_INVALIDARG;
    }
    // The pattern constants are huge UINT values, so the standard one must be exempted from the
    // range check. With one level, quality 0 and the standard pattern pass and quality 1 is
    // refused.
    if (quality != D3D11_STANDARD_MULTISAMPLE_PATTERN && quality >= levels) {
        Report("CreateTexture2D: SampleDesc.Quality %u must be below the %u quality level(s) of %u samples", quality,
               levels, count);
        return E_INVALIDARG;
    }
    return S_OK;
}

bool CheckMultisampleCopy(const char* call, const Texture& destination, const Texture& source, UINT x, UINT y,
                          const D3D11_BOX* box)
{
    const UINT count = source.Desc().SampleDesc.Count;
    if (destination.Desc().SampleDesc.Count != count) {
        Report("%s: the source has %u samples and the destination %u; they must have the same count", call, count,
               destination.Desc().SampleDesc.Count);
        return false;
    }
    // Any box is refused, even one that covers the whole subresource. The counts are equal by now,
    // so count speaks for both textures.
    if (count > 1 && (x != 0 || y != 0 || box)) {
        Report("%s: a multisampled subresource is copied whole: DstX and DstY 0 and pSrcBox null", call);
        return false;
    }
    return true;
}

void AllocateMultisampleStorage(GLuint texture, GLenum target, const TextureDesc& desc, GLenum storageFormat)
{
    const auto samples = static_cast<GLsizei>(desc.SampleDesc.Count);
    const auto width = static_cast<GLsizei>(desc.Width);
    const auto height = static_cast<GLsizei>(desc.Height);
    // GL_TRUE asks for the same sample positions in every texel. GL wants textures attached to one
    // framebuffer to agree on this, so both branches must pass the same value.
    if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        glTextureStorage3DMultisample(texture, samples, storageFormat, width, height,
                                      static_cast<GLsizei>(desc.ArraySize), GL_TRUE);
    else
        glTextureStorage2DMultisample(texture, samples, storageFormat, width, height, GL_TRUE);
}

void ApplySampleMask(UINT mask)
{
    // A mask of all ones excludes nothing, so the test is switched off. Otherwise bit n admits
    // sample n: 0x5 lets only samples 0 and 2 be written. Word 0 holds 32 bits, enough for
    // Direct3D's largest count.
    if (mask == D3D11_DEFAULT_SAMPLE_MASK) {
        glDisable(GL_SAMPLE_MASK);
        return;
    }
    glEnable(GL_SAMPLE_MASK);
    glSampleMaski(0, mask);
}

void ApplyLineRasterization(const D3D11_RASTERIZER_DESC& desc, GLenum mode)
{
    // GL ignores line smoothing while it multisamples, so GL_MULTISAMPLE has to go off before
    // smoothing can show. Both states are set on each call, which restores multisampling when
    // triangles follow lines; a change of mode or rasterizer state therefore needs a new call.
    const bool aliasedOrAlphaLines = IsLineMode(mode) && !desc.MultisampleEnable;
    if (aliasedOrAlphaLines)
        glDisable(GL_MULTISAMPLE);
    else
        glEnable(GL_MULTISAMPLE);
    if (aliasedOrAlphaLines && desc.AntialiasedLineEnable)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
}

} // namespace d3d11
