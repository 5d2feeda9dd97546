#include "overlay.h"

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include "camera.h"
#include "checkresult.h"
#include "devicemanager.h"

// Declared by the Win32 backend's source only, as its header asks its users to do.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

static const float kWindowMargin = 10.0f;
static const float kControlWidth = 210.0f;
// A component range that covers every direction; lengths below the minimum count as no direction.
static const float kDirectionRange = 1.0f;
static const float kMinimumDirectionLength = 0.01f;
// Bit 30 of a key message: the key was already down, so the message is a repeat.
static const LPARAM kKeyRepeatBit = 0x40000000;

static bool IsMouseMessage(UINT msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

// Key presses and releases and the characters they make.
static bool IsKeyboardMessage(UINT msg)
{
    return msg >= WM_KEYFIRST && msg <= WM_KEYLAST;
}

Overlay* Overlay::Create(HWND window, DeviceManager* pDeviceManager)
{
    Overlay* pOverlay = new Overlay;
    pOverlay->mpDeviceManager = pDeviceManager;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    pOverlay->mImGuiStarted = true;
    // The overlay's layout is fixed: nothing is read from or written to an ini file.
    ImGui::GetIO().IniFilename = NULL;
    ImGui::StyleColorsDark();

    pOverlay->mWin32BackendStarted = ImGui_ImplWin32_Init(window);
    if (!pOverlay->mWin32BackendStarted)
    {
        OutputDebugStringW(L"Overlay::Create: ImGui_ImplWin32_Init(window) failed; no overlay\n");
        pOverlay->Release();
        delete pOverlay;
        return NULL;
    }
    pOverlay->mDx11BackendStarted = ImGui_ImplDX11_Init(pDeviceManager->mpDevice, pDeviceManager->mpContext);
    if (!pOverlay->mDx11BackendStarted)
    {
        OutputDebugStringW(L"Overlay::Create: ImGui_ImplDX11_Init(mpDevice, mpContext) failed; no overlay\n");
        pOverlay->Release();
        delete pOverlay;
        return NULL;
    }

    // The scene's own rasterizer state with lines instead of filled triangles.
    D3D11_RASTERIZER_DESC desc;
    pDeviceManager->mpRasterizerState->GetDesc(&desc);
    desc.FillMode = D3D11_FILL_WIREFRAME;
    HRESULT hr = pDeviceManager->mpDevice->CreateRasterizerState(&desc, &pOverlay->mpWireframeState);
    CheckResult(hr, __FILE__, __LINE__, L"mpDevice->CreateRasterizerState(&desc, &mpWireframeState)");
    if (FAILED(hr))
    {
        pOverlay->Release();
        delete pOverlay;
        return NULL;
    }

    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    pOverlay->mCountsPerSecond = frequency.QuadPart;
    pOverlay->mLastFrameCount = now.QuadPart;
    pOverlay->mSecondStartCount = now.QuadPart;
    return pOverlay;
}

void Overlay::Release()
{
    if (mWireframe)
        SetWireframe(false);
    SafeRelease(mpWireframeState);
    if (mDx11BackendStarted)
    {
        ImGui_ImplDX11_Shutdown();
        mDx11BackendStarted = false;
    }
    if (mWin32BackendStarted)
    {
        ImGui_ImplWin32_Shutdown();
        mWin32BackendStarted = false;
    }
    if (mImGuiStarted)
    {
        ImGui::DestroyContext();
        mImGuiStarted = false;
    }
}

bool Overlay::HandleMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // A window without the keyboard focus gets its keys as system keys; the framework's
    // activation leaves the focus alone, since it does not pass WM_ACTIVATE on to DefWindowProcW.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wParam == VK_F1)
    {
        if (!(lParam & kKeyRepeatBit))
            mShown = !mShown;
        result = 0;
        return true;
    }
    // Hidden, the overlay takes nothing and Dear ImGui sees nothing: it runs no frames then.
    if (!mShown)
        return false;

    result = ImGui_ImplWin32_WndProcHandler(window, msg, wParam, lParam);
    if (result)
        return true;
    const ImGuiIO& io = ImGui::GetIO();
    if (IsMouseMessage(msg) && io.WantCaptureMouse)
        return true;
    if (IsKeyboardMessage(msg) && io.WantCaptureKeyboard)
        return true;
    return false;
}

