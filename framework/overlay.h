// The on-screen overlay: frame statistics, where the camera is, and controls for the light and
// the fill mode, drawn with Dear ImGui through its own Win32 and Direct3D 11 backends. Hidden at
// start; F1 shows and hides it.
#pragma once

#include <windows.h>
#include <d3d11.h>
#include <xnamath.h>

class Camera;
class DeviceManager;

// The light the overlay's sliders change; the scene owns it and reads it every frame.
struct LightSettings
{
    XMFLOAT3 direction; // towards the light, not necessarily of unit length, never zero
    XMFLOAT3 colour; // linear RGB, 0 to 1
};

class Overlay
{
public:
    // Null, after a debugger line, when Dear ImGui's backends cannot start on the window and
    // the device manager's device, or the wireframe state cannot be made.
    static Overlay* Create(HWND window, DeviceManager* pDeviceManager);
    void Release();

    // Offers a window message to the overlay before the application sees it. True when the
    // overlay keeps it (result set): F1, and while shown, the mouse input Dear ImGui wants and
    // the keyboard input it wants.
    bool HandleMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // True while the overlay is shown and Dear ImGui takes the keyboard (a text field or a
    // slider being edited): keys polled elsewhere belong to it then.
    bool WantsKeyboard() const;

    // Counts the frame and, when shown, draws the overlay over the bound render target: called
    // once per frame after the scene's draws and before Present.
    void Render(const Camera& camera, LightSettings& light);

    bool IsShown() const { return mShown; }

    DeviceManager* mpDeviceManager = NULL;
    ID3D11RasterizerState* mpWireframeState = NULL;
    bool mImGuiStarted = false;
    bool mWin32BackendStarted = false;
    bool mDx11BackendStarted = false;
    bool mShown = false;
    bool mWireframe = false;

    // The frame statistics: the second being measured, and the last whole second's figures.
    LONGLONG mCountsPerSecond = 0;
    LONGLONG mLastFrameCount = 0;
    LONGLONG mSecondStartCount = 0;
    int mSecondFrames = 0;
    double mSecondWorstSeconds = 0.0;
    float mFramesPerSecond = 0.0f;
    float mMeanFrameMilliseconds = 0.0f;
    float mWorstFrameMilliseconds = 0.0f;

private:
    void CountFrame();
    void DrawWindow(const Camera& camera, LightSettings& light);
    void SetWireframe(bool wireframe);
};
