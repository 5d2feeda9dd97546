#include "dxgi_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <tuple>

#include "debug_message.h"
#include "display_owners.h"
#include "dxgi_adapter.h"
#include "vblank_clock.h"

namespace d3d11 {

namespace {

// The formats a swap chain can present; the display shows each in every mode.
bool DisplayFormat(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_R10G10B10A2_UNORM:
    case DXGI_FORMAT_R16G16B16A16_FLOAT: return true;
    default: return false;
    }
}

DXGI_RATIONAL RefreshRateOf(const SDL_DisplayMode& mode)
{
    // SDL reports 0 Hz when the display does not say; DXGI's 0/1 means the same.
    return {static_cast<UINT>(std::max(mode.refresh_rate, 0)), 1};
}

auto ModeKey(const DXGI_MODE_DESC& mode)
{
    return std::make_tuple(mode.Width, mode.Height, mode.RefreshRate.Numerator);
}

} // namespace

Output::Output(Adapter& adapter, int display) : mAdapter(adapter), mDisplay(display)
{
    mAdapter.AddRef();
}

Output::~Output()
{
    mAdapter.Release();
}

HRESULT Output::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData)
{
    return mPrivateData.Set("IDXGIOutput::SetPrivateData", Name, DataSize, pData);
}

HRESULT Output::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown)
{
    return mPrivateData.SetInterface("IDXGIOutput::SetPrivateDataInterface", Name, pUnknown);
}

HRESULT Output::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData)
{
    return mPrivateData.Get("IDXGIOutput::GetPrivateData", Name, pDataSize, pData);
}

HRESULT Output::GetParent(REFIID riid, void** ppParent)
{
    return mAdapter.QueryInterface(riid, ppParent);
}

HRESULT Output::GetDesc(DXGI_OUTPUT_DESC* pDesc)
{
    if (!pDesc) {
        Report("IDXGIOutput::GetDesc: pDesc is null");
        return E_INVALIDARG;
    }
    *pDesc = {};
    std::swprintf(pDesc->DeviceName, std::size(pDesc->DeviceName), L"\\\\.\\DISPLAY%d", mDisplay + 1);
    SDL_Rect bounds {};
    SDL_GetDisplayBounds(mDisplay, &bounds);
    pDesc->DesktopCoordinates = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    pDesc->AttachedToDesktop = TRUE;
    pDesc->Rotation = DXGI_MODE_ROTATION_IDENTITY;
    pDesc->Monitor = reinterpret_cast<HMONITOR>(static_cast<intptr_t>(mDisplay + 1));
    return S_OK;
}

std::vector<DXGI_MODE_DESC> Output::Modes(DXGI_FORMAT format) const
{
    std::vector<DXGI_MODE_DESC> modes;
    if (!DisplayFormat(format))
        return modes;
    auto add = [&](const SDL_DisplayMode& mode) {
        if (mode.w > 0 && mode.h > 0)
            modes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), RefreshRateOf(mode), format,
                             DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE, DXGI_MODE_SCALING_UNSPECIFIED});
    };
    const int count = SDL_GetNumDisplayModes(mDisplay);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode {};
        if (SDL_GetDisplayMode(mDisplay, i, &mode) == 0)
            add(mode);
    }
    // Some video drivers (SDL's offscreen one) list no real modes; the desktop's is always one.
    SDL_DisplayMode desktop {};
    if (modes.empty() && SDL_GetDesktopDisplayMode(mDisplay, &desktop) == 0)
        add(desktop);
    std::sort(modes.begin(), modes.end(),
              [](const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) { return ModeKey(a) < ModeKey(b); });
    modes.erase(std::unique(modes.begin(), modes.end(),
                            [](const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) { return ModeKey(a) == ModeKey(b); }),
                modes.end());
    return modes;
}

