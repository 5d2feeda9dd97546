// IDXGISwapChain: one back-buffer texture that Present copies, flipped, to the window's
// default framebuffer before swapping; a multisampled back buffer is resolved first.
// Full-screen is SDL's exclusive full-screen at the display mode DXGI would choose
// (swap_chain_output.cpp).
#pragma once

#include <SDL_rect.h>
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
class Output;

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

    // Whether Alt+Enter in the window switches this swap chain, as its factory's window
    // association says.
    bool SwitchesOnAltEnter() const;

    const char* InterfaceName() const override { return "IDXGISwapChain"; }
    ULONG PublicRefCount() const override { return RefCount(); }
    std::string DebugName() const override { return mPrivateData.DebugName(); }

private:
    SwapChain(Device& device, Factory& factory, const DXGI_SWAP_CHAIN_DESC& desc);
    ~SwapChain() override;
    HRESULT CreateBackBuffer();

    // swap_chain_output.cpp. Enter takes a reference to output.
    HRESULT EnterFullscreen(Output& output);
    // tellWindow: whether the window procedure hears of the new placement.
    void LeaveFullscreen(bool tellWindow);
    // DXGI's full-screen window is a topmost pop-up without caption or sizing frame; the
    // window's own styles come back when it leaves.
    void TakeFullscreenStyles();
    void RestoreWindowedStyles();
    // DXGI takes a full-screen swap chain back to a window when the program loses activation.
    void LeaveFullscreenIfDeactivated();
    // Waits for the blanks a full-screen present synchronises with when GL's swap does not.
    void WaitForPresentBlanks(UINT syncInterval) const;
    // Keeps what GetFrameStatistics answers after a present.
    void RecordPresent();
    // In full-screen, keeps the present at the window's size for GetDisplaySurfaceData.
    void KeepShown(int width, int height);
    int StatisticsDisplay() const;
    IUnknown* OwnerIdentity();

    Device& mDevice;
    Factory& mFactory;
    uint64_t mId;
    DXGI_SWAP_CHAIN_DESC mDesc;
    SDL_Window* mWindow;
    PrivateData mPrivateData;
    IDXGIOutput* mFullscreenOutput = nullptr; // held while full-screen
    int mFullscreenDisplay = -1;
    SDL_Rect mWindowedPlacement {}; // the client area before full-screen
    LONG mWindowedStyle = 0;
    LONG mWindowedExStyle = 0;
    bool mActiveWhenFullscreen = false;
    UINT mPresentCount = 0;
    // Statistics stay disjoint from a change of mode or full-screen state to the next present.
    bool mStatisticsDisjoint = true;
    UINT mLastPresentRefreshCount = 0;
    uint64_t mCreationBlank = 0; // windowed statistics count from the swap chain's creation
    Texture2D* mBackBuffer = nullptr;
    GLuint mReadFramebuffer = 0;
    GLuint mResolvedTexture = 0; // what a multisampled back buffer is resolved into
    GLuint mShownTexture = 0; // what the display shows in full-screen, at the window's size
    GLuint mShownFramebuffer = 0;
    int mShownWidth = 0;
    int mShownHeight = 0;
};

} // namespace d3d11
