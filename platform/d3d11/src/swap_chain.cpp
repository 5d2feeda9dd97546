#include "swap_chain.h"

#include <win32_sdl.h>

#include <algorithm>

#include "alt_enter.h"
#include "context.h"
#include "debug_message.h"
#include "device.h"
#include "dxgi_factory.h"
#include "gl/resolve.h"
#include "gl_scope.h"
#include "texture.h"
#include "vblank_clock.h"

namespace d3d11 {

namespace {

bool PresentableFormat(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    case DXGI_FORMAT_R10G10B10A2_UNORM: return true;
    default: return false;
    }
}

constexpr UINT kMaxBufferCount = 16;

} // namespace

HRESULT SwapChain::Validate(const DXGI_SWAP_CHAIN_DESC& desc)
{
    if (!win32::SdlWindowOf(desc.OutputWindow)) {
        Report("CreateSwapChain: OutputWindow is not a window");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (desc.BufferCount == 0 || desc.BufferCount > kMaxBufferCount) {
        Report("CreateSwapChain: BufferCount %u is not between 1 and %u", desc.BufferCount, kMaxBufferCount);
        return DXGI_ERROR_INVALID_CALL;
    }
    if (!PresentableFormat(desc.BufferDesc.Format)) {
        Report("CreateSwapChain: Format %d cannot be presented", static_cast<int>(desc.BufferDesc.Format));
        return DXGI_ERROR_INVALID_CALL;
    }
    if (desc.SampleDesc.Count == 0) {
        Report("CreateSwapChain: SampleDesc.Count is 0");
        return DXGI_ERROR_INVALID_CALL;
    }
    switch (desc.SwapEffect) {
    case DXGI_SWAP_EFFECT_DISCARD:
    case DXGI_SWAP_EFFECT_SEQUENTIAL: break;
    case DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL:
    case DXGI_SWAP_EFFECT_FLIP_DISCARD:
        if (desc.BufferCount < 2) {
            Report("CreateSwapChain: flip swap effects need at least 2 buffers, not %u", desc.BufferCount);
            return DXGI_ERROR_INVALID_CALL;
        }
        if (desc.SampleDesc.Count != 1) {
            Report("CreateSwapChain: flip swap effects need SampleDesc.Count 1, not %u; render to a multisampled "
                   "texture and resolve it into the back buffer",
                   desc.SampleDesc.Count);
            return DXGI_ERROR_INVALID_CALL;
        }
        break;
    default:
        Report("CreateSwapChain: SwapEffect %d is not a DXGI_SWAP_EFFECT", static_cast<int>(desc.SwapEffect));
        return DXGI_ERROR_INVALID_CALL;
    }
    return S_OK;
}

SwapChain::SwapChain(Device& device, Factory& factory, const DXGI_SWAP_CHAIN_DESC& desc)
    : mDevice(device), mFactory(factory), mId(NextObjectId()), mDesc(desc),
      mWindow(win32::SdlWindowOf(desc.OutputWindow)),
      mCreationBlank(VBlankClock(std::max(SDL_GetWindowDisplayIndex(mWindow), 0)).Count(VBlankClock::Now()))
{
    mDevice.Attach(mId, *this);
    mFactory.AddRef();
}

HRESULT SwapChain::Create(Device& device, Factory& factory, const DXGI_SWAP_CHAIN_DESC& desc, SwapChain** swapChain)
{
    const HRESULT valid = Validate(desc);
    if (FAILED(valid))
        return valid;
    SwapChain* created = new SwapChain(device, factory, desc);
    const HRESULT result = created->CreateBackBuffer();
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    alt_enter::Watch(desc.OutputWindow, *created);
    *swapChain = created;
    // A swap chain asked for in full-screen starts there, or in its window when full-screen is
    // unavailable, which DXGI_STATUS_OCCLUDED says.
    if (desc.Windowed)
        return S_OK;
    created->mDesc.Windowed = TRUE;
    return FAILED(created->SetFullscreenState(TRUE, nullptr)) ? DXGI_STATUS_OCCLUDED : S_OK;
}

SwapChain::~SwapChain()
{
    alt_enter::Forget(*this);
    const GlScope glScope(mDevice);
    glDeleteFramebuffers(1, &mReadFramebuffer);
    glDeleteTextures(1, &mResolvedTexture);
    if (mBackBuffer)
        mBackBuffer->Release();
    // DXGI expects a program to leave full-screen before releasing; the window is not told.
    if (mFullscreenOutput)
        LeaveFullscreen(false);
    glDeleteFramebuffers(1, &mShownFramebuffer);
    glDeleteTextures(1, &mShownTexture);
    mFactory.Release();
    mDevice.Detach(mId);
}

HRESULT SwapChain::CreateBackBuffer()
{
    // A size of 0 means the window's client area, as DXGI reads it.
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
    if (mDesc.BufferDesc.Width == 0)
        mDesc.BufferDesc.Width = static_cast<UINT>(std::max(width, 1));
    if (mDesc.BufferDesc.Height == 0)
        mDesc.BufferDesc.Height = static_cast<UINT>(std::max(height, 1));

    D3D11_TEXTURE2D_DESC desc {};
    desc.Width = mDesc.BufferDesc.Width;
    desc.Height = mDesc.BufferDesc.Height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = mDesc.BufferDesc.Format;
    desc.SampleDesc = mDesc.SampleDesc;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET;
    if (mDesc.BufferUsage & DXGI_USAGE_SHADER_INPUT)
        desc.BindFlags |= D3D11_BIND_SHADER_RESOURCE;
    ID3D11Texture2D* texture = nullptr;
    const HRESULT result = mDevice.CreateTexture2D(&desc, nullptr, &texture);
    if (result == E_INVALIDARG)
        return DXGI_ERROR_INVALID_CALL;
    if (FAILED(result))
        return result;
    if (mBackBuffer)
        mBackBuffer->Release();
    mBackBuffer = static_cast<Texture2D*>(texture);

    const GlScope glScope(mDevice);
    if (!mReadFramebuffer)
        glCreateFramebuffers(1, &mReadFramebuffer);
    glDeleteTextures(1, &mResolvedTexture);
    mResolvedTexture = 0;
    GLuint presented = mBackBuffer->Name();
    if (mBackBuffer->IsMultisampled()) {
        glCreateTextures(GL_TEXTURE_2D, 1, &mResolvedTexture);
        glTextureStorage2D(mResolvedTexture, 1, mBackBuffer->StorageFormat(), static_cast<GLsizei>(desc.Width),
                           static_cast<GLsizei>(desc.Height));
        presented = mResolvedTexture;
    }
    glNamedFramebufferTexture(mReadFramebuffer, GL_COLOR_ATTACHMENT0, presented, 0);
    glNamedFramebufferReadBuffer(mReadFramebuffer, GL_COLOR_ATTACHMENT0);
    return S_OK;
}

bool SwapChain::SwitchesOnAltEnter() const
{
    return mFactory.SwitchesOnAltEnter(mDesc.OutputWindow);
}

HRESULT SwapChain::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData)
{
    return mPrivateData.Set("IDXGISwapChain::SetPrivateData", Name, DataSize, pData);
}

