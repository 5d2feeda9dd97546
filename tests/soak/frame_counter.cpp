// Counts the frames a program presents, for the soak test: preloaded, it stands between the
// program and SDL's SDL_GL_SwapWindow and writes the count to the file VELMORA_FRAME_COUNT_FILE
// names, every 64 frames and when the program ends. The program itself is unchanged.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using SwapWindow = void (*)(void* window);

unsigned long sFrames;

void WriteCount()
{
    const char* path = std::getenv("VELMORA_FRAME_COUNT_FILE");
    std::FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return;
    std::fprintf(file, "%lu\n", sFrames);
    std::fclose(file);
}

struct FinalCount {
    ~FinalCount() { WriteCount(); }
} sFinalCount;

} // namespace

extern "C" void SDL_GL_SwapWindow(void* window)
{
    static const SwapWindow next = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    next(window);
    if (++sFrames % 64 == 0)
        WriteCount();
}
