#include "gl_driver_preload.h"

#include <dlfcn.h>

#include <system_error>

namespace win32 {

GlDriverPreload::GlDriverPreload()
{
#ifdef VELMORA_GL_DRIVER_PATH
    try {
        // The flags are the ones Mesa's loader opens its driver with, so its own open finds this one.
        mLoader = std::thread([] { dlopen(VELMORA_GL_DRIVER_PATH, RTLD_NOW | RTLD_GLOBAL); });
    } catch (const std::system_error&) {
        // No thread: the driver is loaded when the first GL window needs it, as without preloading.
    }
#endif
}

GlDriverPreload::~GlDriverPreload()
{
    if (mLoader.joinable())
        mLoader.join();
}

} // namespace win32
