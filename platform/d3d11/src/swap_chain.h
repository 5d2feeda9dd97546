// IDXGISwapChain: one back-buffer texture that Present copies, flipped, to the window's
// default framebuffer before swapping; a multisampled back buffer is resolved first. Full-screen is a borderless window over the whole display.
#pragma once

#include <d3d11.h>
#include <dxgi.h>
#include <epoxy/gl.h>

#include "com_object.h"
#include "live_object.h"
#include "private_data.h"
#include "texture.h"

struct SDL_Window;

namespace d3d11 {

class Device;
class Factory;

class SwapChain final : public com::ComObject<IDXGISwapChain, IDXGIDeviceSubObject, IDXGIObject>, public LiveObject {
public:
    static HRESULT Validate(const DXGI_SWAP_CHAIN_DESC& desc);
    // The swap chain holds a reference to factory, its parent.
    static HRESULT Create(Device& device, Factory& factory, const DXGI_SWAP_CHAIN_DESC& desc, SwapChain** swapChain);

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** ppDevice) override;
    HRESULT STDMETHODCALLTYPE Present(UINT SyncInterval, UINT Flags) override;
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT Buffer, REFIID riid, void** ppSurface) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT BufferCount, UINT Width, UINT Height, DXGI_FORMAT NewFormat,
                                            UINT SwapChainFlags) override;

    // swap_chain_output.cpp: the window on its display.
    HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL Fullscreen, IDXGIOutput* pTarget) override;
    HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* pFullscreen, IDXGIOutput** ppTarget) override;
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* pNewTargetParameters) override;
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** ppOutput) override;
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* pStats) override;
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* pLastPresentCount) override;

    const char* InterfaceName() const override { return "IDXGISwapChain"; }
    ULONG PublicRefCount() const override { return RefCount(); }
    std::string DebugName() const override { return mPrivateData.DebugName(); }

private:
    SwapChain(Device& device, Factory& factory, const DXGI_SWAP_CHAIN_DESC& desc);
    ~SwapChain() override;
    HRESULT CreateBackBuffer();

    Device& mDevice;
    Factory& mFactory;
    uint64_t mId;
    DXGI_SWAP_CHAIN_DESC mDesc;
    SDL_Window* mWindow;
    PrivateData mPrivateData;
    IDXGIOutput* mFullscreenOutput = nullptr; // held while full-screen
    UINT mPresentCount = 0;
    Texture2D* mBackBuffer = nullptr;
    GLuint mReadFramebuffer = 0;
    GLuint mResolvedTexture = 0; // what a multisampled back buffer is resolved into
};

} // namespace d3d11
