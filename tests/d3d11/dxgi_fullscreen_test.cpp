// Exclusive full-screen on a real X window: the mode DXGI chooses, the messages the window
// procedure hears as the swap chain enters and leaves it, frame statistics of presents counted
// on the display's refresh, WaitForVBlank, gamma ramps that the X server applies, and the
// ownership of an output between two devices.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <win32_sdl.h>

#include "../win32/test_window.h"
#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// Above the test window's smallest size.
constexpr LONG kWidth = 320;
constexpr LONG kHeight = 240;
const char kTitle[] = "velmora-fullscreen-test";

// A width and height that tests can compare and print.
struct Extent {
    LONG cx, cy;
    bool operator==(const Extent&) const = default;
};

std::ostream& operator<<(std::ostream& out, Extent size)
{
    return out << size.cx << "x" << size.cy;
}

struct Swap {
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    IDXGISwapChain* swapChain = nullptr;

    void Release()
    {
        if (swapChain)
            swapChain->Release();
        if (context)
            context->Release();
        if (device)
            device->Release();
        *this = {};
    }
};

HRESULT CreateSwap(HWND window, DXGI_SWAP_EFFECT effect, Swap* swap, BOOL windowed = TRUE)
{
    DXGI_SWAP_CHAIN_DESC desc {};
    desc.BufferDesc = {UINT(kWidth),
                       UINT(kHeight),
                       {60, 1},
                       DXGI_FORMAT_R8G8B8A8_UNORM,
                       DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                       DXGI_MODE_SCALING_UNSPECIFIED};
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = window;
    desc.Windowed = windowed;
    desc.SwapEffect = effect;
    return D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                         &desc, &swap->swapChain, &swap->device, nullptr, &swap->context);
}

LONGLONG Counter()
{
    LARGE_INTEGER counter {};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

class FullScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::wstring title(kTitle, kTitle + std::strlen(kTitle));
        mWindow = CreateTestWindow(title.c_str(), kWidth, kHeight);
        ASSERT_NE(nullptr, mWindow);
        ShowWindow(mWindow, SW_SHOW);
        // The X server's focus follows the activation a moment later.
        ASSERT_TRUE(
            PumpUntil([&] { return SDL_GetWindowFlags(win32::SdlWindowOf(mWindow)) & SDL_WINDOW_INPUT_FOCUS; }));
        ASSERT_EQ(S_OK, CreateSwap(mWindow, DXGI_SWAP_EFFECT_DISCARD, &mSwap));
        ASSERT_EQ(S_OK, mSwap.swapChain->GetContainingOutput(&mOutput));
    }

    void TearDown() override
    {
        if (mSwap.swapChain)
            mSwap.swapChain->SetFullscreenState(FALSE, nullptr);
        mOutput.Reset();
        mSwap.Release();
        DestroyWindow(mWindow);
        gLog.ClearMessages();
    }

    Extent ClientSize() const
    {
        RECT client {};
        GetClientRect(mWindow, &client);
        return {client.right - client.left, client.bottom - client.top};
    }

    Extent BackBufferSize() const
    {
        DXGI_SWAP_CHAIN_DESC desc {};
        mSwap.swapChain->GetDesc(&desc);
        return {LONG(desc.BufferDesc.Width), LONG(desc.BufferDesc.Height)};
    }

    // The size of the display's current mode, which a full-screen window covers.
    static Extent ModeSize()
    {
        SDL_DisplayMode mode {};
        SDL_GetCurrentDisplayMode(0, &mode);
        return {mode.w, mode.h};
    }

    // Pumps until the client area is size, then a little longer so that late reports of SDL's
    // show up.
    bool SettlesAt(Extent size)
    {
        const bool reached = PumpUntil([&] {
            const Extent client = ClientSize();
            return client.cx == size.cx && client.cy == size.cy;
        });
        PumpUntil([] { return false; }, std::chrono::milliseconds(150));
        return reached;
    }

    void Present(const float color[4], UINT syncInterval, int frames)
    {
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK,
                  mSwap.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        Ref<ID3D11RenderTargetView> view;
        ASSERT_EQ(S_OK, mSwap.device->CreateRenderTargetView(backBuffer.get(), nullptr, &view));
        for (int frame = 0; frame < frames; ++frame) {
            mSwap.context->ClearRenderTargetView(view.get(), color);
            ASSERT_EQ(S_OK, mSwap.swapChain->Present(syncInterval, 0));
            PumpMessages();
        }
    }

    HWND mWindow = nullptr;
    Swap mSwap;
    Ref<IDXGIOutput> mOutput;
};