HRESULT Output::GetDisplayModeList(DXGI_FORMAT EnumFormat, UINT Flags, UINT* pNumModes, DXGI_MODE_DESC* pDesc)
{
    if (!pNumModes) {
        Report("IDXGIOutput::GetDisplayModeList: pNumModes is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (Flags & ~(DXGI_ENUM_MODES_INTERLACED | DXGI_ENUM_MODES_SCALING)) {
        Report("IDXGIOutput::GetDisplayModeList: Flags 0x%X has unknown flags", Flags);
        return DXGI_ERROR_INVALID_CALL;
    }
    std::vector<DXGI_MODE_DESC> modes;
    try {
        modes = Modes(EnumFormat);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const auto count = static_cast<UINT>(modes.size());
    if (!pDesc) {
        *pNumModes = count;
        return S_OK;
    }
    const UINT copied = std::min(*pNumModes, count);
    std::copy_n(modes.begin(), copied, pDesc);
    *pNumModes = copied;
    return copied < count ? DXGI_ERROR_MORE_DATA : S_OK;
}

HRESULT Output::FindClosestMatchingMode(const DXGI_MODE_DESC* pModeToMatch, DXGI_MODE_DESC* pClosestMatch,
                                        IUnknown* pConcernedDevice)
{
    if (!pModeToMatch || !pClosestMatch) {
        Report("IDXGIOutput::FindClosestMatchingMode: pModeToMatch and pClosestMatch must not be null");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (pModeToMatch->Format == DXGI_FORMAT_UNKNOWN && !pConcernedDevice) {
        Report("IDXGIOutput::FindClosestMatchingMode: Format is DXGI_FORMAT_UNKNOWN and pConcernedDevice is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    if ((pModeToMatch->Width == 0) != (pModeToMatch->Height == 0)) {
        Report("IDXGIOutput::FindClosestMatchingMode: Width %u and Height %u must both be 0 or neither",
               pModeToMatch->Width, pModeToMatch->Height);
        return DXGI_ERROR_INVALID_CALL;
    }
    const DXGI_FORMAT format = pModeToMatch->Format == DXGI_FORMAT_UNKNOWN ? DXGI_FORMAT_R8G8B8A8_UNORM
                                                                           : pModeToMatch->Format;
    std::vector<DXGI_MODE_DESC> modes;
    try {
        modes = Modes(format);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (modes.empty()) {
        Report("IDXGIOutput::FindClosestMatchingMode: Format %d is not a display format", static_cast<int>(format));
        return DXGI_ERROR_NOT_FOUND;
    }
    UINT width = pModeToMatch->Width;
    UINT height = pModeToMatch->Height;
    if (width == 0) {
        SDL_DisplayMode desktop {};
        SDL_GetDesktopDisplayMode(mDisplay, &desktop);
        width = static_cast<UINT>(desktop.w);
        height = static_cast<UINT>(desktop.h);
    }
    const DXGI_RATIONAL& wanted = pModeToMatch->RefreshRate;
    const double wantedHz = wanted.Denominator ? double(wanted.Numerator) / wanted.Denominator : 0.0;
    auto distance = [&](const DXGI_MODE_DESC& mode) {
        const long long pixels = std::llabs(static_cast<long long>(mode.Width) * mode.Height -
                                            static_cast<long long>(width) * height);
        const double hz = wantedHz > 0.0 ? std::fabs(double(mode.RefreshRate.Numerator) - wantedHz) : 0.0;
        return std::make_pair(pixels, hz);
    };
    *pClosestMatch = *std::min_element(
        modes.begin(), modes.end(),
        [&](const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) { return distance(a) < distance(b); });
    return S_OK;
}

HRESULT Output::WaitForVBlank()
{
    const VBlankClock clock(mDisplay);
    clock.WaitFor(clock.Count(VBlankClock::Now()) + 1);
    return S_OK;
}

HRESULT Output::TakeOwnership(IUnknown* pDevice, BOOL)
{
    if (!pDevice) {
        Report("IDXGIOutput::TakeOwnership: pDevice is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    IUnknown* identity = nullptr;
    if (FAILED(pDevice->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity)))) {
        Report("IDXGIOutput::TakeOwnership: pDevice answers no IUnknown");
        return DXGI_ERROR_INVALID_CALL;
    }
    identity->Release();
    return displays::Take(mDisplay, identity, displays::FullscreenWindow(mDisplay));
}

void Output::ReleaseOwnership()
{
    // A full-screen swap chain's ownership ends when it leaves full-screen.
    if (!displays::FullscreenWindow(mDisplay))
        displays::Release(mDisplay, nullptr);
}

HRESULT Output::SetDisplaySurface(IDXGISurface*)
{
    Report("IDXGIOutput::SetDisplaySurface: GL shows only the window's own framebuffer, not a surface of the "
           "program's");
    return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
}

HRESULT Output::GetFrameStatistics(DXGI_FRAME_STATISTICS* pStats)
{
    if (!pStats) {
        Report("IDXGIOutput::GetFrameStatistics: pStats is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    // Statistics come only in full-screen; programs ask every frame, so this is no message.
    if (!displays::FullscreenWindow(mDisplay))
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    DXGI_FRAME_STATISTICS stats {};
    if (!displays::LastPresent(mDisplay, &stats.PresentCount, &stats.PresentRefreshCount))
        return DXGI_ERROR_FRAME_STATISTICS_DISJOINT;
    const VBlankClock clock(mDisplay);
    const uint64_t blank = clock.Count(VBlankClock::Now());
    stats.SyncRefreshCount = static_cast<UINT>(blank);
    stats.SyncQPCTime.QuadPart = clock.TimeOf(blank);
    *pStats = stats;
    return S_OK;
}

HRESULT Output::FullscreenModeFor(const DXGI_MODE_DESC& buffer, DXGI_MODE_DESC* mode) const
{
    std::vector<DXGI_MODE_DESC> modes;
    try {
        modes = Modes(buffer.Format);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (modes.empty()) {
        Report("IDXGISwapChain::SetFullscreenState: display %d shows no mode in format %d", mDisplay,
               static_cast<int>(buffer.Format));
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    const DXGI_RATIONAL& wanted = buffer.RefreshRate;
    const double wantedHz = wanted.Denominator ? double(wanted.Numerator) / wanted.Denominator : 0.0;
    // The smallest mode that holds the back buffer; the largest when none does. Among modes of
    // one size, the refresh rate nearest the buffer's.
    auto key = [&](const DXGI_MODE_DESC& candidate) {
        const bool holds = candidate.Width >= buffer.Width && candidate.Height >= buffer.Height;
        const long long pixels = static_cast<long long>(candidate.Width) * candidate.Height;
        const double hz = wantedHz > 0.0 ? std::fabs(double(candidate.RefreshRate.Numerator) - wantedHz) : 0.0;
        return std::make_tuple(!holds, holds ? pixels : -pixels, hz);
    };
    *mode = *std::min_element(modes.begin(), modes.end(),
                              [&](const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) { return key(a) < key(b); });
    return S_OK;
}

} // namespace d3d11
