// The GL driver loaded on a thread of its own while SDL's video subsystem starts.
#pragma once

#include <thread>

namespace win32 {

// Loading Mesa's DRI driver (and the LLVM it links) costs about as much time as SDL's video
// start-up, and the first window with a GL context needs it. Started before SDL_InitSubSystem
// and joined after it, the two run side by side; the driver stays loaded, as GL keeps it once
// it has opened it. Without a known driver file, or without a thread, nothing is loaded early.
class GlDriverPreload {
public:
    GlDriverPreload();
    ~GlDriverPreload();
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;

private:
    std::thread mLoader;
};

} // namespace win32