// A step of a sequence and what follows it: the client area, the back buffer and whether the
// window procedure hears a change of size. kMode stands for the full-screen mode's size.
enum class Call { Enter, Leave, ResizeTarget, ResizeBuffers };
constexpr Extent kMode {-1, -1};
struct Step {
    Call call;
    Extent argument; // of ResizeTarget and ResizeBuffers
    Extent client;
    Extent backBuffer;
    bool toldSize;
};
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

const Extent kWindow {kWidth, kHeight};

const Sequence kSequences[] = {
    {"enter, resize the buffers, leave",
     {{Call::Enter, {}, kMode, kWindow, true},
      {Call::ResizeBuffers, {0, 0}, kMode, kMode, false},
      {Call::Leave, {}, kWindow, kMode, true},
      {Call::ResizeBuffers, {0, 0}, kWindow, kWindow, false}}},
    {"entering or leaving twice changes once",
     {{Call::Enter, {}, kMode, kWindow, true},
      {Call::Enter, {}, kMode, kWindow, false},
      {Call::Leave, {}, kWindow, kWindow, true},
      {Call::Leave, {}, kWindow, kWindow, false}}},
    {"a window resized by ResizeTarget comes back at its new size",
     {{Call::ResizeTarget, {400, 300}, {400, 300}, kWindow, true},
      {Call::Enter, {}, kMode, kWindow, true},
      {Call::Leave, {}, {400, 300}, kWindow, true},
      {Call::ResizeBuffers, {0, 0}, {400, 300}, {400, 300}, false}}},
    {"ResizeTarget in full-screen takes the closest mode the display has",
     {{Call::Enter, {}, kMode, kWindow, true},
      {Call::ResizeTarget, {640, 480}, kMode, kWindow, false},
      {Call::ResizeBuffers, {256, 192}, kMode, {256, 192}, false},
      {Call::Leave, {}, kWindow, {256, 192}, true}}},
};

TEST_F(FullScreen, SequencesTellTheWindowItsSizeAndSizeTheBuffers)
{
    const std::vector<UINT> sizeChange {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE};
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(FALSE, nullptr));
        DXGI_MODE_DESC window {UINT(kWidth),
                               UINT(kHeight),
                               {60, 1},
                               DXGI_FORMAT_UNKNOWN,
                               DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                               DXGI_MODE_SCALING_UNSPECIFIED};
        ASSERT_EQ(S_OK, mSwap.swapChain->ResizeTarget(&window));
        ASSERT_TRUE(SettlesAt(kWindow));
        ASSERT_EQ(S_OK, mSwap.swapChain->ResizeBuffers(0, UINT(kWidth), UINT(kHeight), DXGI_FORMAT_UNKNOWN, 0));
        for (size_t index = 0; index < sequence.steps.size(); ++index) {
            const Step& step = sequence.steps[index];
            SCOPED_TRACE("step " + std::to_string(index));
            gLog.ClearMessages();
            const DXGI_MODE_DESC target {UINT(step.argument.cx),
                                         UINT(step.argument.cy),
                                         {60, 1},
                                         DXGI_FORMAT_UNKNOWN,
                                         DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                                         DXGI_MODE_SCALING_UNSPECIFIED};
            switch (step.call) {
            case Call::Enter: ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, nullptr)); break;
            case Call::Leave: ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(FALSE, nullptr)); break;
            case Call::ResizeTarget: ASSERT_EQ(S_OK, mSwap.swapChain->ResizeTarget(&target)); break;
            case Call::ResizeBuffers:
                ASSERT_EQ(S_OK, mSwap.swapChain->ResizeBuffers(0, target.Width, target.Height, DXGI_FORMAT_UNKNOWN, 0));
                break;
            }
            const Extent mode = ModeSize();
            const Extent client = step.client == kMode ? mode : step.client;
            const Extent backBuffer = step.backBuffer == kMode ? mode : step.backBuffer;
            EXPECT_TRUE(SettlesAt(client)) << "client " << ClientSize() << ", expected " << client;
            EXPECT_EQ(backBuffer, BackBufferSize());
            std::vector<UINT> heard;
            for (const ReceivedMessage& message :
                 gLog.Only({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}))
                heard.push_back(message.message);
            EXPECT_EQ(step.toldSize ? sizeChange : std::vector<UINT> {}, heard);
            if (step.toldSize && !gLog.Only({WM_SIZE}).empty()) {
                EXPECT_EQ((ReceivedMessage {WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy)}),
                          gLog.Only({WM_SIZE}).back());
            }
            BOOL fullscreen = FALSE;
            ASSERT_EQ(S_OK, mSwap.swapChain->GetFullscreenState(&fullscreen, nullptr));
            DXGI_SWAP_CHAIN_DESC desc {};
            ASSERT_EQ(S_OK, mSwap.swapChain->GetDesc(&desc));
            EXPECT_EQ(!fullscreen, desc.Windowed);
        }
    }
}

