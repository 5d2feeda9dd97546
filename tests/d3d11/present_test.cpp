// What Present puts on the screen, seen the way a person sees it: a screenshot of the window
// (ImageMagick's import) has the back buffer's top row at the top.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// Each test opens a window, creates a device and swap chain for it, fills or draws the back buffer
// and presents it. Three tests then compare a screenshot of the window with the expected pixels,
// while the one about state draws again after Present and reads the back buffer itself. References
// to device objects have to be gone before the final release of the device, because the debug
// output of that release is searched for live objects.
constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;

// The screenshot calls pass the same text as a narrow string to name the window, so both must
// change together.
const wchar_t kTitle[] = L"velmora-present-test";

HWND ShowPresentWindow()
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"VelmoraPresentTest";
    // The result is not checked: from the second window on the class already exists and
    // registration fails, but CreateWindowExW only needs the class to be there.
    RegisterClassW(&windowClass);
    RECT rect {0, 0, LONG(kWidth), LONG(kHeight)};
    // Grows the rectangle by the frame and caption so that the client area is 160x120, the size of
    // the back buffer. Left and top can become negative, so the window's size is taken from
    // differences.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, L"VelmoraPresentTest", kTitle, WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    // A failed creation returns null, which the callers assert on before they use the window.
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

// Plain pointers with one reference each and no destructor, so a test must hand them to
// ReleaseChain. They stay null if creation does not fill them.
struct Chain {
    IDXGISwapChain* swapChain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
};

Chain CreateChain(HWND window, DXGI_FORMAT format)
{
    DXGI_SWAP_CHAIN_DESC desc {};
    desc.BufferDesc = {
        kWidth, kHeight, {60, 1}, format, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED, DXGI_MODE_SCALING_UNSPECIFIED};
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    Chain chain;
    // EXPECT is used because ASSERT needs a function that returns void. The callers therefore
    // check swapChain before going on.
    EXPECT_EQ(S_OK, D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                  D3D11_SDK_VERSION, &desc, &chain.swapChain, &chain.device, nullptr,
                                                  &chain.context));
    return chain;
}

// Releases everything and checks that nothing of the device is left alive.
void ReleaseChain(Chain& chain, HWND window)
{
    // Unbinds everything, so the context no longer holds references to objects the test had bound.
    chain.context->ClearState();
    chain.context->Release();
    chain.swapChain->Release();
    // Capturing starts just before the device's release, so earlier messages cannot affect the
    // check.
    DebugOutput output;
    chain.device->Release();
    EXPECT_EQ(std::string::npos, output.Stop().find("Live"));
    // The window goes last, after the swap chain that presents into it.
    DestroyWindow(window);
}

// The bytes of one pixel of the test pattern, in the order red, green, blue.
std::array<uint8_t, 3> PatternAt(UINT x, UINT y)
{
    return {uint8_t(x * 7 + y), uint8_t(y * 13 + x * 3), uint8_t((x + y) * 5)};
}

