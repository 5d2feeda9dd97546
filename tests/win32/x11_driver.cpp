/*
 * Runs shell commands and looks up X11 window ids so that tests can check a window from outside
 * the program. ClientOrigin joins the two: it passes the id to xwininfo through RunCommand and
 * parses the printed text. Failed commands and lookups mark the current test as failed but still
 * return a value, so callers carry on.
 */
#include "x11_driver.h"

// GoogleTest before SDL_syswm.h, whose X11 headers define None.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <cstdio>

#include "win32_sdl.h"

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run: " << command;
        return output;
    }
    std::array<char, 256> chunk {};
    while (const size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe))
        output.append(chunk.data(), read);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "failed: " << command;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::string XWindowIdOf(HWND window)
{
    SDL_SysWMinfo info;
    // SDL fills the structure only if the caller's version is set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win32::SdlWindowOf(window), &info) || info.subsystem != SDL_SYSWM_X11) {
        ADD_FAILURE() << "no X11 window: " << SDL_GetError();
        return "0";
    }
    return std::to_string(info.info.x11.window);
}

POINT ClientOrigin(HWND window)
{
    // The X server's answer, not SDL's, which lags until SDL has read the window's last move.
    const std::string info = RunCommand("xwininfo -id " + XWindowIdOf(window));
    const auto valueAfter = [&](const std::string& label) {
        const size_t at = info.find(label);
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + label.size()));
    };
    return POINT {valueAfter("Absolute upper-left X:"), valueAfter("Absolute upper-left Y:")};
}

POINT PositionOf(LPARAM lParam)
{
    // The SHORT casts keep the sign: a word of 0xFFF6 gives -10, not 65526.
    return POINT {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}