// The window becomes a topmost pop-up over the output before it hears its new place, and gets
// its styles back before it hears the old one, as DXGI does it (Wine's order is the same).
TEST_F(FullScreen, EnteringAndLeavingChangeTheStylesThenThePlacement)
{
    const auto heard = [] {
        std::vector<UINT> kinds;
        for (const ReceivedMessage& message :
             gLog.Only({WM_STYLECHANGING, WM_STYLECHANGED, WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE,
                        WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}))
            kinds.push_back(message.message);
        return kinds;
    };
    const LONG windowedStyle = GetWindowLongW(mWindow, GWL_STYLE);
    const LONG windowedExStyle = GetWindowLongW(mWindow, GWL_EXSTYLE);
    gLog.ClearMessages();
    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, nullptr));
    EXPECT_EQ((std::vector<UINT> {WM_STYLECHANGING, WM_STYLECHANGED, WM_STYLECHANGING, WM_STYLECHANGED,
                                  WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              heard());
    const LONG style = GetWindowLongW(mWindow, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(GetWindowLongW(mWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT outer {};
    GetWindowRect(mWindow, &outer);
    const Extent mode = ModeSize();
    EXPECT_EQ(mode.cx, outer.right - outer.left);
    EXPECT_EQ(mode.cy, outer.bottom - outer.top);

    gLog.ClearMessages();
    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(FALSE, nullptr));
    EXPECT_EQ(
        (std::vector<UINT> {WM_STYLECHANGING, WM_STYLECHANGED, WM_STYLECHANGING, WM_STYLECHANGED, WM_WINDOWPOSCHANGING,
                            WM_GETMINMAXINFO, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
        heard());
    EXPECT_EQ(windowedStyle, GetWindowLongW(mWindow, GWL_STYLE));
    EXPECT_EQ(windowedExStyle, GetWindowLongW(mWindow, GWL_EXSTYLE));
}

TEST_F(FullScreen, TheModeIsTheSmallestThatHoldsTheBackBuffer)
{
    UINT count = 0;
    ASSERT_EQ(S_OK, mOutput->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr));
    std::vector<DXGI_MODE_DESC> modes(count);
    ASSERT_EQ(S_OK, mOutput->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, modes.data()));
    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, mOutput.get()));
    const Extent mode = ModeSize();
    bool listed = false;
    for (const DXGI_MODE_DESC& candidate : modes) {
        const bool holds = candidate.Width >= UINT(kWidth) && candidate.Height >= UINT(kHeight);
        if (holds) {
            EXPECT_GE(candidate.Width * candidate.Height, UINT(mode.cx * mode.cy)) << candidate.Width;
        }
        listed = listed || (LONG(candidate.Width) == mode.cx && LONG(candidate.Height) == mode.cy);
    }
    EXPECT_TRUE(listed);
    Ref<IDXGIOutput> target;
    BOOL fullscreen = FALSE;
    ASSERT_EQ(S_OK, mSwap.swapChain->GetFullscreenState(&fullscreen, &target));
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(mOutput.get(), target.get());
    EXPECT_TRUE(SDL_GetWindowFlags(win32::SdlWindowOf(mWindow)) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(FullScreen, FrameStatisticsCountPresentsAndRefreshes)
{
    DXGI_FRAME_STATISTICS stats {};
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mSwap.swapChain->GetFrameStatistics(&stats));
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->GetFrameStatistics(&stats));
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    Present(grey, 0, 2);

    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, nullptr));
    EXPECT_EQ(DXGI_ERROR_FRAME_STATISTICS_DISJOINT, mSwap.swapChain->GetFrameStatistics(&stats));
    EXPECT_EQ(DXGI_ERROR_FRAME_STATISTICS_DISJOINT, mOutput->GetFrameStatistics(&stats));
    LARGE_INTEGER frequency {};
    QueryPerformanceFrequency(&frequency);
    SDL_DisplayMode mode {};
    SDL_GetCurrentDisplayMode(0, &mode);
    const LONGLONG period = frequency.QuadPart / (mode.refresh_rate > 0 ? mode.refresh_rate : 60);

    UINT lastRefresh = 0;
    for (UINT present = 1; present <= 5; ++present) {
        SCOPED_TRACE("present " + std::to_string(present));
        const LONGLONG before = Counter();
        Present(grey, 1, 1);
        ASSERT_EQ(S_OK, mSwap.swapChain->GetFrameStatistics(&stats));
        const LONGLONG after = Counter();
        EXPECT_EQ(2 + present, stats.PresentCount);
        UINT lastPresent = 0;
        ASSERT_EQ(S_OK, mSwap.swapChain->GetLastPresentCount(&lastPresent));
        EXPECT_EQ(lastPresent, stats.PresentCount);
        // A synchronised present shows at a later refresh than the one before it.
        if (present > 1) {
            EXPECT_GT(stats.PresentRefreshCount, lastRefresh);
        }
        lastRefresh = stats.PresentRefreshCount;
        EXPECT_GE(stats.SyncRefreshCount, stats.PresentRefreshCount);
        // The sampled refresh is the last one before the call, on QueryPerformanceCounter.
        EXPECT_EQ(LONGLONG(stats.SyncRefreshCount) * period, stats.SyncQPCTime.QuadPart);
        EXPECT_LE(stats.SyncQPCTime.QuadPart, after);
        EXPECT_GT(stats.SyncQPCTime.QuadPart, before - period);
        EXPECT_EQ(0, stats.SyncGPUTime.QuadPart);
    }
    DXGI_FRAME_STATISTICS output {};
    ASSERT_EQ(S_OK, mOutput->GetFrameStatistics(&output));
    EXPECT_EQ(stats.PresentCount, output.PresentCount);
    EXPECT_EQ(stats.PresentRefreshCount, output.PresentRefreshCount);

    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(FALSE, nullptr));
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mSwap.swapChain->GetFrameStatistics(&stats));
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->GetFrameStatistics(&stats));
}

