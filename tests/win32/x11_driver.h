// Real input from outside the program: xdotool and wmctrl against the X server of DISPLAY.
#pragma once

#include <windows.h>

#include <string>

// Runs a shell command; its standard output, without the final newline. A command that
// fails makes the current test fail.
std::string RunCommand(const std::string& command);

// The X11 window behind a handle, as xdotool and wmctrl name it.
std::string XWindowIdOf(HWND window);

// Screen position of the client area's top-left pixel, as the X server has it.
POINT ClientOrigin(HWND window);

// Decodes the signed 16-bit client position that mouse messages carry.
POINT PositionOf(LPARAM lParam);
