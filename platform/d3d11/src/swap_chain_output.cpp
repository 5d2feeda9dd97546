// The swap chain's window on its display: full-screen as a borderless window over the whole
// display (SDL's desktop full-screen), the containing output, resizing the window, and the
// present count.
#include <SDL.h>

#include <new>

#include "debug_message.h"
#include "device.h"
#include "dxgi_adapter.h"
#include "dxgi_output.h"
#include "swap_chain.h"

namespace d3d11 {

namespace {

// The output for display, through the device's adapter; null without memory.
Output* OutputOf(Device& device, int display)
{
    return new (std::nothrow) Output(device.GetAdapter(), display < 0 ? 0 : display);
}

} // namespace

HRESULT SwapChain::SetFullscreenState(BOOL Fullscreen, IDXGIOutput* pTarget)
{
    if (!Fullscreen && pTarget) {
        Report("IDXGISwapChain::SetFullscreenState: pTarget must be null when leaving full-screen");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (pTarget && !dynamic_cast<Output*>(pTarget)) {
        Report("IDXGISwapChain::SetFullscreenState: pTarget is not an output of this adapter");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (Fullscreen && pTarget) {
        const int display = static_cast<Output*>(pTarget)->Display();
        SDL_Rect bounds {};
        if (SDL_GetWindowDisplayIndex(mWindow) != display && SDL_GetDisplayBounds(display, &bounds) == 0)
            SDL_SetWindowPosition(mWindow, bounds.x, bounds.y);
    }
    if (SDL_SetWindowFullscreen(mWindow, Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Report("IDXGISwapChain::SetFullscreenState: the window cannot change: %s", SDL_GetError());
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    IDXGIOutput* output = nullptr;
    if (Fullscreen) {
        if (pTarget) {
            output = pTarget;
            output->AddRef();
        } else {
            output = OutputOf(mDevice, SDL_GetWindowDisplayIndex(mWindow));
            if (!output)
                return E_OUTOFMEMORY;
        }
    }
    if (mFullscreenOutput)
        mFullscreenOutput->Release();
    mFullscreenOutput = output;
    mDesc.Windowed = Fullscreen ? FALSE : TRUE;
    return S_OK;
}

HRESULT SwapChain::GetFullscreenState(BOOL* pFullscreen, IDXGIOutput** ppTarget)
{
    if (pFullscreen)
        *pFullscreen = mFullscreenOutput ? TRUE : FALSE;
    if (ppTarget) {
        *ppTarget = mFullscreenOutput;
        if (mFullscreenOutput)
            mFullscreenOutput->AddRef();
    }
    return S_OK;
}

HRESULT SwapChain::ResizeTarget(const DXGI_MODE_DESC* pNewTargetParameters)
{
    if (!pNewTargetParameters) {
        Report("IDXGISwapChain::ResizeTarget: pNewTargetParameters is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    // Full-screen keeps the display's own mode; a window takes the new client size.
    if (mFullscreenOutput)
        return S_OK;
    const DXGI_MODE_DESC& mode = *pNewTargetParameters;
    if (mode.Width == 0 || mode.Height == 0)
        return S_OK;
    SDL_SetWindowSize(mWindow, static_cast<int>(mode.Width), static_cast<int>(mode.Height));
    return S_OK;
}

HRESULT SwapChain::GetContainingOutput(IDXGIOutput** ppOutput)
{
    if (!ppOutput) {
        Report("IDXGISwapChain::GetContainingOutput: ppOutput is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (mFullscreenOutput) {
        *ppOutput = mFullscreenOutput;
        mFullscreenOutput->AddRef();
        return S_OK;
    }
    *ppOutput = OutputOf(mDevice, SDL_GetWindowDisplayIndex(mWindow));
    return *ppOutput ? S_OK : E_OUTOFMEMORY;
}

HRESULT SwapChain::GetFrameStatistics(DXGI_FRAME_STATISTICS* pStats)
{
    if (!pStats) {
        Report("IDXGISwapChain::GetFrameStatistics: pStats is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    // Statistics come only in exclusive full-screen, which windows here never have; programs ask
    // every frame, so this is no message.
    return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
}

HRESULT SwapChain::GetLastPresentCount(UINT* pLastPresentCount)
{
    if (!pLastPresentCount) {
        Report("IDXGISwapChain::GetLastPresentCount: pLastPresentCount is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    *pLastPresentCount = mPresentCount;
    return S_OK;
}

} // namespace d3d11