TEST_F(FullScreen, WaitForVBlankReturnsAfterTheNextRefresh)
{
    LARGE_INTEGER frequency {};
    QueryPerformanceFrequency(&frequency);
    SDL_DisplayMode mode {};
    SDL_GetCurrentDisplayMode(0, &mode);
    const LONGLONG period = frequency.QuadPart / (mode.refresh_rate > 0 ? mode.refresh_rate : 60);
    for (int wait = 0; wait < 3; ++wait) {
        const LONGLONG before = Counter();
        ASSERT_EQ(S_OK, mOutput->WaitForVBlank());
        EXPECT_GE(Counter(), (before / period + 1) * period);
    }
}

// Gamma ramps reach the X server as the window's colour map, which a screenshot of the window
// shows: a red of 255 and a green of 128 presented, read through the ramp.
struct GammaCase {
    const char* name;
    DXGI_RGB scale;
    DXGI_RGB offset;
    float curve; // the curve is curve * x
    int red;
    int green;
};

const GammaCase kGammaCases[] = {
    {"a curve of half", {1, 1, 1}, {0, 0, 0}, 0.5f, 128, 64},
    {"scale before the identity curve", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 1.0f, 128, 64},
    {"offset before the identity curve", {0, 0, 0}, {0.25f, 0.25f, 0.25f}, 1.0f, 64, 64},
    {"values past 1 are held at 1", {4, 4, 4}, {0, 0, 0}, 1.0f, 255, 255},
};

