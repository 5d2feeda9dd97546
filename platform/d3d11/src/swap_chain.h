// IDXGISwapChain: one back-buffer texture that Present copies, flipped, to the window's
// default framebuffer before swapping.
#pragma once

#include <d3d11.h>
#include <dxgi.h>
#include <epoxy/gl.h>

#include "com_object.h"
#include "live_object.h"

namespace d3d11 {

class Device;
class Texture2D;

class SwapChain final : public com::ComObject<IDXGISwapChain, IDXGIDeviceSubObject, IDXGIObject>, public LiveObject {
public:
    static HRESULT Validate(const DXGI_SWAP_CHAIN_DESC& desc);
    static HRESULT Create(Device& device, const DXGI_SWAP_CHAIN_DESC& desc, SwapChain** swapChain);

    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** ppDevice) override;
    HRESULT STDMETHODCALLTYPE Present(UINT SyncInterval, UINT Flags) override;
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT Buffer, REFIID riid, void** ppSurface) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT BufferCount, UINT Width, UINT Height, DXGI_FORMAT NewFormat,
                                            UINT SwapChainFlags) override;

    const char* InterfaceName() const override { return "IDXGISwapChain"; }
    ULONG PublicRefCount() const override { return RefCount(); }

private:
    SwapChain(Device& device, const DXGI_SWAP_CHAIN_DESC& desc);
    ~SwapChain() override;
    HRESULT CreateBackBuffer();

    Device& mDevice;
    uint64_t mId;
    DXGI_SWAP_CHAIN_DESC mDesc;
    Texture2D* mBackBuffer = nullptr;
    GLuint mReadFramebuffer = 0;
};

} // namespace d3d11
