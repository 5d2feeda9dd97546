/*
 * Builds the window and device the framework tests draw with, and reads the results back to the
 * CPU. Read-back goes from a view to its resource, then through a staging copy into a tightly
 * packed vector. DebugOutputCapture hooks process-wide callbacks, and DeviceTest::TearDown uses it
 * to catch what the device reports on its last release. Stop clears the hooks instead of restoring
 * earlier ones, so captures must not be nested.
 */
#include "device_test_support.h"

#include <cstring>

#include "resourcemanager.h"
#include "win32_hooks.h"

namespace velmora_test {

HWND CreateTestWindow(int clientWidth, int clientHeight)
{
    static const wchar_t kClassName[] = L"VelmoraTestWindow";
    // A class name can be registered only once per process, so later calls reuse it; a failed
    // registration is tried again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = NULL;
        wc.lpszClassName = kClassName;
        registered = RegisterClassW(&wc) != 0;
    }
    RECT rect = {0, 0, clientWidth, clientHeight};
    // Grows the rectangle by the frame, which moves left and top below zero; the window size is
    // therefore the difference of the edges.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, kClassName, L"Velmora test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  rect.right - rect.left, rect.bottom - rect.top, NULL, NULL, NULL, NULL);
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

// A CPU-readable copy of a 2D texture, mapped for reading; the caller copies rows out.
template <class Texel>
static std::vector<Texel> ReadTexture(DeviceManager& deviceManager, ID3D11Resource* pSource)
{
    ID3D11Texture2D* pTexture = static_cast<ID3D11Texture2D*>(pSource);
    D3D11_TEXTURE2D_DESC desc;
    pTexture->GetDesc(&desc);
    // A staging texture may have no bind flags. Size, format and mip count stay as they are
    // because CopyResource needs them to match.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;

    std::vector<Texel> texels;
    ID3D11Texture2D* pStaging = NULL;
    if (FAILED(deviceManager.mpDevice->CreateTexture2D(&desc, NULL, &pStaging))) {
        ADD_FAILURE() << "no staging texture for the read-back";
        return texels;
    }
    deviceManager.mpContext->CopyResource(pStaging, pTexture);
    D3D11_MAPPED_SUBRESOURCE mapped;
    // With no flags given, Map waits until the GPU has finished the copy.
    if (SUCCEEDED(deviceManager.mpContext->Map(pStaging, 0, D3D11_MAP_READ, 0, &mapped))) {
        texels.resize(desc.Width * desc.Height);
        // Rows are copied one by one because RowPitch may be larger than the 256 bytes of a row of
        // 64 RGBA texels. Texel must have the size of one texel of the format.
        for (UINT row = 0; row < desc.Height; ++row)
            std::memcpy(&texels[row * desc.Width], static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                        desc.Width * sizeof(Texel));
        deviceManager.mpContext->Unmap(pStaging, 0);
    } else {
        ADD_FAILURE() << "the staging texture could not be mapped";
    }
    pStaging->Release();
    return texels;
}

template <class Texel, class View>
static std::vector<Texel> ReadView(DeviceManager& deviceManager, View* pView)
{
    ID3D11Resource* pResource = NULL;
    pView->GetResource(&pResource);
    std::vector<Texel> texels = ReadTexture<Texel>(deviceManager, pResource);
    // GetResource added a reference; kept, it would show up as a live object in TearDown.
    pResource->Release();
    return texels;
}

std::vector<Rgba> ReadBackBuffer(DeviceManager& deviceManager)
{
    return ReadView<Rgba>(deviceManager, deviceManager.mpRenderTargetView);
}

std::vector<float> ReadDepthBuffer(DeviceManager& deviceManager)
{
    return ReadView<float>(deviceManager, deviceManager.mpRenderTargetDepth);
}

DebugOutputCapture::DebugOutputCapture()
{
    // Both callbacks hold this object's address, so they must be removed before it is destroyed;
    // the destructor calls Stop for that.
    win32::SetDebugOutputSink([this](std::string_view utf8) { mOutput.append(utf8); });
    win32::SetMessageBoxAnswerer([this](const win32::MessageBoxRequest& request) {
        mMessageBoxTexts.push_back(request.text);
        return IDNO;
    });
}

DebugOutputCapture::~DebugOutputCapture()
{
    Stop();
}

// May be called again: later calls leave the hooks alone and return the same text.
std::string DebugOutputCapture::Stop()
{
    if (mCapturing) {
        win32::SetDebugOutputSink(nullptr);
        win32::SetMessageBoxAnswerer(nullptr);
        mCapturing = false;
    }
    return mOutput;
}

int CountTraces(const std::string& output)
{
    int count = 0;
    for (size_t at = output.find("hr="); at != std::string::npos; at = output.find("hr=", at + 1))
        ++count;
    return count;
}

// A failed assertion returns at once, and TearDown then copes with whatever was made up to that
// point.
void DeviceTest::SetUp()
{
    mWindow = CreateTestWindow(kWidth, kHeight);
    ASSERT_NE(mWindow, nullptr);
    mpDeviceManager = DeviceManager::Create(kWidth, kHeight, false, mWindow);
    ASSERT_NE(mpDeviceManager, nullptr);
    ResourceManager::SetDeviceManager(mpDeviceManager);
}

void DeviceTest::TearDown()
{
    // The resource manager lets go of the pointer before the device manager behind it is deleted.
    ResourceManager::SetDeviceManager(NULL);
    if (mpDeviceManager) {
        // The device lists the objects still alive when its last reference goes.
        DebugOutputCapture capture;
        mpDeviceManager->Release();
        delete mpDeviceManager;
        mpDeviceManager = NULL;
        EXPECT_EQ(capture.Stop(), "") << "the device reported live objects";
    }
    // The window goes last, since the device manager was created on it.
    if (mWindow)
        DestroyWindow(mWindow);
}

} // namespace velmora_test