// Each format's texels reach the window byte for byte; sRGB formats are shown as stored, as a
// display reads them.
TEST(Present, EveryTexelReachesTheWindowUnchanged)
{
    const struct {
        DXGI_FORMAT format;
        bool blueFirst;
    } cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, false},
        {DXGI_FORMAT_B8G8R8A8_UNORM, true},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, false},
        {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "DXGI format " << c.format);
        HWND window = ShowPresentWindow();
        ASSERT_NE(nullptr, window);
        Chain chain = CreateChain(window, c.format);
        ASSERT_NE(nullptr, chain.swapChain);
        {
            // The inner block ends this reference before ReleaseChain looks for live objects.
            Ref<ID3D11Texture2D> backBuffer;
            ASSERT_EQ(S_OK,
                      chain.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
            // The fill value is what makes the image opaque, as the loop writes only the first
            // three bytes of each texel.
            std::vector<uint8_t> image(size_t {kWidth} * kHeight * 4, 255);
            for (UINT y = 0; y < kHeight; ++y) {
                for (UINT x = 0; x < kWidth; ++x) {
                    const std::array<uint8_t, 3> rgb = PatternAt(x, y);
                    uint8_t* texel = &image[(size_t {y} * kWidth + x) * 4];
                    // In the B8G8R8A8 formats byte 0 is blue and byte 2 red, so the two trade
                    // places and the same colour is expected on the screen for every format.
                    texel[0] = c.blueFirst ? rgb[2] : rgb[0];
                    texel[1] = rgb[1];
                    texel[2] = c.blueFirst ? rgb[0] : rgb[2];
                }
            }
            // The upload copies bytes without conversion, so an sRGB texture holds the pattern's
            // own values. One row is 160 * 4 = 640 bytes.
            chain.context->UpdateSubresource(backBuffer.get(), 0, nullptr, image.data(), kWidth * 4, 0);
        }
        // The image is uploaded once, so the later frames show what the back buffer still holds.
        // Window events are handled after each Present, before the screenshot is taken.
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(S_OK, chain.swapChain->Present(0, 0));
            SDL_PumpEvents();
        }
        const std::vector<uint8_t> shot = ScreenshotOfWindow("velmora-present-test", kWidth, kHeight);
        ASSERT_FALSE(shot.empty()) << "no screenshot of the window";
        // Counting gives one failure message for the image, not up to 160 * 120 = 19200 of them.
        int wrong = 0;
        for (UINT y = 0; y < kHeight; ++y) {
            for (UINT x = 0; x < kWidth; ++x) {
                const std::array<uint8_t, 3> expected = PatternAt(x, y);
                // The screenshot has three bytes a pixel, red first, and its top row first.
                const uint8_t* seen = &shot[(size_t {y} * kWidth + x) * 3];
                if (seen[0] != expected[0] || seen[1] != expected[1] || seen[2] != expected[2])
                    ++wrong;
            }
        }
        EXPECT_EQ(0, wrong) << "pixels that differ from the back buffer's";
        ReleaseChain(chain, window);
    }
}

