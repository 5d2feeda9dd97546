// Swap chains on windows of the window stand-in: creation, the back buffer, presenting and
// resizing.
#include <windows.h>

#include <gtest/gtest.h>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

HWND CreateWindowOfClientSize(int width, int height)
{
    static const wchar_t kClassName[] = L"VelmoraSwapChainTest";
    static const bool registered = [] {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    RECT rect {0, 0, width, height};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, kClassName, L"swap chain", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

DXGI_SWAP_CHAIN_DESC DeviceManagerDesc(HWND window, UINT width, UINT height)
{
    DXGI_SWAP_CHAIN_DESC desc {};
    desc.BufferDesc = {width,
                       height,
                       {60, 1},
                       DXGI_FORMAT_R8G8B8A8_UNORM,
                       DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                       DXGI_MODE_SCALING_UNSPECIFIED};
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    return desc;
}

class SwapChains : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWindow = CreateWindowOfClientSize(320, 240);
        ASSERT_NE(nullptr, mWindow);
    }

    void TearDown() override
    {
        if (mContext) {
            mContext->ClearState();
            mContext->Release();
        }
        if (mSwapChain)
            mSwapChain->Release();
        if (mDevice) {
            DebugOutput output;
            mDevice->Release();
            const std::string report = output.Stop();
            EXPECT_EQ(std::string::npos, report.find("Live")) << report;
        }
        DestroyWindow(mWindow);
    }

    HRESULT Create(const DXGI_SWAP_CHAIN_DESC& desc)
    {
        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
        D3D_FEATURE_LEVEL level {};
        const HRESULT result = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 3,
                                                             D3D11_SDK_VERSION, &desc, &mSwapChain, &mDevice, &level,
                                                             &mContext);
        if (SUCCEEDED(result)) {
            EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, level);
        }
        return result;
    }

    D3D11_TEXTURE2D_DESC BackBufferDesc()
    {
        Ref<ID3D11Texture2D> backBuffer;
        EXPECT_EQ(S_OK, mSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        D3D11_TEXTURE2D_DESC desc {};
        if (backBuffer)
            backBuffer->GetDesc(&desc);
        return desc;
    }

    HWND mWindow = nullptr;
    IDXGISwapChain* mSwapChain = nullptr;
    ID3D11Device* mDevice = nullptr;
    ID3D11DeviceContext* mContext = nullptr;
};

TEST_F(SwapChains, BufferZeroIsARenderableTextureOfTheGivenSize)
{
    ASSERT_EQ(S_OK, Create(DeviceManagerDesc(mWindow, 320, 240)));
    const D3D11_TEXTURE2D_DESC desc = BackBufferDesc();
    EXPECT_EQ(320u, desc.Width);
    EXPECT_EQ(240u, desc.Height);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, desc.Format);
    EXPECT_TRUE(desc.BindFlags & D3D11_BIND_RENDER_TARGET);

    void* other = nullptr;
    DebugOutput quiet;
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mSwapChain->GetBuffer(1, __uuidof(ID3D11Texture2D), &other));
    EXPECT_EQ(E_NOINTERFACE, mSwapChain->GetBuffer(0, __uuidof(ID3D11Buffer), &other));
}

TEST_F(SwapChains, BufferZeroIsAlsoTheBackBuffersDxgiSurface)
{
    ASSERT_EQ(S_OK, Create(DeviceManagerDesc(mWindow, 320, 240)));
    Ref<IDXGISurface> surface;
    ASSERT_EQ(S_OK, mSwapChain->GetBuffer(0, __uuidof(IDXGISurface), reinterpret_cast<void**>(&surface)));
    DXGI_SURFACE_DESC desc {};
    ASSERT_EQ(S_OK, surface->GetDesc(&desc));
    EXPECT_EQ(320u, desc.Width);
    EXPECT_EQ(240u, desc.Height);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, desc.Format);
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture)));
    Ref<ID3D11Texture2D> fromSurface;
    ASSERT_EQ(S_OK, surface->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&fromSurface)));
    EXPECT_EQ(texture.get(), fromSurface.get());
}

TEST_F(SwapChains, PresentShowsTheClearedBackBuffer)
{
    ASSERT_EQ(S_OK, Create(DeviceManagerDesc(mWindow, 320, 240)));
    Ref<ID3D11Texture2D> backBuffer;
    ASSERT_EQ(S_OK, mSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(backBuffer.get(), nullptr, &view));
    const float blue[4] = {0, 0, 1, 0};
    for (int frame = 0; frame < 3; ++frame) {
        mContext->ClearRenderTargetView(view.get(), blue);
        EXPECT_EQ(S_OK, mSwapChain->Present(0, 0));
    }
    EXPECT_EQ(S_OK, mSwapChain->Present(0, DXGI_PRESENT_TEST));
}

