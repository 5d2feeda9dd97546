// A windowed program's entry as the start-up code calls it: checks what WinMain receives and
// answers with an exit code that says which check failed.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd)
{
    if (!hInstance) {
        std::fputs("WinMain: no module instance\n", stderr);
        return 1;
    }
    if (hPrevInstance) {
        std::fputs("WinMain: a previous instance was passed\n", stderr);
        return 2;
    }
    if (std::strcmp(lpCmdLine, "one \"two words\"") != 0) {
        std::fprintf(stderr, "WinMain: command line is [%s]\n", lpCmdLine);
        return 3;
    }
    if (nShowCmd != SW_SHOWDEFAULT) {
        std::fprintf(stderr, "WinMain: show command is %d\n", nShowCmd);
        return 4;
    }
    return 0;
}