// Present copies into the window with GL state of its own (no scissor test, no sRGB writes,
// the window's framebuffer); the next draw still uses what the program set before it: here a
// scissor rectangle over the left half and additive blending.
TEST(Present, TheNextDrawUsesTheStateSetBeforePresent)
{
    HWND window = ShowPresentWindow();
    ASSERT_NE(nullptr, window);
    Chain chain = CreateChain(window, DXGI_FORMAT_R8G8B8A8_UNORM);
    ASSERT_NE(nullptr, chain.swapChain);
    ID3D11Device* device = chain.device;
    ID3D11DeviceContext* context = chain.context;
    // The vertices come from SV_VertexID alone: (-1, 1), (3, 1) and (-1, -3), one triangle over
    // the whole viewport. No vertex buffer or input layout is needed.
    const char* const shader = R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3 : -1, id == 2 ? -3 : 1, 0, 1);
}
float4 PSMain() : SV_Target { return float4(0.25, 0, 0, 1); }
)";
    const std::vector<uint8_t> vertexCode = Compile(shader, "VSMain", "vs_4_0");
    const std::vector<uint8_t> pixelCode = Compile(shader, "PSMain", "ps_4_0");
    Ref<ID3D11VertexShader> vertexShader;
    Ref<ID3D11PixelShader> pixelShader;
    ASSERT_EQ(S_OK, device->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr, &vertexShader));
    ASSERT_EQ(S_OK, device->CreatePixelShader(pixelCode.data(), pixelCode.size(), nullptr, &pixelShader));
    Ref<ID3D11Texture2D> backBuffer;
    ASSERT_EQ(S_OK, chain.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
    Ref<ID3D11RenderTargetView> view;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(backBuffer.get(), nullptr, &view));
    D3D11_BLEND_DESC blend {};
    // Source and target colours are added, so each draw raises red by 0.25, while alpha is taken
    // from the source and stays 1.
    blend.RenderTarget[0] = {TRUE,
                             D3D11_BLEND_ONE,
                             D3D11_BLEND_ONE,
                             D3D11_BLEND_OP_ADD,
                             D3D11_BLEND_ONE,
                             D3D11_BLEND_ZERO,
                             D3D11_BLEND_OP_ADD,
                             D3D11_COLOR_WRITE_ENABLE_ALL};
    Ref<ID3D11BlendState> blendState;
    ASSERT_EQ(S_OK, device->CreateBlendState(&blend, &blendState));
    D3D11_RASTERIZER_DESC raster {};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_NONE;
    raster.DepthClipEnable = TRUE;
    // Scissor rectangles have no effect unless the rasterizer state turns them on.
    raster.ScissorEnable = TRUE;
    Ref<ID3D11RasterizerState> rasterState;
    ASSERT_EQ(S_OK, device->CreateRasterizerState(&raster, &rasterState));

    const float black[4] = {0, 0, 0, 1};
    context->ClearRenderTargetView(view.get(), black);
    ID3D11RenderTargetView* views[] = {view.get()};
    context->OMSetRenderTargets(1, views, nullptr);
    context->OMSetBlendState(blendState.get(), nullptr, 0xFFFFFFFF);
    context->RSSetState(rasterState.get());
    const D3D11_VIEWPORT viewport {0, 0, float(kWidth), float(kHeight), 0, 1};
    context->RSSetViewports(1, &viewport);
    // Covers columns 0 to 79 at full height.
    const D3D11_RECT leftHalf {0, 0, LONG(kWidth / 2), LONG(kHeight)};
    context->RSSetScissorRects(1, &leftHalf);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.get(), nullptr, 0);
    context->PSSetShader(pixelShader.get(), nullptr, 0);
    context->Draw(3, 0);
    // Present stands between two equal draws and nothing is bound again, so the second draw
    // depends on the earlier state still being in force.
    ASSERT_EQ(S_OK, chain.swapChain->Present(0, 0));
    context->Draw(3, 0);

    // Taking the back buffer's own description keeps size and format equal, as CopyResource
    // requires. A staging texture may have no bind flags and needs CPU read access.
    D3D11_TEXTURE2D_DESC desc {};
    backBuffer->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    Ref<ID3D11Texture2D> staging;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, &staging));
    context->CopyResource(staging.get(), backBuffer.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, context->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    auto pixel = [&mapped](UINT x, UINT y) {
        // The mapped rows may be longer than width * 4 bytes, so the row start is worked out from
        // RowPitch.
        const auto* row = static_cast<const uint8_t*>(mapped.pData) + size_t {y} * mapped.RowPitch;
        return Rgba {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    };
    // The first draw stores 0.25 as 64 and the second adds another quarter, which gives 128.
    // Without blending, or with the second draw going elsewhere, red would stay at 64.
    EXPECT_EQ((Rgba {128, 0, 0, 255}), pixel(10, kHeight / 2)) << "inside the scissor rectangle, drawn twice";
    // This pixel is in column 150. A draw that ignored the scissor rectangle would have left red
    // there.
    EXPECT_EQ((Rgba {0, 0, 0, 255}), pixel(kWidth - 10, kHeight / 2)) << "outside the scissor rectangle";
    context->Unmap(staging.get(), 0);
    // These references would otherwise last until the end of the function, after ReleaseChain has
    // checked for live objects.
    staging.Reset();
    view.Reset();
    backBuffer.Reset();
    blendState.Reset();
    rasterState.Reset();
    vertexShader.Reset();
    pixelShader.Reset();
    ReleaseChain(chain, window);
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
    // ASSERT works here because a test body returns void, so a failed creation ends the test
    // before the pointers are used.
    ASSERT_EQ(S_OK, D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                  D3D11_SDK_VERSION, &desc, &swapChain, &device, nullptr, &context));
    {
        // Released at the end of the block, well before the device.
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK, swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        // Top half red, bottom half blue.
        std::vector<Rgba> image(size_t {kWidth} * kHeight, Rgba {0, 0, 255, 255});
        // The image is stored row by row, so its first half is rows 0 to 59.
        std::fill(image.begin(), image.begin() + image.size() / 2, Rgba {255, 0, 0, 255});
        context->UpdateSubresource(backBuffer.get(), 0, nullptr, image.data(), kWidth * 4, 0);
    }
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(S_OK, swapChain->Present(0, 0));
        SDL_PumpEvents();
    }

    const std::vector<uint8_t> shot = ScreenshotOfWindow("velmora-present-test", kWidth, kHeight);
    ASSERT_FALSE(shot.empty()) << "no screenshot of the window";
    // Returns a pointer to the red byte of a pixel, so index 2 is blue.
    auto pixel = [&shot](UINT x, UINT y) { return &shot[(size_t {y} * kWidth + x) * 3]; };
    // Rows 2 and 117 lie near the top and bottom edges. An image shown upside down would swap red
    // and blue and fail all four checks.
    EXPECT_EQ(255, pixel(10, 2)[0]);
    EXPECT_EQ(0, pixel(10, 2)[2]);
    EXPECT_EQ(0, pixel(10, kHeight - 3)[0]);
    EXPECT_EQ(255, pixel(10, kHeight - 3)[2]);

    // The bound state goes first and the device last, with capturing begun just before that, so a
    // \"Live\" message can only come from an object still referenced.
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
    // Four samples a pixel, so the buffer has to be resolved to one colour a pixel before the
    // window can show it.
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
        // The block ends the references to shaders, back buffer and view before the device is
        // released. The vertex with id 2 is at y = 1 - 200 / 120, which is 200 / 120 * 60 = 100
        // rows down.
        const std::vector<uint8_t> vertexCode = Compile(shader, "VSMain", "vs_4_0");
        const std::vector<uint8_t> pixelCode = Compile(shader, "PSMain", "ps_4_0");
        Ref<ID3D11VertexShader> vertexShader;
        Ref<ID3D11PixelShader> pixelShader;
        ASSERT_EQ(S_OK, device->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr, &vertexShader));
        ASSERT_EQ(S_OK, device->CreatePixelShader(pixelCode.data(), pixelCode.size(), nullptr, &pixelShader));
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK, swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        Ref<ID3D11RenderTargetView> view;
        // With no description the view takes over the texture's format and its four samples.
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
            // Every frame is cleared and drawn afresh, so each Present has a complete image
            // whatever the one before left in the buffer.
            context->ClearRenderTargetView(view.get(), black);
            context->Draw(3, 0);
            ASSERT_EQ(S_OK, swapChain->Present(0, 0));
            SDL_PumpEvents();
        }
    }
    const std::vector<uint8_t> shot = ScreenshotOfWindow("velmora-present-test", kWidth, kHeight);
    ASSERT_FALSE(shot.empty()) << "no screenshot of the window";
    const int pattern[4][2] = {{6, 2}, {14, 6}, {2, 10}, {10, 14}};
    // Counts the pixels that have some but not all of their samples covered.
    int partial = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            int covered = 0;
            for (const auto& sample : pattern) {
                // In sixteenths of a pixel; no sample lies exactly on the edge.
                const long long edge = 5LL * (16 * x + sample[0]) + 8LL * (16 * y + sample[1]) - 800 * 16;
                // Negative means the side of the top left corner, inside the triangle. For pixel
                // (79, 50) the four values are -34, 38, 10 and 82, so one sample is covered and
                // the pixel should be a quarter white.
                covered += edge < 0;
            }
            // Zero and four covered samples both leave no remainder, so only the mixed pixels
            // count.
            partial += covered % 4 != 0;
            // The integer division cuts 63.75 down to 63 and 127.5 to 127, so a tolerance of 1
            // accepts either rounding. Red alone is enough, as the triangle is white on black.
            EXPECT_NEAR(255 * covered / 4, shot[(size_t {y} * kWidth + x) * 3], 1)
                << "pixel (" << x << ", " << y << ")";
        }
    }
    // The count comes from the geometry and not the screenshot. It makes sure that the comparison
    // above really included edge pixels, where resolving matters.
    EXPECT_GT(partial, 20);

    // Drops the context's references to the view and shaders, which the block above has already
    // given up.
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
