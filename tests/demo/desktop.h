// The X desktop as a user meets it, through the command-line tools a tester would use:
// xdotool finds windows and types and drags, xwininfo measures, ImageMagick's import takes the
// picture and wmctrl closes, the way the window manager's close button does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "picture.h"

struct ClientSize
{
    int width = 0;
    int height = 0;
};

// The first visible top-level window of the process, as an X window id, once it is there.
std::optional<std::string> FindWindowOf(pid_t process, std::chrono::milliseconds timeout);

std::string WindowTitle(const std::string& window);
ClientSize ClientSizeOf(const std::string& window);
// What the window shows now; nothing when it cannot be captured.
std::optional<Picture> Capture(const std::string& window);

// Gives the window the keyboard focus, and waits until it has it.
bool Activate(const std::string& window);
bool Close(const std::string& window);

// Holds a key (an X key name such as "w") for as long as the object lives.
class HeldKey
{
public:
    explicit HeldKey(std::string key);
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    std::string mKey;
};

// Presses the left button at (x, y) of the window's client area, moves to (x + dx, y) a pixel
// at a time and lets go there.
bool DragRight(const std::string& window, int x, int y, int dx);
