// The demo scene drawn through the framework against the same car drawn by plain OpenGL,
// frame by frame in alternation in one run, and the real demo binary's time from process
// start to its first presented frame with its peak memory, against the floor program's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <comparison.h>

#include "framework_scene.h"
#include "plain_gl_scene.h"
#include "startup_probe.h"

namespace {

constexpr int kWarmUpFrames = 3;
// Enough frames that the median frame time holds still on a shared machine.
constexpr int kFrames = 400;
constexpr int kStartUps = 7;
// The warm demo's most start-up time against the floor program's.
constexpr double kStartUpGoal = 1.2;
// The framework's least share of plain OpenGL's frame rate.
constexpr double kGoal = 0.97;

double SecondsFor(const std::function<void()>& drawFrame, const std::function<void()>& finish)
{
    const auto start = std::chrono::steady_clock::now();
    drawFrame();
    finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool CompareFrameRates()
{
    bench::FrameworkScene framework;
    bench::PlainGlScene plain;
    if (!framework.Create() || !plain.Create())
        return false;
    const auto frameworkFrame = [&] { framework.DrawFrame(); };
    const auto frameworkFinish = [&] { framework.Finish(); };
    const auto plainFrame = [&] { plain.DrawFrame(); };
    const auto plainFinish = [&] { plain.Finish(); };

    // Shader JIT and first allocations are not what is measured.
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
        SecondsFor(frameworkFrame, frameworkFinish);
        SecondsFor(plainFrame, plainFinish);
    }
    // Both must have drawn the same picture for the comparison to mean anything.
    const double same = bench::AlikeShare(framework.ReadFrame(), plain.ReadFrame(), 2);

    // Medians, not sums: a frame the scheduler delayed by tens of milliseconds says nothing of
    // either path.
    std::vector<double> frameworkSeconds;
    std::vector<double> plainSeconds;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Which path goes first changes every frame, so that neither always follows the other.
        if (frame % 2) {
            frameworkSeconds.push_back(SecondsFor(frameworkFrame, frameworkFinish));
            plainSeconds.push_back(SecondsFor(plainFrame, plainFinish));
        } else {
            plainSeconds.push_back(SecondsFor(plainFrame, plainFinish));
            frameworkSeconds.push_back(SecondsFor(frameworkFrame, frameworkFinish));
        }
    }
    const double frameworkFps = 1 / Median(frameworkSeconds);
    const double plainFps = 1 / Median(plainSeconds);
    const double ratio = frameworkFps / plainFps;
    std::printf("Demo scene, 800 x 600, %d frames each, alternating, from the median frame time\n"
                "  framework %.1f fps, plain OpenGL %.1f fps, ratio %.3f (goal >= %.2f); %.2f %% of pixels alike\n",
                kFrames, frameworkFps, plainFps, ratio, kGoal, same * 100);
    return ratio >= kGoal;
}

struct StartUps {
    std::vector<double> milliseconds;
    std::vector<double> megabytes;
    bool closedCleanly = true;
};

bool Start(bench::StartUpProbe& probe, const char* program, StartUps& into)
{
    const std::optional<bench::StartUp> startUp = probe.Measure(program);
    if (!startUp)
        return false;
    into.milliseconds.push_back(startUp->millisecondsToFirstFrame);
    into.megabytes.push_back(double(startUp->peakResidentKilobytes) / 1024.0);
    into.closedCleanly = into.closedCleanly && startUp->exitCode == 0;
    return true;
}

void Print(const char* what, const StartUps& starts)
{
    std::printf("  %s: first frame median %.0f ms (%.0f to %.0f), peak resident median %.1f MB\n", what,
                Median(starts.milliseconds), *std::min_element(starts.milliseconds.begin(), starts.milliseconds.end()),
                *std::max_element(starts.milliseconds.begin(), starts.milliseconds.end()), Median(starts.megabytes));
}

// The demo's starts against the floor program's, alternating. The first demo start finds the
// shader caches (ours and the driver's) empty, in a cache home of this run; the rest find them
// warm.
bool MeasureStartUp()
{
    char cacheHome[] = "/tmp/bench_demo_cache_XXXXXX";
    if (!mkdtemp(cacheHome)) {
        std::fprintf(stderr, "bench_demo: cannot make a cache folder\n");
        return false;
    }
    setenv("XDG_CACHE_HOME", cacheHome, 1);
    bench::StartUpProbe probe;
    if (!probe.Create())
        return false;
    StartUps cold;
    StartUps warm;
    StartUps floor;
    if (!Start(probe, VELMORA_DEMO_PATH, cold))
        return false;
    for (int round = 0; round < kStartUps; ++round) {
        if (!Start(probe, VELMORA_FLOOR_PATH, floor) || !Start(probe, VELMORA_DEMO_PATH, warm))
            return false;
    }
    const double ratio = Median(warm.milliseconds) / Median(floor.milliseconds);
    std::printf("Start-up on a virtual display, process start to first presented frame, %d starts each, "
                "alternating\n",
                kStartUps);
    Print("floor (SDL2 + GL, one cleared frame)", floor);
    Print("demo, warm shader caches", warm);
    std::printf("  demo, cold shader caches (first start): %.0f ms, %.2f x the floor\n", cold.milliseconds[0],
                cold.milliseconds[0] / Median(floor.milliseconds));
    std::printf("  warm demo / floor: %.2f (goal <= %.1f); %s\n", ratio, kStartUpGoal,
                warm.closedCleanly && cold.closedCleanly
                    ? "every demo run ended with exit code 0 when its window was closed"
                    : "a demo run did NOT end with exit code 0 when its window was closed");
    const std::string remove = std::string("rm -rf ") + cacheHome;
    return std::system(remove.c_str()) == 0 && warm.closedCleanly && cold.closedCleanly;
}

} // namespace

int main()
{
    bench::KeepFreedMemory();
    // The frame-rate comparison needs no screen; a display chosen by the caller is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const bool rateMet = CompareFrameRates();
    const bool startedUp = MeasureStartUp();
    std::printf(rateMet ? "frame-rate goal met\n" : "frame-rate goal NOT met\n");
    return startedUp ? 0 : 1;
}