// A four-sample back buffer is a multisampled texture the program renders to; Present
// resolves it (what it shows is in present_test.cpp), also after ResizeBuffers.
TEST_F(SwapChains, FourSampleBackBufferIsMultisampledAndPresents)
{
    DXGI_SWAP_CHAIN_DESC chainDesc = DeviceManagerDesc(mWindow, 320, 240);
    chainDesc.SampleDesc = {4, 0};
    ASSERT_EQ(S_OK, Create(chainDesc));
    EXPECT_EQ(4u, BackBufferDesc().SampleDesc.Count);
    Ref<ID3D11Texture2D> backBuffer;
    ASSERT_EQ(S_OK, mSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(backBuffer.get(), nullptr, &view));
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc {};
    view->GetDesc(&viewDesc);
    EXPECT_EQ(D3D11_RTV_DIMENSION_TEXTURE2DMS, viewDesc.ViewDimension);
    const float blue[4] = {0, 0, 1, 0};
    mContext->ClearRenderTargetView(view.get(), blue);
    EXPECT_EQ(S_OK, mSwapChain->Present(0, 0));
    view.Reset();
    backBuffer.Reset();
    ASSERT_EQ(S_OK, mSwapChain->ResizeBuffers(1, 200, 100, DXGI_FORMAT_UNKNOWN, 0));
    const D3D11_TEXTURE2D_DESC resized = BackBufferDesc();
    EXPECT_EQ(200u, resized.Width);
    EXPECT_EQ(4u, resized.SampleDesc.Count);
    EXPECT_EQ(S_OK, mSwapChain->Present(0, 0));
}

TEST_F(SwapChains, ZeroSizeTakesTheClientAreaAndGetDescTellsIt)
{
    ASSERT_EQ(S_OK, Create(DeviceManagerDesc(mWindow, 0, 0)));
    DXGI_SWAP_CHAIN_DESC desc {};
    ASSERT_EQ(S_OK, mSwapChain->GetDesc(&desc));
    EXPECT_EQ(320u, desc.BufferDesc.Width);
    EXPECT_EQ(240u, desc.BufferDesc.Height);
    EXPECT_EQ(mWindow, desc.OutputWindow);
}

TEST_F(SwapChains, ResizeBuffersReplacesTheBackBuffer)
{
    ASSERT_EQ(S_OK, Create(DeviceManagerDesc(mWindow, 320, 240)));
    {
        // The device manager's order: views released, the old target still bound.
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK, mSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        Ref<ID3D11RenderTargetView> view;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(backBuffer.get(), nullptr, &view));
        ID3D11RenderTargetView* views[] = {view.get()};
        mContext->OMSetRenderTargets(1, views, nullptr);
    }
    ASSERT_EQ(S_OK, mSwapChain->ResizeBuffers(1, 200, 100, DXGI_FORMAT_R8G8B8A8_UNORM,
                                              DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH));
    const D3D11_TEXTURE2D_DESC desc = BackBufferDesc();
    EXPECT_EQ(200u, desc.Width);
    EXPECT_EQ(100u, desc.Height);
    EXPECT_EQ(S_OK, mSwapChain->Present(0, 0));
}

TEST_F(SwapChains, InvalidDescriptionsAreInvalidCalls)
{
    struct Case {
        const char* name;
        DXGI_SWAP_CHAIN_DESC desc;
    };
    std::vector<Case> cases;
    DXGI_SWAP_CHAIN_DESC desc = DeviceManagerDesc(mWindow, 320, 240);
    desc.OutputWindow = nullptr;
    cases.push_back({"no window", desc});
    desc = DeviceManagerDesc(mWindow, 320, 240);
    desc.BufferCount = 0;
    cases.push_back({"no buffers", desc});
    desc = DeviceManagerDesc(mWindow, 320, 240);
    desc.BufferDesc.Format = DXGI_FORMAT_D32_FLOAT;
    cases.push_back({"a depth format", desc});
    desc = DeviceManagerDesc(mWindow, 320, 240);
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    cases.push_back({"flip with one buffer", desc});
    desc.BufferCount = 2;
    desc.SampleDesc = {4, 0};
    cases.push_back({"flip with four samples", desc});
    desc = DeviceManagerDesc(mWindow, 320, 240);
    desc.SampleDesc = {0, 0};
    cases.push_back({"no samples", desc});
    desc.SampleDesc = {33, 0};
    cases.push_back({"33 samples", desc});
    for (const Case& test : cases) {
        DebugOutput quiet;
        EXPECT_EQ(DXGI_ERROR_INVALID_CALL, Create(test.desc)) << test.name;
        EXPECT_EQ(nullptr, mSwapChain) << test.name;
        EXPECT_EQ(nullptr, mDevice) << test.name;
    }
}

} // namespace
} // namespace d3d11_test
