// What Present puts on the screen, seen the way a person sees it: a screenshot of the window
// (ImageMagick's import) has the back buffer's top row at the top.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kWidth = 64;
constexpr UINT kHeight = 48;

const wchar_t kTitle[] = L"velmora-present-test";

// The client area of the window titled kTitle as RGB bytes, or empty when no screenshot can be
// taken.
std::vector<uint8_t> Screenshot()
{
    const std::string path = ::testing::TempDir() + "velmora_present.rgb";
    const std::string command = "import -window \"$(xdotool search --name velmora-present-test | head -n1)\" "
                                "-depth 8 rgb:" +
                                path;
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<uint8_t> pixels(size_t {kWidth} * kHeight * 3);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    const size_t read = std::fread(pixels.data(), 1, pixels.size(), file);
    std::fclose(file);
    std::remove(path.c_str());
    return read == pixels.size() ? pixels : std::vector<uint8_t> {};
}

TEST(Present, TheWindowShowsTheBackBufferTopRowAtTheTop)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"VelmoraPresentTest";
    ASSERT_NE(0, RegisterClassW(&windowClass));
    RECT rect {0, 0, LONG(kWidth), LONG(kHeight)};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, L"VelmoraPresentTest", kTitle, WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOW);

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

    const std::vector<uint8_t> shot = Screenshot();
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

} // namespace
} // namespace d3d11_test
