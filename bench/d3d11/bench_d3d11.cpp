// The stand-in against plain OpenGL on the same scenes, measured alternately in one run so that
// both see the same machine load: frames per second of each, and their ratio.
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <comparison.h>

#include "d3d11_renderer.h"
#include "gl_renderer.h"

namespace {

// Frames alternate one by one, so that both paths see the same load from the rest of the machine.
constexpr int kFrames = 60;

double SecondsFor(const std::function<void(int)>& drawFrame, const std::function<void()>& finish, int frame)
{
    const auto start = std::chrono::steady_clock::now();
    drawFrame(frame);
    finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Scene {
    const char* name;
    std::function<void(int)> standIn;
    std::function<void(int)> plain;
    double goal; // the stand-in's least share of plain GL's frame rate
};

} // namespace

int main()
{
    bench::KeepFreedMemory();
    bench::D3D11Renderer standIn;
    bench::GlRenderer plain;
    if (!standIn.Create() || !plain.Create())
        return 1;
    const Scene scenes[] = {
        {"51,200 lit textured triangles, one draw, 800 x 600", [&](int f) { standIn.DrawGrid(f); },
         [&](int f) { plain.DrawGrid(f); }, 0.95},
        {"1,000 small draws, one constant update each", [&](int) { standIn.DrawSmallQuads(); },
         [&](int) { plain.DrawSmallQuads(); }, 0.80},
    };
    bool met = true;
    for (const Scene& scene : scenes) {
        // One warm-up frame each: shader JIT and first allocations are not what is measured.
        SecondsFor(
            scene.standIn, [&] { standIn.Finish(); }, 0);
        SecondsFor(
            scene.plain, [&] { plain.Finish(); }, 0);
        // Both must have drawn the same picture for the comparison to mean anything.
        const double same = bench::AlikeShare(standIn.ReadTarget(), plain.ReadTarget(), 2);
        double standInSeconds = 0;
        double plainSeconds = 0;
        for (int frame = 1; frame <= kFrames; ++frame) {
            // Which path goes first changes every frame, so that neither always follows the other.
            if (frame % 2) {
                standInSeconds += SecondsFor(
                    scene.standIn, [&] { standIn.Finish(); }, frame);
                plainSeconds += SecondsFor(
                    scene.plain, [&] { plain.Finish(); }, frame);
            } else {
                plainSeconds += SecondsFor(
                    scene.plain, [&] { plain.Finish(); }, frame);
                standInSeconds += SecondsFor(
                    scene.standIn, [&] { standIn.Finish(); }, frame);
            }
        }
        const double standInFps = kFrames / standInSeconds;
        const double plainFps = kFrames / plainSeconds;
        const double ratio = standInFps / plainFps;
        std::printf("%s\n  stand-in %.1f fps, plain OpenGL %.1f fps, ratio %.3f (goal >= %.2f); "
                    "%.2f %% of pixels alike\n",
                    scene.name, standInFps, plainFps, ratio, scene.goal, same * 100);
        met = met && ratio >= scene.goal;
    }
    std::printf("Both paths keep the memory the driver frees after each frame (bench/common/comparison.h); without\n"
                "that, whichever path happened to free the top of the heap paid for fresh pages every frame.\n");
    std::printf(met ? "goals met\n" : "goals NOT met\n");
    return 0;
}
