/*
 * Runs the application: a window, a device manager, an optional overlay and the loop that drives
 * them. Init makes the window first because the device manager needs its handle and client size.
 * Messages reach StaticWndProc, which offers them to the overlay and passes the rest to MsgProc,
 * whose pause flag decides whether Run calls Update. A failure in Init posts WM_QUIT, so Run ends
 * with the failure code.
 */
#include "velmora.h"

#include <stdlib.h>

#include "devicemanager.h"
#include "overlay.h"
#include "resourcemanager.h"

// Null until WM_CREATE arrives; messages sent before that get the default handling.
Velmora* gApplication = NULL;

static const wchar_t kWindowClassName[] = L"D3DWndClassName";
// Limits the outer window in pixels, borders and caption included.
static const int kMinimumTrackSize = 200;
static const DWORD kPausedSleepMilliseconds = 50;

Velmora::Velmora(HINSTANCE hInstance) : mInstance(hInstance)
{
}

Velmora::~Velmora()
{
    // The overlay goes first: its Release may still set the rasterizer state through the device
    // manager's context.
    if (mpOverlay)
    {
        mpOverlay->Release();
        delete mpOverlay;
        mpOverlay = NULL;
    }
    if (mpDeviceManager)
    {
        mpDeviceManager->Release();
        delete mpDeviceManager;
        mpDeviceManager = NULL;
    }
}

void Velmora::Init()
{
    if (!CreateMainWindow())
        return;
    if (!CreateDeviceManager())
        return;
    AttachResourceManager();
}

void Velmora::Update(float)
{
}

void Velmora::CreateOverlay()
{
    // Needs a successful Init. If creation fails, mpOverlay stays null and the program runs on
    // without an overlay.
    if (mpDeviceManager && !mpOverlay)
        mpOverlay = Overlay::Create(mMainWindow, mpDeviceManager);
}

void Velmora::RenderOverlay(const Camera& camera, LightSettings& light)
{
    if (mpOverlay)
        mpOverlay->Render(camera, light);
}

