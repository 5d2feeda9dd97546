#include "startup_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(60);

// Windows come and go while the probe looks at them; their errors mean "not there (yet)".
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool OwnedBy(Display* display, Window window, pid_t process)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool owned = false;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        owned = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == process;
    if (data)
        XFree(data);
    return owned;
}

// The process's viewable top-level window, or 0.
Window FindWindowOf(Display* display, pid_t process)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                OwnedBy(display, children[i], process))
                found = children[i];
        }
    }
    if (children)
        XFree(children);
    return found;
}

// True when the window's top-left pixel shows the demo's clear colour (0, 0, 255).
bool ShowsClearColour(Display* display, Window window)
{
    XImage* image = XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const bool blue = (pixel & image->red_mask) == 0 && (pixel & image->green_mask) == 0 &&
                      (pixel & image->blue_mask) == image->blue_mask;
    XDestroyImage(image);
    return blue;
}

// What the window manager does on the close button: WM_DELETE_WINDOW to the client.
void AskToClose(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The environment for the demo: the private display, SDL choosing its X11 driver, failure
// dialogs printed.
std::vector<std::string> DemoEnvironment(const std::string& displayName)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry(*variable);
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            entry.rfind("VELMORA_MESSAGE_BOX=", 0) != 0)
            variables.push_back(entry);
    }
    variables.push_back("DISPLAY=" + displayName);
    variables.emplace_back("VELMORA_MESSAGE_BOX=print");
    return variables;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& environment)
{
    std::vector<char*> variables;
    for (const std::string& variable : environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    const pid_t process = fork();
    if (process == 0) {
        execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), variables.data());
        _exit(127);
    }
    return process;
}

// Waits for the process to end, killing it when it outlives the timeout; its code and usage.
int Reap(pid_t process, rusage& usage)
{
    int status = 0;
    const Clock::time_point start = Clock::now();
    while (wait4(process, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() - start > kTimeout) {
            std::fprintf(stderr, "bench_demo: the demo did not end after its window was closed\n");
            kill(process, SIGKILL);
            wait4(process, &status, 0, &usage);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

namespace bench {

StartUpProbe::~StartUpProbe()
{
    if (mDisplay)
        XCloseDisplay(mDisplay);
    if (mXvfb > 0) {
        kill(mXvfb, SIGTERM);
        waitpid(mXvfb, nullptr, 0);
    }
}

bool StartUpProbe::Create()
{
    int displayPipe[2];
    if (pipe(displayPipe) != 0)
        return false;
    const std::string xvfb = "/usr/bin/Xvfb";
    mXvfb = fork();
    if (mXvfb == 0) {
        close(displayPipe[0]);
        const std::string fd = std::to_string(displayPipe[1]);
        std::freopen("/dev/null", "w", stderr);
        execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(displayPipe[1]);
    char number[32] = {};
    const ssize_t got = mXvfb > 0 ? read(displayPipe[0], number, sizeof number - 1) : -1;
    close(displayPipe[0]);
    if (got <= 0) {
        std::fprintf(stderr, "bench_demo: %s did not start a display\n", xvfb.c_str());
        return false;
    }
    mDisplayName = ':';
    mDisplayName += std::to_string(std::atoi(number));
    // The display may take a moment after naming itself before it takes connections.
    const Clock::time_point start = Clock::now();
    while (!(mDisplay = XOpenDisplay(mDisplayName.c_str())) && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!mDisplay) {
        std::fprintf(stderr, "bench_demo: cannot open display %s\n", mDisplayName.c_str());
        return false;
    }
    XSetErrorHandler(IgnoreErrors);
    return true;
}

std::optional<StartUp> StartUpProbe::Measure(const std::string& demoPath)
{
    const std::vector<std::string> environment = DemoEnvironment(mDisplayName);

    const Clock::time_point start = Clock::now();
    const pid_t demo = Spawn(demoPath, environment);
    StartUp result;
    Window window = 0;
    bool shown = false;
    while (!shown && Clock::now() - start < kTimeout) {
        if (!window)
            window = FindWindowOf(mDisplay, demo);
        shown = window && ShowsClearColour(mDisplay, window);
        if (!shown) {
            if (waitpid(demo, nullptr, WNOHANG) == demo) {
                std::fprintf(stderr, "bench_demo: the demo ended before its first frame\n");
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    result.millisecondsToFirstFrame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (shown)
        AskToClose(mDisplay, window);
    else
        kill(demo, SIGKILL);

    rusage usage {};
    const int exitCode = Reap(demo, usage);
    if (!shown) {
        std::fprintf(stderr, "bench_demo: the demo showed no frame within %lld s\n",
                     static_cast<long long>(kTimeout.count()));
        return std::nullopt;
    }
    result.peakResidentKilobytes = usage.ru_maxrss;
    result.exitCode = exitCode;
    return result;
}

} // namespace bench
