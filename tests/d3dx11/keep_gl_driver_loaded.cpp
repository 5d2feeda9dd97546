// Keeps SDL's video subsystem and GL library loaded for the whole test program. Each device
// otherwise unloads Mesa's driver when it goes, and allocations that only the driver's globals
// referenced are then reported by LeakSanitizer as leaks of the test.
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class KeepGlDriverLoaded : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new KeepGlDriverLoaded);

} // namespace
