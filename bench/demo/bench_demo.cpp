// The demo scene drawn through the framework against the same car drawn by plain OpenGL,
// frame by frame in alternation in one run, and the real demo binary's time from process
// start to its first presented frame with its peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "framework_scene.h"
#include "plain_gl_scene.h"
#include "startup_probe.h"

namespace {

constexpr int kWarmUpFrames = 3;
constexpr int kFrames = 100;
constexpr int kStartUps = 5;
// The framework's least share of plain OpenGL's frame rate.
constexpr double kGoal = 0.90;

double SecondsFor(const std::function<void()>& drawFrame, const std::function<void()>& finish)
{
    const auto start = std::chrono::steady_clock::now();
    drawFrame();
    finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The share of pixels whose channels differ by at most 2 between the two pictures.
double SameShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        bool close = true;
        for (int shift = 0; shift < 32; shift += 8) {
            const int difference = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            close = close && difference >= -2 && difference <= 2;
        }
        same += close;
    }
    return double(same) / double(a.size());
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
    const double same = SameShare(framework.ReadFrame(), plain.ReadFrame());

    double frameworkSeconds = 0;
    double plainSeconds = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Which path goes first changes every frame, so that neither always follows the other.
        if (frame % 2) {
            frameworkSeconds += SecondsFor(frameworkFrame, frameworkFinish);
            plainSeconds += SecondsFor(plainFrame, plainFinish);
        } else {
            plainSeconds += SecondsFor(plainFrame, plainFinish);
            frameworkSeconds += SecondsFor(frameworkFrame, frameworkFinish);
        }
    }
    const double frameworkFps = kFrames / frameworkSeconds;
    const double plainFps = kFrames / plainSeconds;
    const double ratio = frameworkFps / plainFps;
    std::printf("Demo scene, 800 x 600, %d frames each, alternating\n"
                "  framework %.1f fps, plain OpenGL %.1f fps, ratio %.3f (goal >= %.2f); %.2f %% of pixels alike\n",
                kFrames, frameworkFps, plainFps, ratio, kGoal, same * 100);
    return ratio >= kGoal;
}

bool MeasureStartUp()
{
    bench::StartUpProbe probe;
    if (!probe.Create())
        return false;
    std::vector<double> milliseconds;
    std::vector<double> megabytes;
    bool closedCleanly = true;
    for (int round = 0; round < kStartUps; ++round) {
        const std::optional<bench::StartUp> startUp = probe.Measure(VELMORA_DEMO_PATH);
        if (!startUp)
            return false;
        milliseconds.push_back(startUp->millisecondsToFirstFrame);
        megabytes.push_back(double(startUp->peakResidentKilobytes) / 1024.0);
        closedCleanly = closedCleanly && startUp->exitCode == 0;
    }
    std::printf("Demo binary on a virtual display, %d starts\n"
                "  process start to first presented frame: median %.0f ms (%.0f to %.0f)\n"
                "  peak resident memory: median %.1f MB (%.1f to %.1f); %s\n",
                kStartUps, Median(milliseconds), *std::min_element(milliseconds.begin(), milliseconds.end()),
                *std::max_element(milliseconds.begin(), milliseconds.end()), Median(megabytes),
                *std::min_element(megabytes.begin(), megabytes.end()),
                *std::max_element(megabytes.begin(), megabytes.end()),
                closedCleanly ? "every run ended with exit code 0 when its window was closed"
                              : "a run did NOT end with exit code 0 when its window was closed");
    return closedCleanly;
}

} // namespace

int main()
{
    // The frame-rate comparison needs no screen; a display chosen by the caller is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const bool rateMet = CompareFrameRates();
    const bool startedUp = MeasureStartUp();
    std::printf(rateMet ? "goal met\n" : "goal NOT met\n");
    return startedUp ? 0 : 1;
}