TEST_F(FullScreen, GammaControlReachesTheDisplayAndLeavesWithFullScreen)
{
    DXGI_GAMMA_CONTROL_CAPABILITIES caps {};
    DXGI_GAMMA_CONTROL control {};
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->GetGammaControlCapabilities(&caps));
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->SetGammaControl(&control));
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->GetGammaControl(&control));

    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, nullptr));
    ASSERT_TRUE(SettlesAt(ModeSize()));
    ASSERT_EQ(S_OK, mOutput->GetGammaControlCapabilities(&caps));
    EXPECT_TRUE(caps.ScaleAndOffsetSupported);
    EXPECT_EQ(0.0f, caps.MinConvertedValue);
    EXPECT_EQ(1.0f, caps.MaxConvertedValue);
    ASSERT_EQ(256u, caps.NumGammaControlPoints);
    EXPECT_EQ(0.0f, caps.ControlPointPositions[0]);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, caps.ControlPointPositions[128]);
    EXPECT_EQ(1.0f, caps.ControlPointPositions[255]);
    ASSERT_EQ(S_OK, mOutput->GetGammaControl(&control));
    EXPECT_EQ(1.0f, control.Scale.Green);
    EXPECT_FLOAT_EQ(100.0f / 255.0f, control.GammaCurve[100].Red);

    const float color[4] = {1.0f, 128.0f / 255.0f, 0.0f, 1.0f};
    for (const GammaCase& row : kGammaCases) {
        SCOPED_TRACE(row.name);
        auto wanted = std::make_unique<DXGI_GAMMA_CONTROL>();
        wanted->Scale = row.scale;
        wanted->Offset = row.offset;
        for (UINT i = 0; i < caps.NumGammaControlPoints; ++i) {
            const float value = row.curve * caps.ControlPointPositions[i];
            wanted->GammaCurve[i] = {value, value, value};
        }
        ASSERT_EQ(S_OK, mOutput->SetGammaControl(wanted.get()));
        Present(color, 0, 3);
        const std::vector<uint8_t> pixel = ScreenshotOfWindow(kTitle, 1, 1);
        ASSERT_EQ(3u, pixel.size()) << "no screenshot of the window";
        EXPECT_NEAR(row.red, pixel[0], 1);
        EXPECT_NEAR(row.green, pixel[1], 1);
        auto read = std::make_unique<DXGI_GAMMA_CONTROL>();
        ASSERT_EQ(S_OK, mOutput->GetGammaControl(read.get()));
        EXPECT_EQ(0, std::memcmp(wanted.get(), read.get(), sizeof(DXGI_GAMMA_CONTROL)));
    }

    // Leaving full-screen gives the display its own ramp back.
    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(FALSE, nullptr));
    ASSERT_TRUE(SettlesAt(kWindow));
    Present(color, 0, 3);
    const std::vector<uint8_t> pixel = ScreenshotOfWindow(kTitle, 1, 1);
    ASSERT_EQ(3u, pixel.size());
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(128, pixel[1]);
    EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->GetGammaControl(&control));
}

// Another program's window (xmessage), ended by its process id when the test ends.
class OtherProgram {
public:
    OtherProgram()
    {
        // The shell's process id comes first, and the shell becomes the program.
        mPipe = popen("echo $$; exec xmessage -geometry +40+40 velmora-other", "r");
        if (mPipe && std::fscanf(mPipe, "%d", &mPid) != 1)
            mPid = 0;
    }
    ~OtherProgram()
    {
        if (mPid > 0)
            kill(mPid, SIGTERM);
        if (mPipe)
            pclose(mPipe);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool Started() const { return mPid > 0; }

private:
    FILE* mPipe = nullptr;
    int mPid = 0;
};

// Four colours, one per quadrant of a picture width x height: the one at (x, y).
Rgba QuadrantColour(UINT x, UINT y, UINT width, UINT height)
{
    static const Rgba kColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    return kColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

ID3D11Texture2D* MakeDestination(ID3D11Device* device, UINT width, UINT height, DXGI_FORMAT format,
                                 D3D11_USAGE usage = D3D11_USAGE_STAGING,
                                 UINT cpuAccess = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)
{
    const D3D11_TEXTURE2D_DESC desc {
        width,     height, 1,     1,
        format,    {1, 0}, usage, usage == D3D11_USAGE_STAGING ? 0u : UINT(D3D11_BIND_SHADER_RESOURCE),
        cpuAccess, 0};
    ID3D11Texture2D* texture = nullptr;
    EXPECT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, &texture));
    return texture;
}

IDXGISurface* SurfaceOf(ID3D11Texture2D* texture)
{
    IDXGISurface* surface = nullptr;
    EXPECT_EQ(S_OK, texture->QueryInterface(__uuidof(IDXGISurface), reinterpret_cast<void**>(&surface)));
    return surface;
}

