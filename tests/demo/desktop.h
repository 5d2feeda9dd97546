// The X desktop as a user meets it, through the command-line tools a tester would use:
// xdotool finds windows and types and drags, xwininfo measures, ImageMagick's import takes the
// picture and wmctrl closes, the way the window manager's close button does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "picture.h"

struct ClientSize {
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
class HeldKey {
public:
    explicit HeldKey(std::string key);
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    std::string mKey;
};

// Holds the left button down for as long as the object lives; it is pressed wherever the
// pointer is (Hover puts it there) and may be moved while held.
class HeldButton {
public:
    HeldButton();
    ~HeldButton();
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;
};

// Presses the left button at (x, y) of the window's client area, moves to (x + dx, y) a pixel
// at a time and lets go there.
bool DragRight(const std::string& window, int x, int y, int dx);
// Presses the left button at (x, y) of the client area, moves to (toX, toY) in steps of at
// most a few pixels and lets go there, holding still for a tenth of a second after the press
// and before the release.
bool Drag(const std::string& window, int x, int y, int toX, int toY);

// Moves the pointer to (x, y) of the client area; with Click, also presses and releases the
// left button there. Buttons and keys are held for a tenth of a second, as a person's are:
// a program that reads input states once a frame misses a shorter press.
bool Hover(const std::string& window, int x, int y);
bool Click(const std::string& window, int x, int y);
// Turns the wheel by the given notches with the pointer at (x, y): positive towards the user
// (the contents scroll down).
bool Scroll(const std::string& window, int x, int y, int notches);
// Types the text to the window that has the focus; PressKey presses and releases one X key
// ("F1", "Return").
bool TypeText(const std::string& text);
bool PressKey(const std::string& key);
// Asks the window manager for a new client size, as a user dragging the frame does, or for a
// new place on the screen.
bool Resize(const std::string& window, int width, int height);
bool Move(const std::string& window, int x, int y);
