/*
 * Builds the demo, calls Init before Run, and returns Run's result after the demo is destroyed.
 */
#include <windows.h>

#include "demo.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/, int /*nShowCmd*/)
{
    int code = 0;
    {
        Demo demo(hInstance);
        demo.Init();
        code = demo.Run();
    }
    return code;
}
