// A windowed program with the wide entry: checks what wWinMain receives (the command line as
// UTF-16 of the arguments' UTF-8, without the program name) and answers with an exit code
// that says which check failed.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd)
{
    if (!hInstance || hInstance != GetModuleHandleW(nullptr)) {
        std::fputs("wWinMain: the instance is not the program's module\n", stderr);
        return 1;
    }
    if (hPrevInstance) {
        std::fputs("wWinMain: a previous instance was passed\n", stderr);
        return 2;
    }
    if (std::wcscmp(lpCmdLine, L"\u00E9t\u00E9 \"two words\"") != 0) {
        std::fprintf(stderr, "wWinMain: command line is [%ls]\n", lpCmdLine);
        return 3;
    }
    if (nShowCmd != SW_SHOWDEFAULT) {
        std::fprintf(stderr, "wWinMain: show command is %d\n", nShowCmd);
        return 4;
    }
    return 0;
}