bool Velmora::IsKeyDown(int virtualKey) const
{
    // Keys typed into an overlay control read as up here, so they do not also act on the
    // application.
    if (mpOverlay && mpOverlay->WantsKeyboard())
        return false;
    // The high bit means the key is down now.
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

void Velmora::Render()
{
}

bool Velmora::CreateMainWindow()
{
    WNDCLASSW wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StaticWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = mInstance;
    wc.hIcon = LoadIconW(NULL, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = kWindowClassName;

    if (!RegisterClassW(&wc))
    {
        // The box comes before the quit message, since a pending WM_QUIT would close it at once.
        MessageBoxW(NULL, L"RegisterClass FAILED", NULL, MB_OK);
        PostQuitMessage(EXIT_FAILURE);
        return false;
    }

    RECT rect = {0, 0, mWidth, mHeight};
    // Grows the rectangle so that the client area gets the wanted size; left and top turn
    // negative, hence the differences below.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    int outerWidth = rect.right - rect.left;
    int outerHeight = rect.bottom - rect.top;

    mMainWindow = CreateWindowExW(0, kWindowClassName, mTitle.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, outerWidth, outerHeight, NULL, NULL, mInstance, this);
    if (!mMainWindow)
    {
        MessageBoxW(NULL, L"CreateWindow FAILED", NULL, MB_OK);
        PostQuitMessage(EXIT_FAILURE);
        return false;
    }

    ShowWindow(mMainWindow, SW_SHOW);
    UpdateWindow(mMainWindow);
    return true;
}

bool Velmora::CreateDeviceManager()
{
    // The size the system actually gave, which need not be mWidth x mHeight.
    RECT clientRect;
    GetClientRect(mMainWindow, &clientRect);
    int width = clientRect.right - clientRect.left;
    int height = clientRect.bottom - clientRect.top;

    mpDeviceManager = DeviceManager::Create(width, height, false, mMainWindow);
    if (!mpDeviceManager)
    {
        // The device manager has shown why.
        PostQuitMessage(EXIT_FAILURE);
        return false;
    }
    return true;
}

void Velmora::AttachResourceManager()
{
    ResourceManager::SetDeviceManager(mpDeviceManager);
}

int Velmora::Run()
{
    MSG msg = {};
    mTimer.Reset();
    // The queue is emptied before each frame, and WM_QUIT carries the exit code in wParam.
    while (msg.message != WM_QUIT)
    {
        if (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }

        mTimer.Tick();
        // Paused frames are still rendered, but the 50 ms sleep holds them to about 20 per second.
        if (!mPaused)
            Update(mTimer.GetFrameSeconds());
        else
            Sleep(kPausedSleepMilliseconds);
        Render();
    }
    return (int)msg.wParam;
}

void Velmora::OnResize()
{
    mpDeviceManager->Resize(mWidth, mHeight);
}

void Velmora::OnSize(WPARAM sizeType, LPARAM size)
{
    // The client size is packed in two words: 0x02580320 gives 800 by 600. It is recorded even
    // before there is a device manager to resize.
    mWidth = LOWORD(size);
    mHeight = HIWORD(size);
    if (!mpDeviceManager)
        return;

    switch (sizeType)
    {
    case SIZE_MINIMIZED:
        // No resize here: a minimised window reports a size of zero.
        mPaused = true;
        mMinimized = true;
        mMaximized = false;
        break;
    case SIZE_MAXIMIZED:
        mPaused = false;
        mMinimized = false;
        mMaximized = true;
        OnResize();
        break;
    case SIZE_RESTORED:
        // SIZE_RESTORED also arrives for drag steps and plain size changes, so the flags tell
        // which case this is.
        if (mMinimized)
        {
            mPaused = false;
            mMinimized = false;
            OnResize();
        }
        else if (mMaximized)
        {
            mPaused = false;
            mMaximized = false;
            OnResize();
        }
        else if (mResizing)
        {
            // The end of the drag resizes once, to the last size recorded here.
        }
        else
        {
            OnResize();
        }
        break;
    }
}

LRESULT Velmora::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_ACTIVATE:
        // The high word holds the minimised state, so only the low word is compared.
        if (LOWORD(wParam) == WA_INACTIVE)
        {
            mPaused = true;
            mTimer.Stop();
        }
        else
        {
            mPaused = false;
            mTimer.Start();
        }
        return 0;

    case WM_SIZE: OnSize(wParam, lParam); return 0;

    case WM_ENTERSIZEMOVE:
        mPaused = true;
        // While set, OnSize only records sizes, which spares a buffer resize at each step of the
        // drag.
        mResizing = true;
        mTimer.Stop();
        return 0;

    case WM_EXITSIZEMOVE:
        mPaused = false;
        mResizing = false;
        mTimer.Start();
        OnResize();
        return 0;

    case WM_DESTROY: PostQuitMessage(0); return 0;

    case WM_MENUCHAR:
        // Alt plus a key that no menu uses: close the menu without the beep.
        return MNC_CLOSE << 16;

    case WM_GETMINMAXINFO:
        ((MINMAXINFO*)lParam)->ptMinTrackSize.x = kMinimumTrackSize;
        ((MINMAXINFO*)lParam)->ptMinTrackSize.y = kMinimumTrackSize;
        return 0;
    }
    return DefWindowProcW(mMainWindow, msg, wParam, lParam);
}

LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
    {
        gApplication = (Velmora*)((CREATESTRUCTW*)lParam)->lpCreateParams;
        // Messages sent before CreateWindowExW returns need the handle for their default handling.
        gApplication->mMainWindow = hWnd;
        return 0;
    }
    if (gApplication)
    {
        LRESULT result = 0;
        // A message the overlay keeps never reaches MsgProc.
        if (gApplication->mpOverlay && gApplication->mpOverlay->HandleMessage(hWnd, msg, wParam, lParam, result))
            return result;
        return gApplication->MsgProc(msg, wParam, lParam);
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
