// IDXGIOutput::GetDisplaySurfaceData: what the display shows is the full-screen swap chain's
// copy of its last present at the window's size (GL's front buffer reads back empty here);
// it is point-sampled to the size of the caller's CPU-writable 2D texture.
#include "dxgi_output.h"

#include "context.h"
#include "debug_message.h"
#include "device.h"
#include "display_owners.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

namespace {

// Eight-bit colour formats: the display's bytes go into them unconverted.
bool DestinationFormat(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: return true;
    default: return false;
    }
}

// The texture behind a surface of ours; null for any other surface.
Texture* TextureOfSurface(IDXGISurface& surface)
{
    ID3D11Texture2D* texture = nullptr;
    if (FAILED(surface.QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture))))
        return nullptr;
    texture->Release(); // the caller's reference keeps it
    return AsTexture(texture);
}

// The texture's only level, point-sampled from shown.
void CopyShown(GLuint shown, const Texture& target)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(shown, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(shown, 0, GL_TEXTURE_HEIGHT, &height);
    GLuint framebuffers[2] = {};
    glCreateFramebuffers(2, framebuffers);
    glNamedFramebufferTexture(framebuffers[0], GL_COLOR_ATTACHMENT0, shown, 0);
    glNamedFramebufferTexture(framebuffers[1], GL_COLOR_ATTACHMENT0, target.Name(), 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitNamedFramebuffer(framebuffers[0], framebuffers[1], 0, 0, width, height, 0, 0,
                           static_cast<GLint>(target.Desc().Width), static_cast<GLint>(target.Desc().Height),
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glDeleteFramebuffers(2, framebuffers);
}

// The identity COM compares: the device's IUnknown.
IUnknown* IdentityOf(Device& device)
{
    IUnknown* identity = nullptr;
    DeviceInterface(device)->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity));
    if (identity)
        identity->Release();
    return identity;
}

} // namespace

HRESULT Output::GetDisplaySurfaceData(IDXGISurface* pDestination)
{
    if (!pDestination) {
        Report("IDXGIOutput::GetDisplaySurfaceData: pDestination is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    // Outside full-screen the desktop's contents belong to the X server: the call waits for a
    // full-screen swap chain, as the frame statistics do.
    if (!displays::FullscreenWindow(mDisplay)) {
        Report("IDXGIOutput::GetDisplaySurfaceData: no swap chain is full-screen on this output");
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    Texture* destination = TextureOfSurface(*pDestination);
    if (!destination) {
        Report("IDXGIOutput::GetDisplaySurfaceData: pDestination is not the surface of a Direct3D 11 texture");
        return DXGI_ERROR_INVALID_CALL;
    }
    const TextureDesc& desc = destination->Desc();
    if (!(desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE)) {
        Report("IDXGIOutput::GetDisplaySurfaceData: pDestination's texture lacks D3D11_CPU_ACCESS_WRITE");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (!DestinationFormat(desc.Format)) {
        Report("IDXGIOutput::GetDisplaySurfaceData: pDestination's Format %d is not an 8-bit RGBA or BGRA format",
               static_cast<int>(desc.Format));
        return DXGI_ERROR_INVALID_CALL;
    }
    if (destination->IsMapped(0)) {
        Report("IDXGIOutput::GetDisplaySurfaceData: pDestination is mapped");
        return DXGI_ERROR_INVALID_CALL;
    }

    Device& device = destination->Owner();
    const GLuint shown = displays::Shown(mDisplay, IdentityOf(device));
    if (!shown) {
        Report("IDXGIOutput::GetDisplaySurfaceData: pDestination's device has no full-screen present on this output");
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    const GlScope glScope(device);
    const D3D11_TEXTURE2D_DESC copyDesc {
        desc.Width, desc.Height, 1, 1, desc.Format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    Texture2D* copy = nullptr;
    const HRESULT created = Texture2D::Create(device, copyDesc, nullptr, &copy);
    if (FAILED(created))
        return created;
    CopyShown(shown, *copy);
    copy->MarkWritten();
    destination->CopyFrom(*copy);
    destination->MarkWritten();
    copy->Release();
    device.ImmediateContext().InvalidateApplied();
    return S_OK;
}

} // namespace d3d11