bool Overlay::WantsKeyboard() const
{
    return mShown && ImGui::GetIO().WantCaptureKeyboard;
}

void Overlay::Render(const Camera& camera, LightSettings& light)
{
    CountFrame();
    if (!mShown)
        return;

    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();
    DrawWindow(camera, light);
    ImGui::Render();

    ImDrawData* pDrawData = ImGui::GetDrawData();
    ImGui_ImplDX11_RenderDrawData(pDrawData);
    // The backend draws once per command that is not a callback.
    for (int list = 0; list < pDrawData->CmdListsCount; ++list)
    {
        const ImVector<ImDrawCmd>& commands = pDrawData->CmdLists[list]->CmdBuffer;
        for (int command = 0; command < commands.Size; ++command)
        {
            if (commands[command].UserCallback == NULL)
                ++mpDeviceManager->mDrawCalls;
        }
    }
}

void Overlay::CountFrame()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    double frameSeconds = (double)(now.QuadPart - mLastFrameCount) / (double)mCountsPerSecond;
    mLastFrameCount = now.QuadPart;
    ++mSecondFrames;
    if (frameSeconds > mSecondWorstSeconds)
        mSecondWorstSeconds = frameSeconds;

    double secondSeconds = (double)(now.QuadPart - mSecondStartCount) / (double)mCountsPerSecond;
    if (secondSeconds < 1.0)
        return;
    mFramesPerSecond = (float)(mSecondFrames / secondSeconds);
    mMeanFrameMilliseconds = (float)(1000.0 * secondSeconds / mSecondFrames);
    mWorstFrameMilliseconds = (float)(1000.0 * mSecondWorstSeconds);
    mSecondStartCount = now.QuadPart;
    mSecondFrames = 0;
    mSecondWorstSeconds = 0.0;
}

void Overlay::DrawWindow(const Camera& camera, LightSettings& light)
{
    ImGui::SetNextWindowPos(ImVec2(kWindowMargin, kWindowMargin), ImGuiCond_FirstUseEver);
    ImGui::Begin("Velmora", NULL, ImGuiWindowFlags_AlwaysAutoResize);

    ImGui::Text("%.1f frames per second", mFramesPerSecond);
    ImGui::Text("Frame time: %.2f ms mean, %.2f ms worst", mMeanFrameMilliseconds, mWorstFrameMilliseconds);
    ImGui::Text("Draw calls: %d", mpDeviceManager->mLastFrameDrawCalls);

    ImGui::Separator();
    XMVECTOR forward = XMVector3Normalize(camera.mForward);
    ImGui::Text("Camera position: %.2f %.2f %.2f", XMVectorGetX(camera.mPosition), XMVectorGetY(camera.mPosition),
                XMVectorGetZ(camera.mPosition));
    ImGui::Text("View direction: %.3f %.3f %.3f", XMVectorGetX(forward), XMVectorGetY(forward), XMVectorGetZ(forward));

    // A fixed width keeps the controls in place whatever the figures above them read.
    ImGui::Separator();
    ImGui::PushItemWidth(kControlWidth);
    XMFLOAT3 direction = light.direction;
    if (ImGui::SliderFloat3("Light direction", &direction.x, -kDirectionRange, kDirectionRange))
    {
        XMVECTOR edited = XMVectorSet(direction.x, direction.y, direction.z, 0.0f);
        if (XMVectorGetX(XMVector3Length(edited)) >= kMinimumDirectionLength)
            light.direction = direction;
    }
    ImGui::ColorEdit3("Light colour", &light.colour.x);
    ImGui::PopItemWidth();

    bool wireframe = mWireframe;
    if (ImGui::Checkbox("Wireframe", &wireframe))
        SetWireframe(wireframe);

    ImGui::End();
}

void Overlay::SetWireframe(bool wireframe)
{
    mWireframe = wireframe;
    mpDeviceManager->mpContext->RSSetState(wireframe ? mpWireframeState : mpDeviceManager->mpRasterizerState);
}