TEST_F(FullScreen, DisplaySurfaceDataIsTheLastPresentAtTheDestinationsSize)
{
    const Extent mode = ModeSize();
    {
        Ref<ID3D11Texture2D> windowed(
            MakeDestination(mSwap.device, UINT(mode.cx), UINT(mode.cy), DXGI_FORMAT_R8G8B8A8_UNORM));
        Ref<IDXGISurface> surface(SurfaceOf(windowed.get()));
        DebugOutput quiet;
        EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->GetDisplaySurfaceData(surface.get()));
    }

    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, nullptr));
    ASSERT_TRUE(SettlesAt(mode));
    ASSERT_EQ(S_OK, mSwap.swapChain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0));
    ASSERT_EQ(mode, BackBufferSize());
    DXGI_OUTPUT_DESC outputDesc {};
    ASSERT_EQ(S_OK, mOutput->GetDesc(&outputDesc));
    const auto width = UINT(outputDesc.DesktopCoordinates.right - outputDesc.DesktopCoordinates.left);
    const auto height = UINT(outputDesc.DesktopCoordinates.bottom - outputDesc.DesktopCoordinates.top);
    ASSERT_EQ(mode, (Extent {LONG(width), LONG(height)}));

    std::vector<Rgba> picture(size_t(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            picture[size_t(y) * width + x] = QuadrantColour(x, y, width, height);
    {
        Ref<ID3D11Texture2D> backBuffer;
        ASSERT_EQ(S_OK,
                  mSwap.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)));
        mSwap.context->UpdateSubresource(backBuffer.get(), 0, nullptr, picture.data(), width * 4, 0);
    }
    ASSERT_EQ(S_OK, mSwap.swapChain->Present(0, 0));
    PumpMessages();

    struct Case {
        const char* name;
        UINT width, height;
        DXGI_FORMAT format;
    };
    const Case cases[] = {
        {"the display's size", width, height, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"BGRA", width, height, DXGI_FORMAT_B8G8R8A8_UNORM},
        {"half the size, point-sampled", width / 2, height / 2, DXGI_FORMAT_R8G8B8A8_UNORM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Texture2D> destination(MakeDestination(mSwap.device, c.width, c.height, c.format));
        Ref<IDXGISurface> surface(SurfaceOf(destination.get()));
        ASSERT_TRUE(surface);
        ASSERT_EQ(S_OK, mOutput->GetDisplaySurfaceData(surface.get()));
        DXGI_MAPPED_RECT rect {};
        ASSERT_EQ(S_OK, surface->Map(&rect, DXGI_MAP_READ));
        // Each quadrant's middle, and the four pixels that meet at the centre.
        const UINT xs[] = {c.width / 4, c.width * 3 / 4, c.width / 2 - 1, c.width / 2};
        const UINT ys[] = {c.height / 4, c.height * 3 / 4, c.height / 2 - 1, c.height / 2};
        for (UINT x : xs)
            for (UINT y : ys) {
                Rgba read = *reinterpret_cast<const Rgba*>(rect.pBits + size_t(y) * rect.Pitch + x * 4);
                if (c.format == DXGI_FORMAT_B8G8R8A8_UNORM)
                    std::swap(read.r, read.b);
                EXPECT_EQ(QuadrantColour(x, y, c.width, c.height), read) << x << "," << y;
            }
        EXPECT_EQ(S_OK, surface->Unmap());
    }

    struct Refusal {
        const char* name;
        D3D11_USAGE usage;
        UINT cpuAccess;
        DXGI_FORMAT format;
    };
    const Refusal refusals[] = {
        {"no CPU access", D3D11_USAGE_DEFAULT, 0, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"read-only staging", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"a format of another size", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE, DXGI_FORMAT_R16G16B16A16_FLOAT},
    };
    DebugOutput debug;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        Ref<ID3D11Texture2D> destination(MakeDestination(mSwap.device, width, height, r.format, r.usage, r.cpuAccess));
        Ref<IDXGISurface> surface(SurfaceOf(destination.get()));
        ASSERT_TRUE(surface);
        EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mOutput->GetDisplaySurfaceData(surface.get()));
    }
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mOutput->GetDisplaySurfaceData(nullptr));
    const std::string said = debug.Stop();
    EXPECT_NE(std::string::npos, said.find("D3D11_CPU_ACCESS_WRITE")) << said;
    EXPECT_NE(std::string::npos, said.find("Format")) << said;
}

TEST_F(FullScreen, LosingActivationToAnotherProgramLeavesFullScreen)
{
    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, nullptr));
    ASSERT_TRUE(SettlesAt(ModeSize()));
    gLog.ClearMessages();
    const OtherProgram other;
    ASSERT_TRUE(other.Started());
    // The window manager keeps a full-screen window in front; the user clicks the other one.
    EXPECT_EQ(0, std::system("xdotool search --sync --classname xmessage windowactivate"));
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_ACTIVATEAPP) == 1; }));
    BOOL fullscreen = TRUE;
    ASSERT_EQ(S_OK, mSwap.swapChain->GetFullscreenState(&fullscreen, nullptr));
    EXPECT_FALSE(fullscreen);
    EXPECT_TRUE(SettlesAt(kWindow));
    // Deactivated first, then given back its window.
    const std::vector<ReceivedMessage> heard = gLog.Only({WM_ACTIVATEAPP, WM_SIZE});
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ((ReceivedMessage {WM_ACTIVATEAPP, FALSE, 0}), heard.front());
    EXPECT_EQ((ReceivedMessage {WM_SIZE, SIZE_RESTORED, MAKELPARAM(kWidth, kHeight)}), heard.back());
}

