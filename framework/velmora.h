// The application base class: the main window, the frame timer, the device manager, and the
// message pump that is also the frame loop. A scene derives from it and fills in the lifecycle.
#pragma once

#include <windows.h>

#include <string>

#include "frametimer.h"

class Camera;
class DeviceManager;
class Overlay;
struct LightSettings;

class Velmora
{
public:
    explicit Velmora(HINSTANCE hInstance);
    virtual ~Velmora();

    // Creates the window and the device manager and hands the device manager to the resource
    // manager. When the start fails the failure has been shown, a quit message with a non-zero
    // exit code is posted and mpDeviceManager stays null: a derived Init stops there.
    virtual void Init();
    virtual void Update(float seconds);
    virtual void Render();
    virtual LRESULT MsgProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void OnResize();

    // The overlay (frame statistics, camera, light and fill-mode controls; F1 shows it) is the
    // application's for two calls: CreateOverlay once after Init, RenderOverlay every frame
    // after the scene's draws and before Present. The base then hands it the window's messages
    // first and releases it before the device. Without it, or when it cannot start, both do nothing.
    void CreateOverlay();
    void RenderOverlay(const Camera& camera, LightSettings& light);
    // A key polled for the scene (bit 15 of GetAsyncKeyState): up while the overlay takes the keyboard.
    bool IsKeyDown(int virtualKey) const;

    // The exit code carried by the quit message.
    int Run();

    HINSTANCE GetInstanceHandle() const { return mInstance; }
    HWND GetMainWindow() const { return mMainWindow; }
    float GetTotalSeconds() const { return mTimer.GetTotalSeconds(); }

    DeviceManager* mpDeviceManager = NULL;
    Overlay* mpOverlay = NULL;
    HWND mMainWindow = NULL;
    HINSTANCE mInstance = NULL;
    bool mPaused = false;
    bool mMinimized = false;
    bool mMaximized = false;
    bool mResizing = false;
    FrameTimer mTimer;
    std::wstring mTitle = L"Velmora";
    int mWidth = 800;
    int mHeight = 600;

private:
    bool CreateMainWindow();
    bool CreateDeviceManager();
    void AttachResourceManager();
    void OnSize(WPARAM sizeType, LPARAM size);
};

// The application that receives the main window's messages; set at WM_CREATE, never cleared.
extern Velmora* gApplication;

LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
