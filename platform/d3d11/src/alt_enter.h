// DXGI's watch on a swap chain's window: Alt+Enter taken from the window's queue switches the
// swap chain between a window and full-screen, unless its factory's MakeWindowAssociation
// turned that off for the window.
#pragma once

#include <windows.h>

namespace d3d11 {

class SwapChain;

namespace alt_enter {

void Watch(HWND window, SwapChain& swapChain);
void Forget(const SwapChain& swapChain);

} // namespace alt_enter
} // namespace d3d11
