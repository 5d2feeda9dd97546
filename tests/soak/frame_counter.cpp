// Counts the frames a program presents, for the soak test: preloaded, it stands between the
// program and SDL's SDL_GL_SwapWindow and writes the count to the file VELMORA_FRAME_COUNT_FILE
// names, every 64 frames and when the program ends. The program itself is unchanged. Each count
// goes to a file beside it that then replaces it, so that a reader never sees a half-written one.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using SwapWindow = void (*)(void* window);

unsigned long sFrames;

void WriteCount()
{
    const char* path = std::getenv("VELMORA_FRAME_COUNT_FILE");
    if (!path)
        return;
    const std::string partial = std::string(path) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (!file)
        return;
    std::fprintf(file, "%lu\n", sFrames);
    if (std::fclose(file) == 0)
        std::rename(partial.c_str(), path);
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
