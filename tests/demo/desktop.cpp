#include "desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "polling.h"

namespace {

struct CommandResult {
    bool succeeded = false;
    std::string output;
};

// Runs a shell command and keeps its standard output as it came, binary or not.
CommandResult Run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char chunk[65536];
    while (const size_t read = std::fread(chunk, 1, sizeof chunk, pipe))
        result.output.append(chunk, read);
    result.succeeded = pclose(pipe) == 0;
    return result;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

int ValueAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + label.size()));
}

// A binary PPM ("P6", 8-bit channels) as import writes it.
std::optional<Picture> ParsePpm(const std::string& data)
{
    std::istringstream in(data);
    std::string magic;
    Picture picture;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get(); // the one blank between the header and the pixels
    if (!in || magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0)
        return std::nullopt;
    const size_t size = static_cast<size_t>(picture.width) * picture.height * 3;
    const size_t start = static_cast<size_t>(in.tellg());
    if (data.size() < start + size)
        return std::nullopt;
    picture.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                       data.begin() + static_cast<std::ptrdiff_t>(start + size));
    return picture;
}

} // namespace

std::optional<std::string> FindWindowOf(pid_t process, std::chrono::milliseconds timeout)
{
    std::string window;
    PollUntil(timeout, [&] {
        window = FirstLine(Run("xdotool search --onlyvisible --pid " + std::to_string(process)).output);
        return !window.empty();
    });
    if (window.empty())
        return std::nullopt;
    return window;
}

std::string WindowTitle(const std::string& window)
{
    return FirstLine(Run("xdotool getwindowname " + window).output);
}

ClientSize ClientSizeOf(const std::string& window)
{
    const std::string info = Run("xwininfo -id " + window).output;
    return {ValueAfter(info, "Width:"), ValueAfter(info, "Height:")};
}

std::optional<Picture> Capture(const std::string& window)
{
    const CommandResult result = Run("import -window " + window + " -depth 8 ppm:-");
    if (!result.succeeded)
        return std::nullopt;
    return ParsePpm(result.output);
}

bool Activate(const std::string& window)
{
    return Run("xdotool windowactivate --sync " + window).succeeded;
}

bool Close(const std::string& window)
{
    return Run("wmctrl -i -c " + window).succeeded;
}

HeldKey::HeldKey(std::string key) : mKey(std::move(key))
{
    Run("xdotool keydown " + mKey);
}

HeldKey::~HeldKey()
{
    Run("xdotool keyup " + mKey);
}

HeldButton::HeldButton()
{
    Run("xdotool mousedown 1");
}

HeldButton::~HeldButton()
{
    Run("xdotool mouseup 1");
}

bool Drag(const std::string& window, int x, int y, int toX, int toY)
{
    const int kStep = 4;
    const int steps = std::max(1, std::max(std::abs(toX - x), std::abs(toY - y)) / kStep);
    std::string command = "xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                          " sleep 0.1 mousedown 1 sleep 0.1";
    for (int step = 1; step <= steps; ++step) {
        command += " mousemove --window " + window + " " + std::to_string(x + (toX - x) * step / steps) + " " +
                   std::to_string(y + (toY - y) * step / steps) + " sleep 0.01";
    }
    command += " sleep 0.1 mouseup 1";
    return Run(command).succeeded;
}

bool Hover(const std::string& window, int x, int y)
{
    return Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y)).succeeded;
}

bool Click(const std::string& window, int x, int y)
{
    return Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1")
        .succeeded;
}

bool Scroll(const std::string& window, int x, int y, int notches)
{
    const char* button = notches > 0 ? "5" : "4";
    return Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.1 click --repeat " + std::to_string(std::abs(notches)) + " --delay 50 " + button)
        .succeeded;
}

bool TypeText(const std::string& text)
{
    return Run("xdotool type --delay 50 '" + text + "'").succeeded;
}

bool PressKey(const std::string& key)
{
    return Run("xdotool keydown " + key + " sleep 0.1 keyup " + key).succeeded;
}

bool Resize(const std::string& window, int width, int height)
{
    return Run("xdotool windowsize --sync " + window + " " + std::to_string(width) + " " + std::to_string(height))
        .succeeded;
}

bool Move(const std::string& window, int x, int y)
{
    return Run("xdotool windowmove --sync " + window + " " + std::to_string(x) + " " + std::to_string(y)).succeeded;
}

bool DragRight(const std::string& window, int x, int y, int dx)
{
    std::string command = "xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                          " mousedown 1";
    for (int step = 1; step <= dx; ++step)
        command += " mousemove --window " + window + " " + std::to_string(x + step) + " " + std::to_string(y);
    command += " mouseup 1";
    return Run(command).succeeded;
}
