// The swap chain's window on its display: exclusive full-screen (SDL_WINDOW_FULLSCREEN at the
// mode DXGI chooses, the desktop's mode back on leaving), the containing output, resizing the
// window or the mode, and the frame statistics of its presents.
#include <SDL.h>
#include <win32_sdl.h>

#include <algorithm>
#include <new>

#include "debug_message.h"
#include "device.h"
#include "display_owners.h"
#include "dxgi_adapter.h"
#include "dxgi_output.h"
#include "swap_chain.h"
#include "vblank_clock.h"

namespace d3d11 {

namespace {

// The output for display, through the device's adapter; null without memory.
Output* OutputOf(Device& device, int display)
{
    return new (std::nothrow) Output(device.GetAdapter(), display < 0 ? 0 : display);
}

SDL_DisplayMode SdlModeOf(const DXGI_MODE_DESC& mode)
{
    const UINT denominator = std::max(mode.RefreshRate.Denominator, 1u);
    // Format 0 keeps the desktop's pixel format; the swap chain's format is the back buffer's.
    return {0, static_cast<int>(mode.Width), static_cast<int>(mode.Height),
            static_cast<int>(mode.RefreshRate.Numerator / denominator), nullptr};
}

// Waits (for at most a second) until the X server has given the window its new size, so that
// SDL's reports of the sizes before it are known as old ones.
void WaitForWindowSize(SDL_Window* window, int width, int height)
{
    for (int step = 0; step < 100; ++step) {
        SDL_PumpEvents();
        int current = 0;
        int currentHeight = 0;
        SDL_GetWindowSize(window, &current, &currentHeight);
        if (current == width && currentHeight == height)
            return;
        SDL_Delay(10);
    }
}

bool IsFlipModel(DXGI_SWAP_EFFECT effect)
{
    return effect == DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL || effect == DXGI_SWAP_EFFECT_FLIP_DISCARD;
}

} // namespace

IUnknown* SwapChain::OwnerIdentity()
{
    IUnknown* identity = nullptr;
    mDevice.QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity));
    if (identity)
        identity->Release();
    return identity;
}

