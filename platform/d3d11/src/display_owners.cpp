#include "display_owners.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "debug_message.h"

namespace d3d11::displays {

namespace {

struct Display {
    IUnknown* owner = nullptr; // identity only; the owner's Release ends the ownership first
    SDL_Window* window = nullptr;
    bool presented = false;
    UINT presentCount = 0;
    UINT presentRefreshCount = 0;
    unsigned shown = 0;
    std::unique_ptr<DXGI_GAMMA_CONTROL> gamma;
    GammaRamp desktopRamp {};
};

std::mutex gMutex;
std::map<int, Display> gDisplays;

} // namespace

HRESULT Take(int display, IUnknown* owner, SDL_Window* window)
{
    const std::lock_guard lock(gMutex);
    try {
        Display& state = gDisplays[display];
        if (state.owner && state.owner != owner) {
            Report("IDXGIOutput: display %d is owned by another device", display);
            return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
        }
        if (state.window != window) {
            state.presented = false;
            state.shown = 0;
            state.gamma.reset();
        }
        state.owner = owner;
        state.window = window;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void Release(int display, const IUnknown* owner)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    if (found == gDisplays.end() || (owner && found->second.owner != owner))
        return;
    Display& state = found->second;
    if (state.gamma && state.window)
        SDL_SetWindowGammaRamp(state.window, state.desktopRamp.red.data(), state.desktopRamp.green.data(),
                               state.desktopRamp.blue.data());
    gDisplays.erase(found);
}

SDL_Window* FullscreenWindow(int display)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    return found == gDisplays.end() ? nullptr : found->second.window;
}

void RecordPresent(int display, UINT presentCount, UINT presentRefreshCount)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    if (found == gDisplays.end())
        return;
    found->second.presented = true;
    found->second.presentCount = presentCount;
    found->second.presentRefreshCount = presentRefreshCount;
}

bool LastPresent(int display, UINT* presentCount, UINT* presentRefreshCount)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    if (found == gDisplays.end() || !found->second.presented)
        return false;
    *presentCount = found->second.presentCount;
    *presentRefreshCount = found->second.presentRefreshCount;
    return true;
}

void RecordShown(int display, unsigned texture)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    if (found != gDisplays.end())
        found->second.shown = texture;
}

unsigned Shown(int display, const IUnknown* owner)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    return found == gDisplays.end() || found->second.owner != owner ? 0 : found->second.shown;
}

HRESULT SetGamma(int display, const DXGI_GAMMA_CONTROL& control, const GammaRamp& ramp)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    if (found == gDisplays.end() || !found->second.window) {
        Report("IDXGIOutput::SetGammaControl: display %d shows no full-screen swap chain", display);
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    Display& state = found->second;
    const bool first = !state.gamma;
    if (first && SDL_GetWindowGammaRamp(state.window, state.desktopRamp.red.data(), state.desktopRamp.green.data(),
                                        state.desktopRamp.blue.data()) != 0) {
        Report("IDXGIOutput::SetGammaControl: the X server gives no gamma ramp: %s", SDL_GetError());
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    if (SDL_SetWindowGammaRamp(state.window, ramp.red.data(), ramp.green.data(), ramp.blue.data()) != 0) {
        Report("IDXGIOutput::SetGammaControl: the X server refuses the gamma ramp: %s", SDL_GetError());
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    if (first) {
        state.gamma.reset(new (std::nothrow) DXGI_GAMMA_CONTROL);
        if (!state.gamma) {
            SDL_SetWindowGammaRamp(state.window, state.desktopRamp.red.data(), state.desktopRamp.green.data(),
                                   state.desktopRamp.blue.data());
            return E_OUTOFMEMORY;
        }
    }
    *state.gamma = control;
    return S_OK;
}

bool Gamma(int display, DXGI_GAMMA_CONTROL* control)
{
    const std::lock_guard lock(gMutex);
    const auto found = gDisplays.find(display);
    if (found == gDisplays.end() || !found->second.gamma)
        return false;
    *control = *found->second.gamma;
    return true;
}

} // namespace d3d11::displays
