// A 1080p compute blur through the stand-in against the same blur in plain GL compute, run
// alternately in one process so that both see the same machine load: dispatches per second of
// each, their ratio against the goal, and how alike their pictures are.
#include <chrono>
#include <cstdio>
#include <functional>

#include <comparison.h>

#include "compute_blur.h"

namespace {

constexpr int kRuns = 40;
constexpr double kGoal = 0.9;

double SecondsFor(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    bench::KeepFreedMemory();
    const std::vector<uint32_t> source = bench::BlurSource();
    bench::D3D11Blur standIn;
    bench::GlBlur plain;
    if (!standIn.Create(source) || !plain.Create(source))
        return 1;
    // One warm-up run each: the shader JIT is not what is measured.
    standIn.Run();
    plain.Run();
    const double same = bench::AlikeShare(standIn.Read(), plain.Read(), 1);
    double standInSeconds = 0;
    double plainSeconds = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Which path goes first changes every run, so that neither always follows the other.
        if (run % 2) {
            standInSeconds += SecondsFor([&] { standIn.Run(); });
            plainSeconds += SecondsFor([&] { plain.Run(); });
        } else {
            plainSeconds += SecondsFor([&] { plain.Run(); });
            standInSeconds += SecondsFor([&] { standIn.Run(); });
        }
    }
    const double ratio = plainSeconds / standInSeconds;
    std::printf("1920 x 1080 5 x 5 box blur, one dispatch\n  stand-in %.1f ms, plain GL compute %.1f ms, "
                "ratio %.3f (goal >= %.2f); %.2f %% of pixels alike\n",
                standInSeconds * 1000 / kRuns, plainSeconds * 1000 / kRuns, ratio, kGoal, same * 100);
    std::printf(ratio >= kGoal ? "goals met\n" : "goals NOT met\n");
    return 0;
}
