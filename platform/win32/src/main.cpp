// The program entry: the C++ main hands over to the application's WinMain, as the Windows
// start-up code does for a windowed program.
#include <windows.h>

#include <string>
#include <string_view>

namespace {

// What the module instance handle points at; nothing reads through it.
HINSTANCE__ gModule{};

// The command line without the program name, each argument with blanks quoted.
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
    std::string commandLine = CommandLine(argc, argv);
    return WinMain(&gModule, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
