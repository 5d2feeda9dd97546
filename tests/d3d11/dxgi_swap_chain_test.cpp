// Swap chains made by a DXGI factory for a device created on its own, presenting to a real
// window, and full-screen over the whole display.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// Wider than the window manager's smallest window (120 pixels).
constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;
const wchar_t kTitle[] = L"velmora-dxgi-swap-chain-test";

class FactorySwapChains : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            WNDCLASSW windowClass {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.lpszClassName = L"VelmoraDxgiSwapChainTest";
            return RegisterClassW(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        RECT rect {0, 0, LONG(kWidth), LONG(kHeight)};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        mWindow = CreateWindowExW(0, L"VelmoraDxgiSwapChainTest", kTitle, WS_OVERLAPPEDWINDOW, 0, 0,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, mWindow);
        ShowWindow(mWindow, SW_SHOW);
        ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                          &mDevice, nullptr, &mContext));
        // The factory the device came from, the usual way.
        Ref<IDXGIDevice> dxgiDevice;
        ASSERT_EQ(S_OK, mDevice->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)));
        Ref<IDXGIAdapter> adapter;
        ASSERT_EQ(S_OK, dxgiDevice->GetAdapter(&adapter));
        ASSERT_EQ(S_OK, adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&mFactory)));

        DXGI_SWAP_CHAIN_DESC desc {};
        desc.BufferDesc = {kWidth,
                           kHeight,
                           {60, 1},
                           DXGI_FORMAT_R8G8B8A8_UNORM,
                           DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                           DXGI_MODE_SCALING_UNSPECIFIED};
        desc.SampleDesc = {1, 0};
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 2;
        desc.OutputWindow = mWindow;
        desc.Windowed = TRUE;
        ASSERT_EQ(S_OK, mFactory->CreateSwapChain(mDevice, &desc, &mSwapChain));
    }

    void TearDown() override
    {
        if (mContext) {
            mContext->ClearState();
            mContext->Release();
        }
        if (mSwapChain)
            mSwapChain->Release();
        if (mFactory)
            mFactory->Release();
        if (mDevice) {
            DebugOutput output;
            mDevice->Release();
            const std::string report = output.Stop();
            EXPECT_EQ(std::string::npos, report.find("Live")) << report;
        }
        DestroyWindow(mWindow);
    }

    void PresentColor(const float color[4])
    {
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK, mSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        Ref<ID3D11RenderTargetView> view;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(backBuffer.get(), nullptr, &view));
        for (int frame = 0; frame < 3; ++frame) {
            mContext->ClearRenderTargetView(view.get(), color);
            ASSERT_EQ(S_OK, mSwapChain->Present(0, 0));
            SDL_PumpEvents();
        }
    }

    // Waits (pumping messages) until the client area is width x height, for at most 3 s.
    bool WaitForClientSize(LONG width, LONG height)
    {
        for (int step = 0; step < 300; ++step) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            RECT client {};
            GetClientRect(mWindow, &client);
            if (client.right - client.left == width && client.bottom - client.top == height)
                return true;
            SDL_Delay(10);
        }
        return false;
    }

    HWND mWindow = nullptr;
    ID3D11Device* mDevice = nullptr;
    ID3D11DeviceContext* mContext = nullptr;
    IDXGIFactory* mFactory = nullptr;
    IDXGISwapChain* mSwapChain = nullptr;
};

TEST_F(FactorySwapChains, PresentShowsTheBackBufferInTheWindow)
{
    const float red[4] = {1, 0, 0, 1};
    PresentColor(red);
    const std::vector<uint8_t> corner = ScreenshotOfWindow("velmora-dxgi-swap-chain-test", 1, 1);
    ASSERT_FALSE(corner.empty()) << "no screenshot of the window";
    EXPECT_EQ(255, corner[0]);
    EXPECT_EQ(0, corner[1]);
    EXPECT_EQ(0, corner[2]);
    UINT presents = 0;
    ASSERT_EQ(S_OK, mSwapChain->GetLastPresentCount(&presents));
    EXPECT_EQ(3u, presents);
}

TEST_F(FactorySwapChains, TheSwapChainKnowsItsFactoryDeviceAndOutput)
{
    Ref<IDXGIFactory> parent;
    ASSERT_EQ(S_OK, mSwapChain->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&parent)));
    EXPECT_EQ(mFactory, parent.get());
    Ref<ID3D11Device> device;
    ASSERT_EQ(S_OK, mSwapChain->GetDevice(__uuidof(ID3D11Device), reinterpret_cast<void**>(&device)));
    EXPECT_EQ(mDevice, device.get());
    Ref<IDXGIOutput> output;
    ASSERT_EQ(S_OK, mSwapChain->GetContainingOutput(&output));
    DXGI_OUTPUT_DESC desc {};
    ASSERT_EQ(S_OK, output->GetDesc(&desc));
    EXPECT_EQ(std::wstring(L"\\\\.\\DISPLAY1"), std::wstring(desc.DeviceName));

    ASSERT_EQ(S_OK, mFactory->MakeWindowAssociation(mWindow, DXGI_MWA_NO_ALT_ENTER));
    HWND associated = nullptr;
    ASSERT_EQ(S_OK, mFactory->GetWindowAssociation(&associated));
    EXPECT_EQ(mWindow, associated);
    DebugOutput output2;
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mFactory->MakeWindowAssociation(mWindow, 0x8));
    EXPECT_NE(std::string::npos, output2.Stop().find("Flags 0x8"));
}

TEST_F(FactorySwapChains, ResizeTargetResizesTheWindowsClientArea)
{
    const DXGI_MODE_DESC mode {200,
                               150,
                               {60, 1},
                               DXGI_FORMAT_R8G8B8A8_UNORM,
                               DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                               DXGI_MODE_SCALING_UNSPECIFIED};
    ASSERT_EQ(S_OK, mSwapChain->ResizeTarget(&mode));
    EXPECT_TRUE(WaitForClientSize(200, 150));
}

TEST_F(FactorySwapChains, FullScreenCoversTheWholeDisplay)
{
    ASSERT_EQ(S_OK, mSwapChain->SetFullscreenState(TRUE, nullptr));
    BOOL fullscreen = FALSE;
    Ref<IDXGIOutput> target;
    ASSERT_EQ(S_OK, mSwapChain->GetFullscreenState(&fullscreen, &target));
    EXPECT_TRUE(fullscreen);
    ASSERT_TRUE(target);
    DXGI_OUTPUT_DESC output {};
    ASSERT_EQ(S_OK, target->GetDesc(&output));
    const RECT& display = output.DesktopCoordinates;
    EXPECT_TRUE(WaitForClientSize(display.right - display.left, display.bottom - display.top));
    DXGI_SWAP_CHAIN_DESC desc {};
    ASSERT_EQ(S_OK, mSwapChain->GetDesc(&desc));
    EXPECT_FALSE(desc.Windowed);
    EXPECT_EQ(S_OK, mSwapChain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0));

    ASSERT_EQ(S_OK, mSwapChain->SetFullscreenState(FALSE, nullptr));
    ASSERT_EQ(S_OK, mSwapChain->GetFullscreenState(&fullscreen, &target));
    EXPECT_FALSE(fullscreen);
    EXPECT_FALSE(target);
    EXPECT_TRUE(WaitForClientSize(LONG(kWidth), LONG(kHeight)));
}

} // namespace
} // namespace d3d11_test