TEST_F(FullScreen, AltEnterSwitchesUnlessTheWindowAssociationSaysNot)
{
    const auto fullscreen = [&] {
        BOOL state = FALSE;
        mSwap.swapChain->GetFullscreenState(&state, nullptr);
        return state == TRUE;
    };
    ASSERT_EQ(0, std::system("xdotool key alt+Return"));
    EXPECT_TRUE(PumpUntil(fullscreen));
    EXPECT_TRUE(SettlesAt(ModeSize()));
    ASSERT_EQ(0, std::system("xdotool key alt+Return"));
    EXPECT_TRUE(PumpUntil([&] { return !fullscreen(); }));
    EXPECT_TRUE(SettlesAt(kWindow));

    Ref<IDXGIFactory> factory;
    ASSERT_EQ(S_OK, mSwap.swapChain->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
    ASSERT_EQ(S_OK, factory->MakeWindowAssociation(mWindow, DXGI_MWA_NO_ALT_ENTER));
    gLog.ClearMessages();
    ASSERT_EQ(0, std::system("xdotool key alt+Return"));
    ASSERT_TRUE(PumpUntil([&] {
        for (const ReceivedMessage& key : gLog.Only({WM_SYSKEYDOWN}))
            if (key.wParam == VK_RETURN)
                return true;
        return false;
    }));
    EXPECT_FALSE(fullscreen());
}

TEST_F(FullScreen, ASwapChainAskedForInFullScreenStartsThereOrSaysItIsOccluded)
{
    const HWND window = CreateTestWindow(L"velmora-fullscreen-created", kWidth, kHeight);
    ShowWindow(window, SW_SHOW);
    Swap created;
    ASSERT_EQ(S_OK, CreateSwap(window, DXGI_SWAP_EFFECT_DISCARD, &created, FALSE));
    BOOL fullscreen = FALSE;
    ASSERT_EQ(S_OK, created.swapChain->GetFullscreenState(&fullscreen, nullptr));
    EXPECT_TRUE(fullscreen);
    RECT client {};
    GetClientRect(window, &client);
    EXPECT_EQ(ModeSize(), (Extent {client.right, client.bottom}));

    // While that device owns the output, another one's full-screen swap chain stays a window.
    Swap occluded;
    {
        DebugOutput debug;
        EXPECT_EQ(DXGI_STATUS_OCCLUDED, CreateSwap(mWindow, DXGI_SWAP_EFFECT_DISCARD, &occluded, FALSE));
        debug.Stop();
    }
    ASSERT_NE(nullptr, occluded.swapChain);
    ASSERT_EQ(S_OK, occluded.swapChain->GetFullscreenState(&fullscreen, nullptr));
    EXPECT_FALSE(fullscreen);
    DXGI_SWAP_CHAIN_DESC desc {};
    ASSERT_EQ(S_OK, occluded.swapChain->GetDesc(&desc));
    EXPECT_TRUE(desc.Windowed);
    occluded.Release();

    ASSERT_EQ(S_OK, created.swapChain->SetFullscreenState(FALSE, nullptr));
    GetClientRect(window, &client);
    EXPECT_EQ((Extent {kWidth, kHeight}), (Extent {client.right, client.bottom}));
    created.Release();
    DestroyWindow(window);
}

// An IDXGIOutput that is not one of the adapter's.
class ForeignOutput final : public IDXGIOutput {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDisplayModeList(DXGI_FORMAT, UINT, UINT*, DXGI_MODE_DESC*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindClosestMatchingMode(const DXGI_MODE_DESC*, DXGI_MODE_DESC*, IUnknown*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE WaitForVBlank() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TakeOwnership(IUnknown*, BOOL) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE ReleaseOwnership() override {}
    HRESULT STDMETHODCALLTYPE GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetGammaControl(const DXGI_GAMMA_CONTROL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGammaControl(DXGI_GAMMA_CONTROL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDisplaySurface(IDXGISurface*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDisplaySurfaceData(IDXGISurface*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS*) override { return E_NOTIMPL; }
};

TEST_F(FullScreen, WrongArgumentsAreRefused)
{
    DebugOutput debug;
    ForeignOutput foreign;
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mSwap.swapChain->SetFullscreenState(FALSE, mOutput.get()));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mSwap.swapChain->SetFullscreenState(TRUE, &foreign));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mSwap.swapChain->ResizeTarget(nullptr));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mSwap.swapChain->GetFrameStatistics(nullptr));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mOutput->GetFrameStatistics(nullptr));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mOutput->GetGammaControlCapabilities(nullptr));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mOutput->SetGammaControl(nullptr));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mOutput->GetGammaControl(nullptr));
    EXPECT_EQ(DXGI_ERROR_INVALID_CALL, mOutput->TakeOwnership(nullptr, TRUE));
    const std::string said = debug.Stop();
    EXPECT_NE(std::string::npos, said.find("pTarget must be null")) << said;
    EXPECT_NE(std::string::npos, said.find("pTarget is not an output")) << said;
    BOOL fullscreen = TRUE;
    ASSERT_EQ(S_OK, mSwap.swapChain->GetFullscreenState(&fullscreen, nullptr));
    EXPECT_FALSE(fullscreen);
}