HRESULT SwapChain::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown)
{
    return mPrivateData.SetInterface("IDXGISwapChain::SetPrivateDataInterface", Name, pUnknown);
}

HRESULT SwapChain::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData)
{
    return mPrivateData.Get("IDXGISwapChain::GetPrivateData", Name, pDataSize, pData);
}

HRESULT SwapChain::GetParent(REFIID riid, void** ppParent)
{
    return mFactory.QueryInterface(riid, ppParent);
}

HRESULT SwapChain::GetDevice(REFIID riid, void** ppDevice)
{
    return mDevice.QueryInterface(riid, ppDevice);
}

HRESULT SwapChain::Present(UINT SyncInterval, UINT Flags)
{
    if (SyncInterval > 4) {
        Report("Present: SyncInterval %u is more than 4", SyncInterval);
        return DXGI_ERROR_INVALID_CALL;
    }
    LeaveFullscreenIfDeactivated();
    if (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED)
        return DXGI_STATUS_OCCLUDED;
    if (Flags & DXGI_PRESENT_TEST)
        return S_OK;
    const GlScope glScope(mDevice);
    // A device made without a swap chain renders on a window of its own; its context moves to
    // this window to present.
    mDevice.Gl().MakeCurrentOn(mWindow);
    mDevice.Gl().SetSwapInterval(SyncInterval > 0 ? 1 : 0);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
    const auto sourceWidth = static_cast<GLint>(mDesc.BufferDesc.Width);
    const auto sourceHeight = static_cast<GLint>(mDesc.BufferDesc.Height);
    if (mResolvedTexture)
        gl::Resolve({mBackBuffer->Name(), GL_TEXTURE_2D_MULTISAMPLE, 0, 0}, {mResolvedTexture, GL_TEXTURE_2D, 0, 0},
                    mBackBuffer->StorageFormat(), sourceWidth, sourceHeight);
    // The window's framebuffer is bottom-up: the blit flips the back buffer into it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitNamedFramebuffer(mReadFramebuffer, 0, 0, 0, sourceWidth, sourceHeight, 0, height, width, 0,
                           GL_COLOR_BUFFER_BIT,
                           sourceWidth == width && sourceHeight == height ? GL_NEAREST : GL_LINEAR);
    KeepShown(width, height);
    glEnable(GL_FRAMEBUFFER_SRGB);
    WaitForPresentBlanks(SyncInterval);
    SDL_GL_SwapWindow(mWindow);
    ++mPresentCount;
    RecordPresent();
    mDevice.ImmediateContext().InvalidateApplied();
    return S_OK;
}

HRESULT SwapChain::GetBuffer(UINT Buffer, REFIID riid, void** ppSurface)
{
    if (!ppSurface)
        return E_INVALIDARG;
    *ppSurface = nullptr;
    if (Buffer != 0) {
        Report("GetBuffer: only buffer 0 can be accessed, not %u", Buffer);
        return DXGI_ERROR_INVALID_CALL;
    }
    return mBackBuffer->QueryInterface(riid, ppSurface);
}

HRESULT SwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* pDesc)
{
    if (!pDesc)
        return E_INVALIDARG;
    *pDesc = mDesc;
    return S_OK;
}

HRESULT SwapChain::ResizeBuffers(UINT BufferCount, UINT Width, UINT Height, DXGI_FORMAT NewFormat, UINT SwapChainFlags)
{
    DXGI_SWAP_CHAIN_DESC resized = mDesc;
    if (BufferCount != 0)
        resized.BufferCount = BufferCount;
    if (NewFormat != DXGI_FORMAT_UNKNOWN)
        resized.BufferDesc.Format = NewFormat;
    resized.BufferDesc.Width = Width;
    resized.BufferDesc.Height = Height;
    resized.Flags = SwapChainFlags;
    const HRESULT valid = Validate(resized);
    if (FAILED(valid))
        return valid;
    const DXGI_SWAP_CHAIN_DESC previous = mDesc;
    mDesc = resized;
    // Views of the old buffer keep it alive until they go; new views see the new one.
    const HRESULT result = CreateBackBuffer();
    if (FAILED(result))
        mDesc = previous;
    return result;
}

} // namespace d3d11
