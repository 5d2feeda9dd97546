// The demo scene driven for measurement: it initialises as the program does, presents one
// frame, notes the wall-clock time of that first present, keeps drawing for a warm-up (long
// enough for a screenshot of the first frame's picture), then counts the frames it draws in a
// measured span. The frame loop is the program's own (messages first, then Update and Render),
// without pausing while the window lacks focus, so that the span measures the cost of frames.
//   velmora_demo_probe <result-file> <warm-up-seconds> <measured-seconds>
// The result file gets "first_present_unix_ns <n>" as soon as the first frame is shown, then
// "frames <n>" and "seconds <s>".
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "demo.h"

namespace {

using Clock = std::chrono::steady_clock;

// False when the window has closed.
bool PumpMessages()
{
    MSG msg = {};
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

// Draws frames until the span ends; the number drawn.
long DrawFor(Demo& demo, double seconds)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    long frames = 0;
    while (std::chrono::duration<double>(last - start).count() < seconds && PumpMessages()) {
        const Clock::time_point now = Clock::now();
        demo.Update(std::chrono::duration<float>(now - last).count());
        demo.Render();
        last = now;
        ++frames;
    }
    return frames;
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine, int /*nShowCmd*/)
{
    std::istringstream arguments(lpCmdLine ? lpCmdLine : "");
    std::string resultPath;
    double warmUpSeconds = 0;
    double measuredSeconds = 0;
    if (!(arguments >> resultPath >> warmUpSeconds >> measuredSeconds) || warmUpSeconds < 0 || measuredSeconds <= 0)
        return 2;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> result(std::fopen(resultPath.c_str(), "w"), std::fclose);
    if (!result)
        return 3;

    const std::unique_ptr<Demo> demo = std::make_unique<Demo>(hInstance);
    demo->Init();
    if (!PumpMessages())
        return 4;
    demo->Render();
    const auto firstPresent = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(result.get(), "first_present_unix_ns %lld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(firstPresent).count()));
    std::fflush(result.get());

    DrawFor(*demo, warmUpSeconds);
    const Clock::time_point start = Clock::now();
    const long frames = DrawFor(*demo, measuredSeconds);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(result.get(), "frames %ld\nseconds %.6f\n", frames, seconds);
    return 0;
}
