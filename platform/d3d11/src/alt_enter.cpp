#include "alt_enter.h"

#include <win32_sdl.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "debug_message.h"
#include "swap_chain.h"

namespace d3d11::alt_enter {

namespace {

struct Watched {
    HWND window;
    SwapChain* swapChain;
};

std::mutex gMutex;
std::vector<Watched> gWatched;

// The lParam bits of a key message: Alt held, and the key already down before.
constexpr LPARAM kAltHeld = LPARAM {1} << 29;
constexpr LPARAM kRepeat = LPARAM {1} << 30;

void OnMessage(const MSG& message)
{
    if (message.message != WM_SYSKEYDOWN || message.wParam != VK_RETURN || !(message.lParam & kAltHeld) ||
        (message.lParam & kRepeat))
        return;
    SwapChain* swapChain = nullptr;
    {
        const std::lock_guard lock(gMutex);
        const auto found = std::find_if(gWatched.begin(), gWatched.end(),
                                        [&](const Watched& watched) { return watched.window == message.hwnd; });
        if (found == gWatched.end() || !found->swapChain->SwitchesOnAltEnter())
            return;
        swapChain = found->swapChain;
        // The window procedure may release the swap chain while it hears of the switch.
        swapChain->AddRef();
    }
    BOOL fullscreen = FALSE;
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    swapChain->SetFullscreenState(!fullscreen, nullptr);
    swapChain->Release();
}

} // namespace

void Watch(HWND window, SwapChain& swapChain)
{
    const std::lock_guard lock(gMutex);
    try {
        gWatched.push_back({window, &swapChain});
    } catch (const std::bad_alloc&) {
        Report("CreateSwapChain: no memory to watch the window for Alt+Enter");
        return;
    }
    win32::SetQueueWatcher(OnMessage);
}

void Forget(const SwapChain& swapChain)
{
    const std::lock_guard lock(gMutex);
    std::erase_if(gWatched, [&](const Watched& watched) { return watched.swapChain == &swapChain; });
    if (gWatched.empty())
        win32::SetQueueWatcher(nullptr);
}

} // namespace d3d11::alt_enter