HRESULT SwapChain::SetFullscreenState(BOOL Fullscreen, IDXGIOutput* pTarget)
{
    if (!Fullscreen && pTarget) {
        Report("IDXGISwapChain::SetFullscreenState: pTarget must be null when leaving full-screen");
        return DXGI_ERROR_INVALID_CALL;
    }
    Output* target = pTarget ? dynamic_cast<Output*>(pTarget) : nullptr;
    if (pTarget && !target) {
        Report("IDXGISwapChain::SetFullscreenState: pTarget is not an output of this adapter");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (!Fullscreen) {
        if (mFullscreenOutput)
            LeaveFullscreen(true);
        return S_OK;
    }
    const int display = target ? target->Display() : std::max(SDL_GetWindowDisplayIndex(mWindow), 0);
    if (mFullscreenOutput) {
        if (display == mFullscreenDisplay)
            return S_OK;
        LeaveFullscreen(true);
    }
    Output* output = target;
    if (output)
        output->AddRef();
    else if (!(output = OutputOf(mDevice, display)))
        return E_OUTOFMEMORY;
    const HRESULT result = EnterFullscreen(*output);
    output->Release();
    return result;
}

HRESULT SwapChain::EnterFullscreen(Output& output)
{
    const int display = output.Display();
    DXGI_MODE_DESC mode {};
    HRESULT result = output.FullscreenModeFor(mDesc.BufferDesc, &mode);
    if (FAILED(result))
        return result;
    IUnknown* owner = OwnerIdentity();
    result = displays::Take(display, owner, mWindow);
    if (FAILED(result))
        return result;
    SDL_GetWindowPosition(mWindow, &mWindowedPlacement.x, &mWindowedPlacement.y);
    SDL_GetWindowSize(mWindow, &mWindowedPlacement.w, &mWindowedPlacement.h);
    SDL_Rect bounds {};
    SDL_GetDisplayBounds(display, &bounds);
    if (SDL_GetWindowDisplayIndex(mWindow) != display)
        SDL_SetWindowPosition(mWindow, bounds.x, bounds.y);
    // DXGI leaves full-screen itself when the program loses activation; SDL would minimise.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    const SDL_DisplayMode sdlMode = SdlModeOf(mode);
    if (SDL_SetWindowDisplayMode(mWindow, &sdlMode) != 0 ||
        SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN) != 0) {
        Report("IDXGISwapChain::SetFullscreenState: the window cannot take the display's %ux%u mode: %s", mode.Width,
               mode.Height, SDL_GetError());
        displays::Release(display, owner);
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    output.AddRef();
    mFullscreenOutput = &output;
    mFullscreenDisplay = display;
    mActiveWhenFullscreen = win32::IsApplicationActive();
    mDesc.Windowed = FALSE;
    mStatisticsDisjoint = true;
    WaitForWindowSize(mWindow, static_cast<int>(mode.Width), static_cast<int>(mode.Height));
    TakeFullscreenStyles();
    // As DXGI places the window over the output, the procedure hears the new size at once.
    win32::ReportPlacement(mDesc.OutputWindow, bounds.x, bounds.y, static_cast<int>(mode.Width),
                           static_cast<int>(mode.Height));
    return S_OK;
}

void SwapChain::LeaveFullscreen(bool tellWindow)
{
    displays::Release(mFullscreenDisplay, OwnerIdentity());
    // The program may have destroyed the window first.
    if (win32::SdlWindowOf(mDesc.OutputWindow) == mWindow) {
        SDL_SetWindowFullscreen(mWindow, 0);
        WaitForWindowSize(mWindow, mWindowedPlacement.w, mWindowedPlacement.h);
        if (tellWindow) {
            RestoreWindowedStyles();
            win32::ReportPlacement(mDesc.OutputWindow, mWindowedPlacement.x, mWindowedPlacement.y, mWindowedPlacement.w,
                                   mWindowedPlacement.h);
        }
    }
    mFullscreenOutput->Release();
    mFullscreenOutput = nullptr;
    mFullscreenDisplay = -1;
    mDesc.Windowed = TRUE;
    mStatisticsDisjoint = true;
}

void SwapChain::TakeFullscreenStyles()
{
    const HWND window = mDesc.OutputWindow;
    mWindowedStyle = GetWindowLongW(window, GWL_STYLE);
    mWindowedExStyle = GetWindowLongW(window, GWL_EXSTYLE);
    SetWindowLongW(window, GWL_STYLE,
                   static_cast<LONG>((mWindowedStyle & ~(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP | WS_SYSMENU));
    SetWindowLongW(window, GWL_EXSTYLE,
                   (mWindowedExStyle & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)) | WS_EX_TOPMOST);
}

void SwapChain::RestoreWindowedStyles()
{
    SetWindowLongW(mDesc.OutputWindow, GWL_STYLE, mWindowedStyle);
    SetWindowLongW(mDesc.OutputWindow, GWL_EXSTYLE, mWindowedExStyle);
}

void SwapChain::LeaveFullscreenIfDeactivated()
{
    if (mFullscreenOutput && mActiveWhenFullscreen && !win32::IsApplicationActive())
        LeaveFullscreen(true);
}

HRESULT SwapChain::GetFullscreenState(BOOL* pFullscreen, IDXGIOutput** ppTarget)
{
    LeaveFullscreenIfDeactivated();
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
    DXGI_MODE_DESC wanted = *pNewTargetParameters;
    if (!mFullscreenOutput) {
        if (wanted.Width != 0 && wanted.Height != 0)
            SDL_SetWindowSize(mWindow, static_cast<int>(wanted.Width), static_cast<int>(wanted.Height));
        return S_OK;
    }
    // Full-screen changes the display's mode to the one closest to the parameters.
    if (wanted.Format == DXGI_FORMAT_UNKNOWN)
        wanted.Format = mDesc.BufferDesc.Format;
    DXGI_MODE_DESC mode {};
    const HRESULT result = mFullscreenOutput->FindClosestMatchingMode(&wanted, &mode, nullptr);
    if (FAILED(result))
        return result;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(mWindow, &width, &height);
    if (static_cast<UINT>(width) == mode.Width && static_cast<UINT>(height) == mode.Height)
        return S_OK;
    const SDL_DisplayMode sdlMode = SdlModeOf(mode);
    if (SDL_SetWindowDisplayMode(mWindow, &sdlMode) != 0) {
        Report("IDXGISwapChain::ResizeTarget: the display cannot take the %ux%u mode: %s", mode.Width, mode.Height,
               SDL_GetError());
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    mStatisticsDisjoint = true;
    WaitForWindowSize(mWindow, static_cast<int>(mode.Width), static_cast<int>(mode.Height));
    SDL_Rect bounds {};
    SDL_GetDisplayBounds(mFullscreenDisplay, &bounds);
    win32::ReportPlacement(mDesc.OutputWindow, bounds.x, bounds.y, static_cast<int>(mode.Width),
                           static_cast<int>(mode.Height));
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

int SwapChain::StatisticsDisplay() const
{
    return mFullscreenOutput ? mFullscreenDisplay : std::max(SDL_GetWindowDisplayIndex(mWindow), 0);
}

void SwapChain::WaitForPresentBlanks(UINT syncInterval) const
{
    if (!mFullscreenOutput || syncInterval == 0 || SDL_GL_GetSwapInterval() == 1)
        return;
    const VBlankClock clock(mFullscreenDisplay);
    clock.WaitFor(clock.Count(VBlankClock::Now()) + syncInterval);
}

void SwapChain::RecordPresent()
{
    const VBlankClock clock(StatisticsDisplay());
    mLastPresentRefreshCount = static_cast<UINT>(clock.Count(VBlankClock::Now()));
    mStatisticsDisjoint = false;
    if (mFullscreenOutput)
        displays::RecordPresent(mFullscreenDisplay, mPresentCount, mLastPresentRefreshCount);
}

void SwapChain::KeepShown(int width, int height)
{
    if (!mFullscreenOutput)
        return;
    if (width != mShownWidth || height != mShownHeight) {
        glDeleteTextures(1, &mShownTexture);
        glCreateTextures(GL_TEXTURE_2D, 1, &mShownTexture);
        glTextureStorage2D(mShownTexture, 1, GL_RGBA8, width, height);
        if (!mShownFramebuffer)
            glCreateFramebuffers(1, &mShownFramebuffer);
        glNamedFramebufferTexture(mShownFramebuffer, GL_COLOR_ATTACHMENT0, mShownTexture, 0);
        mShownWidth = width;
        mShownHeight = height;
    }
    // From the back buffer as the window's blit scales it, not from the window, whose
    // framebuffer can lag a change of size by a frame.
    const auto sourceWidth = static_cast<GLint>(mDesc.BufferDesc.Width);
    const auto sourceHeight = static_cast<GLint>(mDesc.BufferDesc.Height);
    glBlitNamedFramebuffer(mReadFramebuffer, mShownFramebuffer, 0, 0, sourceWidth, sourceHeight, 0, 0, width, height,
                           GL_COLOR_BUFFER_BIT,
                           sourceWidth == width && sourceHeight == height ? GL_NEAREST : GL_LINEAR);
    displays::RecordShown(mFullscreenDisplay, mShownTexture);
}

HRESULT SwapChain::GetFrameStatistics(DXGI_FRAME_STATISTICS* pStats)
{
    if (!pStats) {
        Report("IDXGISwapChain::GetFrameStatistics: pStats is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    // Statistics come in full-screen or with a flip swap effect; programs ask every frame, so
    // these are no messages.
    if (!mFullscreenOutput && !IsFlipModel(mDesc.SwapEffect))
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    if (mStatisticsDisjoint)
        return DXGI_ERROR_FRAME_STATISTICS_DISJOINT;
    const VBlankClock clock(StatisticsDisplay());
    const uint64_t blank = clock.Count(VBlankClock::Now());
    // Full-screen counts blanks since the counter's zero, a window since the swap chain's creation.
    const auto base = static_cast<UINT>(mFullscreenOutput ? 0 : mCreationBlank);
    *pStats = {};
    pStats->PresentCount = mPresentCount;
    pStats->PresentRefreshCount = mLastPresentRefreshCount - base;
    pStats->SyncRefreshCount = static_cast<UINT>(blank) - base;
    pStats->SyncQPCTime.QuadPart = clock.TimeOf(blank);
    return S_OK;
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