TEST_F(FullScreen, AnOutputHasOneOwningDeviceAtATime)
{
    const HWND otherWindow = CreateTestWindow(L"velmora-fullscreen-other", kWidth, kHeight);
    ASSERT_NE(nullptr, otherWindow);
    Swap other;
    ASSERT_EQ(S_OK, CreateSwap(otherWindow, DXGI_SWAP_EFFECT_DISCARD, &other));
    Ref<IDXGIDevice> dxgiDevice;
    ASSERT_EQ(S_OK, mSwap.device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)));

    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, mOutput.get()));
    {
        DebugOutput debug;
        EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, other.swapChain->SetFullscreenState(TRUE, mOutput.get()));
        EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mOutput->TakeOwnership(other.device, TRUE));
        EXPECT_NE(std::string::npos, debug.Stop().find("owned by another device"));
    }
    // The owner may take it again through either of its faces.
    EXPECT_EQ(S_OK, mOutput->TakeOwnership(dxgiDevice.get(), TRUE));
    EXPECT_EQ(S_OK, mOutput->TakeOwnership(mSwap.device, TRUE));
    ASSERT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(FALSE, nullptr));

    ASSERT_EQ(S_OK, mOutput->TakeOwnership(other.device, FALSE));
    {
        DebugOutput debug;
        EXPECT_EQ(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, mSwap.swapChain->SetFullscreenState(TRUE, nullptr));
        debug.Stop();
    }
    mOutput->ReleaseOwnership();
    EXPECT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(TRUE, nullptr));
    EXPECT_EQ(S_OK, mSwap.swapChain->SetFullscreenState(FALSE, nullptr));
    other.Release();
    DestroyWindow(otherWindow);
}

TEST_F(FullScreen, FlipSwapChainsCountStatisticsInAWindowFromTheirCreation)
{
    const LONGLONG created = Counter();
    Swap flip;
    const HWND flipWindow = CreateTestWindow(L"velmora-fullscreen-flip", kWidth, kHeight);
    ShowWindow(flipWindow, SW_SHOW);
    ASSERT_EQ(S_OK, CreateSwap(flipWindow, DXGI_SWAP_EFFECT_FLIP_DISCARD, &flip));
    DXGI_FRAME_STATISTICS stats {};
    EXPECT_EQ(DXGI_ERROR_FRAME_STATISTICS_DISJOINT, flip.swapChain->GetFrameStatistics(&stats));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(S_OK, flip.swapChain->Present(0, 0));
    ASSERT_EQ(S_OK, flip.swapChain->GetFrameStatistics(&stats));
    const LONGLONG after = Counter();
    LARGE_INTEGER frequency {};
    QueryPerformanceFrequency(&frequency);
    SDL_DisplayMode mode {};
    SDL_GetCurrentDisplayMode(0, &mode);
    const LONGLONG period = frequency.QuadPart / (mode.refresh_rate > 0 ? mode.refresh_rate : 60);
    EXPECT_EQ(3u, stats.PresentCount);
    EXPECT_LE(stats.PresentRefreshCount, stats.SyncRefreshCount);
    EXPECT_LE(LONGLONG(stats.SyncRefreshCount), (after - created) / period + 1);
    EXPECT_LE(stats.SyncQPCTime.QuadPart, after);
    flip.Release();
    DestroyWindow(flipWindow);
}

} // namespace
} // namespace d3d11_test
