// The program entry: the C++ main hands over to the application's WinMain or wWinMain,
// whichever it defines, as the Windows start-up code does for a windowed program.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "text.h"

// The program defines one of the two; the other stays null.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) __attribute__((weak));
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd) __attribute__((weak));

namespace {

// The command line without the program name, each argument with blanks quoted, as Windows
// hands the rest of the line to WinMain.
std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (!line.empty())
            line += ' ';
        if (argument.find_first_of(" \t") == std::string_view::npos) {
            line += argument;
        } else {
            line += '"';
            line += argument;
            line += '"';
        }
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // A program started from a shell is shown as its creator asks, which here is the default.
    const int show = SW_SHOWDEFAULT;
    std::string commandLine = CommandLine(argc, argv);
    if (wWinMain) {
        std::wstring wide = win32::Utf8ToWide(commandLine);
        return wWinMain(instance, nullptr, wide.data(), show);
    }
    if (WinMain)
        return WinMain(instance, nullptr, commandLine.data(), show);
    std::fputs("win32_main: the program defines neither WinMain nor wWinMain\n", stderr);
    return 1;
}
