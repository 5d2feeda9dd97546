// What DXGI keeps for each display across the IDXGIOutput objects that name it: the device
// that owns it (through TakeOwnership, or a full-screen swap chain's device, which also shows
// its window there), the gamma ramp set on it in full-screen with the ramp to restore, and the
// full-screen swap chain's last present and what it shows. One table for the process behind a mutex, as the
// device is free-threaded.
#pragma once

#include <SDL.h>
#include <dxgi.h>

#include <array>

namespace d3d11::displays {

// SDL's ramps: 256 entries per channel.
constexpr int kRampSize = 256;
struct GammaRamp {
    std::array<Uint16, kRampSize> red, green, blue;
};

// Makes owner (a device's IUnknown) the display's owner, with its full-screen window or null.
// DXGI_ERROR_NOT_CURRENTLY_AVAILABLE when another device owns the display.
HRESULT Take(int display, IUnknown* owner, SDL_Window* window);
// Ends owner's ownership (whoever's when owner is null) and gives the window back its ramp.
void Release(int display, const IUnknown* owner);
// The window full-screen on the display, or null.
SDL_Window* FullscreenWindow(int display);

void RecordPresent(int display, UINT presentCount, UINT presentRefreshCount);
// The full-screen swap chain's last present on the display; false before its first.
bool LastPresent(int display, UINT* presentCount, UINT* presentRefreshCount);

// What the full-screen window shows: a GL texture of the owner's context (rows top-down, at
// the window's size) that the swap chain fills at each present.
void RecordShown(int display, unsigned texture);
// The texture shown on the display when owner owns it; 0 otherwise or before the first present.
unsigned Shown(int display, const IUnknown* owner);

// Shows ramp on the full-screen window and keeps control as the display's gamma control.
// DXGI_ERROR_NOT_CURRENTLY_AVAILABLE when no window is full-screen there or X refuses it.
HRESULT SetGamma(int display, const DXGI_GAMMA_CONTROL& control, const GammaRamp& ramp);
// The control last set while the display is full-screen; false when none was.
bool Gamma(int display, DXGI_GAMMA_CONTROL* control);

} // namespace d3d11::displays
