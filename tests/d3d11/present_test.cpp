// What Present puts on the screen, seen the way a person sees it: a screenshot of the window
// (ImageMagick's import) has the back buffer's top row at the top.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;

const wchar_t kTitle[] = L"velmora-present-test";

HWND ShowPresentWindow()
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"VelmoraPresentTest";
    RegisterClassW(&windowClass);
    RECT rect {0, 0, LONG(kWidth), LONG(kHeight)};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, L"VelmoraPresentTest", kTitle, WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

TEST(Present, TheWindowShowsTheBackBufferTopRowAtTheTop)
{
    HWND window = ShowPresentWindow();
    ASSERT_NE(nullptr, window);

    DXGI_SWAP_CHAIN_DESC desc {};
    desc.BufferDesc = {kWidth,
                       kHeight,
                       {60, 1},
                       DXGI_FORMAT_R8G8B8A8_UNORM,
                       DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                       DXGI_MODE_SCALING_UNSPECIFIED};
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    IDXGISwapChain* swapChain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ASSERT_EQ(S_OK, D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                  D3D11_SDK_VERSION, &desc, &swapChain, &device, nullptr, &context));
    {
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK, swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        // Top half red, bottom half blue.
        std::vector<Rgba> image(size_t {kWidth} * kHeight, Rgba {0, 0, 255, 255});
        std::fill(image.begin(), image.begin() + image.size() / 2, Rgba {255, 0, 0, 255});
        context->UpdateSubresource(backBuffer.get(), 0, nullptr, image.data(), kWidth * 4, 0);
    }
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(S_OK, swapChain->Present(0, 0));
        SDL_PumpEvents();
    }

    const std::vector<uint8_t> shot = ScreenshotOfWindow("velmora-present-test", kWidth, kHeight);
    ASSERT_FALSE(shot.empty()) << "no screenshot of the window";
    auto pixel = [&shot](UINT x, UINT y) { return &shot[(size_t {y} * kWidth + x) * 3]; };
    EXPECT_EQ(255, pixel(10, 2)[0]);
    EXPECT_EQ(0, pixel(10, 2)[2]);
    EXPECT_EQ(0, pixel(10, kHeight - 3)[0]);
    EXPECT_EQ(255, pixel(10, kHeight - 3)[2]);

    context->ClearState();
    context->Release();
    swapChain->Release();
    DebugOutput output;
    device->Release();
    EXPECT_EQ(std::string::npos, output.Stop().find("Live"));
    DestroyWindow(window);
}

// A four-sample back buffer with a white triangle on black: the window shows it resolved, each
// pixel along the slanted edge the share of its samples the triangle covers at Direct3D's
// standard positions, (6, 2), (14, 6), (2, 10) and (10, 14) sixteenths from the top-left.
TEST(Present, AFourSampleBackBufferIsShownResolved)
{
    HWND window = ShowPresentWindow();
    ASSERT_NE(nullptr, window);
    DXGI_SWAP_CHAIN_DESC desc {};
    desc.BufferDesc = {kWidth,
                       kHeight,
                       {60, 1},
                       DXGI_FORMAT_R8G8B8A8_UNORM,
                       DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                       DXGI_MODE_SCALING_UNSPECIFIED};
    desc.SampleDesc = {4, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    IDXGISwapChain* swapChain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ASSERT_EQ(S_OK, D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                  D3D11_SDK_VERSION, &desc, &swapChain, &device, nullptr, &context));
    // The triangle (0, 0), (160, 0), (0, 100) in pixels: its slanted edge is 5x + 8y = 800.
    const char* const shader = R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 1 : -1, id == 2 ? 1 - 200.0 / 120 : 1, 0, 1);
}
float4 PSMain() : SV_Target { return float4(1, 1, 1, 1); }
)";
    {
        const std::vector<uint8_t> vertexCode = Compile(shader, "VSMain", "vs_4_0");
        const std::vector<uint8_t> pixelCode = Compile(shader, "PSMain", "ps_4_0");
        Ref<ID3D11VertexShader> vertexShader;
        Ref<ID3D11PixelShader> pixelShader;
        ASSERT_EQ(S_OK, device->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr, &vertexShader));
        ASSERT_EQ(S_OK, device->CreatePixelShader(pixelCode.data(), pixelCode.size(), nullptr, &pixelShader));
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK, swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        Ref<ID3D11RenderTargetView> view;
        ASSERT_EQ(S_OK, device->CreateRenderTargetView(backBuffer.get(), nullptr, &view));
        const float black[4] = {0, 0, 0, 1};
        ID3D11RenderTargetView* views[] = {view.get()};
        context->OMSetRenderTargets(1, views, nullptr);
        const D3D11_VIEWPORT viewport {0, 0, float(kWidth), float(kHeight), 0, 1};
        context->RSSetViewports(1, &viewport);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->VSSetShader(vertexShader.get(), nullptr, 0);
        context->PSSetShader(pixelShader.get(), nullptr, 0);
        for (int frame = 0; frame < 3; ++frame) {
            context->ClearRenderTargetView(view.get(), black);
            context->Draw(3, 0);
            ASSERT_EQ(S_OK, swapChain->Present(0, 0));
            SDL_PumpEvents();
        }
    }
    const std::vector<uint8_t> shot = ScreenshotOfWindow("velmora-present-test", kWidth, kHeight);
    ASSERT_FALSE(shot.empty()) << "no screenshot of the window";
    const int pattern[4][2] = {{6, 2}, {14, 6}, {2, 10}, {10, 14}};
    int partial = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            int covered = 0;
            for (const auto& sample : pattern) {
                // In sixteenths of a pixel; no sample lies exactly on the edge.
                const long long edge = 5LL * (16 * x + sample[0]) + 8LL * (16 * y + sample[1]) - 800 * 16;
                covered += edge < 0;
            }
            partial += covered % 4 != 0;
            EXPECT_NEAR(255 * covered / 4, shot[(size_t {y} * kWidth + x) * 3], 1)
                << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(partial, 20);

    context->ClearState();
    context->Release();
    swapChain->Release();
    DebugOutput output;
    device->Release();
    EXPECT_EQ(std::string::npos, output.Stop().find("Live"));
    DestroyWindow(window);
}

} // namespace
} // namespace d3d11_test
