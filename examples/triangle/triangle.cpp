// The smallest complete Direct3D 11 program: a window, a device with its swap chain, a vertex
// and a pixel shader compiled at run time from triangle.hlsl, and one yellow triangle drawn
// every frame until the window is closed.
//
// Started with a number N ("triangle 3"), it draws N frames, prints the colour of the back
// buffer's centre pixel ("centre pixel: 255 255 0 255") and quits.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <d3d11.h>
#include <d3dx11.h>

#include <cstdio>
#include <cstdlib>

namespace {

const UINT kWidth = 640;
const UINT kHeight = 480;
const char* const kShaderFile = "triangle.hlsl";

// Three tightly packed floats, 12 bytes, which the POSITION element of the input layout and the
// vertex stride must match.
struct SimpleVertex {
    FLOAT x, y, z;
};

HWND g_hWnd = NULL;
IDXGISwapChain* g_pSwapChain = NULL;
ID3D11Device* g_pd3dDevice = NULL;
ID3D11DeviceContext* g_pImmediateContext = NULL;
ID3D11RenderTargetView* g_pRenderTargetView = NULL;
ID3D11VertexShader* g_pVertexShader = NULL;
ID3D11PixelShader* g_pPixelShader = NULL;
ID3D11InputLayout* g_pVertexLayout = NULL;
ID3D11Buffer* g_pVertexBuffer = NULL;

// Logs a failed call and returns true for it, so callers can test and report in one step.
bool Failed(HRESULT hr, const char* call)
{
    if (SUCCEEDED(hr))
        return false;
    std::fprintf(stderr, "triangle: %s failed (0x%08X)\n", call, static_cast<unsigned>(hr));
    return true;
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The quit message posted here is what ends the loop in WinMain, whether the user or the last
    // counted frame closed the window.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

bool InitWindow(HINSTANCE hInstance, int nCmdShow)
{
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(NULL, IDC_ARROW);
    wc.lpszClassName = L"TriangleWindowClass";
    if (!RegisterClassW(&wc)) {
        std::fprintf(stderr, "triangle: RegisterClassW failed\n");
        return false;
    }

    RECT rc = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    // The wanted size is that of the client area. This grows the rectangle by the borders and
    // caption, moving left and top below zero, so the window's size is the difference of the
    // edges.
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    g_hWnd = CreateWindowExW(0, L"TriangleWindowClass", L"Triangle", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             rc.right - rc.left, rc.bottom - rc.top, NULL, NULL, hInstance, NULL);
    if (!g_hWnd) {
        std::fprintf(stderr, "triangle: CreateWindowExW failed\n");
        return false;
    }
    ShowWindow(g_hWnd, nCmdShow);
    return true;
}

// Compiles one entry point of the shader file; the compiler's messages go to stderr.
bool CompileShader(const char* entryPoint, const char* profile, ID3D10Blob** ppBlob)
{
    ID3D10Blob* pErrors = NULL;
    HRESULT hr = D3DX11CompileFromFileA(kShaderFile, NULL, NULL, entryPoint, profile, 0, 0, NULL, ppBlob, &pErrors,
                                        NULL);
    // The compiler can return messages, such as warnings, even when it succeeds, so they are
    // printed and released whatever hr says.
    if (pErrors) {
        std::fprintf(stderr, "%s", static_cast<const char*>(pErrors->GetBufferPointer()));
        pErrors->Release();
    }
    return !Failed(hr, "D3DX11CompileFromFileA");
}

// Leaves the shaders and the input layout in the globals. On failure, those already made stay
// there for CleanupDevice to release.
bool CreateShaders()
{
    ID3D10Blob* pVSBlob = NULL;
    if (!CompileShader("VSMain", "vs_4_0", &pVSBlob))
        return false;
    HRESULT hr = g_pd3dDevice->CreateVertexShader(pVSBlob->GetBufferPointer(), pVSBlob->GetBufferSize(), NULL,
                                                  &g_pVertexShader);
    if (!Failed(hr, "CreateVertexShader")) {
        D3D11_INPUT_ELEMENT_DESC layout[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        // The layout is checked against the vertex shader's input signature, so the compiled blob
        // must live until this call is done.
        hr = g_pd3dDevice->CreateInputLayout(layout, sizeof(layout) / sizeof(layout[0]), pVSBlob->GetBufferPointer(),
                                             pVSBlob->GetBufferSize(), &g_pVertexLayout);
        // Only reports here. The blob has to be released on every path first, and the test of hr
        // after that covers both this call and CreateVertexShader.
        Failed(hr, "CreateInputLayout");
    }
    pVSBlob->Release();
    if (FAILED(hr))
        return false;

    ID3D10Blob* pPSBlob = NULL;
    if (!CompileShader("PSMain", "ps_4_0", &pPSBlob))
        return false;
    hr = g_pd3dDevice->CreatePixelShader(pPSBlob->GetBufferPointer(), pPSBlob->GetBufferSize(), NULL, &g_pPixelShader);
    pPSBlob->Release();
    return !Failed(hr, "CreatePixelShader");
}

// Creates the device and binds the whole pipeline once; Render relies on that state staying bound.
// It needs g_hWnd, so InitWindow must have succeeded first.
bool InitDevice()
{
    DXGI_SWAP_CHAIN_DESC sd = {};
    sd.BufferCount = 1;
    sd.BufferDesc.Width = kWidth;
    sd.BufferDesc.Height = kHeight;
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.BufferDesc.RefreshRate.Numerator = 60;
    sd.BufferDesc.RefreshRate.Denominator = 1;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.OutputWindow = g_hWnd;
    sd.SampleDesc.Count = 1;
    sd.Windowed = TRUE;

    // Only this level is requested, so creation fails on hardware that lacks it instead of falling
    // back to a lower one.
    const D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_11_0;
    HRESULT hr = D3D11CreateDeviceAndSwapChain(NULL, D3D_DRIVER_TYPE_HARDWARE, NULL, 0, &featureLevel, 1,
                                               D3D11_SDK_VERSION, &sd, &g_pSwapChain, &g_pd3dDevice, NULL,
                                               &g_pImmediateContext);
    if (Failed(hr, "D3D11CreateDeviceAndSwapChain"))
        return false;

    ID3D11Texture2D* pBackBuffer = NULL;
    hr = g_pSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), (LPVOID*)&pBackBuffer);
    if (Failed(hr, "GetBuffer"))
        return false;
    hr = g_pd3dDevice->CreateRenderTargetView(pBackBuffer, NULL, &g_pRenderTargetView);
    // GetBuffer added a reference for us. The view holds its own, so ours is dropped whether or
    // not the view was created.
    pBackBuffer->Release();
    if (Failed(hr, "CreateRenderTargetView"))
        return false;
    g_pImmediateContext->OMSetRenderTargets(1, &g_pRenderTargetView, NULL);

    // The zeroed fields put the viewport at the top left corner with a minimum depth of 0. Without
    // a viewport nothing would be rasterized.
    D3D11_VIEWPORT vp = {};
    vp.Width = static_cast<FLOAT>(kWidth);
    vp.Height = static_cast<FLOAT>(kHeight);
    vp.MaxDepth = 1.0f;
    g_pImmediateContext->RSSetViewports(1, &vp);

    if (!CreateShaders())
        return false;

    // Clockwise as seen on the screen: the front face that the default rasterizer state keeps.
    const SimpleVertex vertices[] = {
        {0.0f, 0.5f, 0.5f},
        {0.5f, -0.5f, 0.5f},
        {-0.5f, -0.5f, 0.5f},
    };
    D3D11_BUFFER_DESC bd = {};
    // An immutable buffer cannot be written later, so its contents must be supplied at creation.
    bd.Usage = D3D11_USAGE_IMMUTABLE;
    bd.ByteWidth = sizeof(vertices);
    bd.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    D3D11_SUBRESOURCE_DATA initData = {};
    initData.pSysMem = vertices;
    hr = g_pd3dDevice->CreateBuffer(&bd, &initData, &g_pVertexBuffer);
    if (Failed(hr, "CreateBuffer"))
        return false;

    const UINT stride = sizeof(SimpleVertex);
    const UINT offset = 0;
    g_pImmediateContext->IASetVertexBuffers(0, 1, &g_pVertexBuffer, &stride, &offset);
    g_pImmediateContext->IASetInputLayout(g_pVertexLayout);
    g_pImmediateContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    g_pImmediateContext->VSSetShader(g_pVertexShader, NULL, 0);
    g_pImmediateContext->PSSetShader(g_pPixelShader, NULL, 0);
    return true;
}

// Draws into the back buffer without presenting it, which lets WinMain read the pixel in between.
void Render()
{
    const FLOAT midnightBlue[4] = {0.0f, 0.125f, 0.3f, 1.0f};
    g_pImmediateContext->ClearRenderTargetView(g_pRenderTargetView, midnightBlue);
    g_pImmediateContext->Draw(3, 0);
}

// Copies the back buffer into a texture the CPU can read and prints its centre pixel.
bool PrintCentrePixel()
{
    ID3D11Texture2D* pBackBuffer = NULL;
    HRESULT hr = g_pSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), (LPVOID*)&pBackBuffer);
    if (Failed(hr, "GetBuffer"))
        return false;
    D3D11_TEXTURE2D_DESC desc;
    // Starting from the back buffer's own description keeps size and format identical, as
    // CopyResource requires. Only the usage fields change, since a staging texture may not have
    // bind flags.
    pBackBuffer->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Texture2D* pStaging = NULL;
    hr = g_pd3dDevice->CreateTexture2D(&desc, NULL, &pStaging);
    if (!Failed(hr, "CreateTexture2D"))
        g_pImmediateContext->CopyResource(pStaging, pBackBuffer);
    // Released before hr is tested, so the failure path drops it too; pStaging exists only when hr
    // succeeded.
    pBackBuffer->Release();
    if (FAILED(hr))
        return false;

    D3D11_MAPPED_SUBRESOURCE mapped;
    // Mapping for reading waits until the GPU has finished the copy.
    hr = g_pImmediateContext->Map(pStaging, 0, D3D11_MAP_READ, 0, &mapped);
    if (!Failed(hr, "Map")) {
        // Rows are RowPitch bytes apart, which may exceed the 2560 bytes of 640 pixels. For 640 by
        // 480 the offset is 240 * RowPitch + 320 * 4, and the four bytes there are red, green,
        // blue and alpha.
        const BYTE* pixel = static_cast<const BYTE*>(mapped.pData) + (desc.Height / 2) * mapped.RowPitch +
                            (desc.Width / 2) * 4;
        std::printf("centre pixel: %u %u %u %u\n", pixel[0], pixel[1], pixel[2], pixel[3]);
        std::fflush(stdout);
        g_pImmediateContext->Unmap(pStaging, 0);
    }
    pStaging->Release();
    return SUCCEEDED(hr);
}

// Also runs after a start that failed part way, hence the null checks.
void CleanupDevice()
{
    // Unbinds everything first, so that the context no longer holds references to the objects
    // released below.
    if (g_pImmediateContext)
        g_pImmediateContext->ClearState();
    if (g_pVertexBuffer)
        g_pVertexBuffer->Release();
    if (g_pVertexLayout)
        g_pVertexLayout->Release();
    if (g_pVertexShader)
        g_pVertexShader->Release();
    if (g_pPixelShader)
        g_pPixelShader->Release();
    if (g_pRenderTargetView)
        g_pRenderTargetView->Release();
    if (g_pSwapChain)
        g_pSwapChain->Release();
    if (g_pImmediateContext)
        g_pImmediateContext->Release();
    if (g_pd3dDevice)
        g_pd3dDevice->Release();
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    // An empty or non-numeric command line gives 0, which means drawing until the window is
    // closed.
    const int frameCount = std::atoi(lpCmdLine);
    if (!InitWindow(hInstance, nCmdShow) || !InitDevice()) {
        CleanupDevice();
        return EXIT_FAILURE;
    }

    int exitCode = EXIT_SUCCESS;
    int framesDrawn = 0;
    MSG msg = {};
    while (msg.message != WM_QUIT) {
        // Pending messages are handled before a frame is drawn, and the jump back tests for
        // WM_QUIT after each one, so nothing is rendered once it has arrived.
        if (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        Render();
        // With a count of 3 this is true on the third frame only. Without a count the comparison
        // stops early and the counter stays at 0.
        const bool lastFrame = frameCount > 0 && ++framesDrawn == frameCount;
        // The back buffer is read before Present: afterwards its contents are undefined.
        if (lastFrame && !PrintCentrePixel())
            exitCode = EXIT_FAILURE;
        g_pSwapChain->Present(0, 0);
        // This sends WM_DESTROY to WndProc at once, which posts the quit message that ends the
        // loop before another frame.
        if (lastFrame)
            DestroyWindow(g_hWnd);
    }

    CleanupDevice();
    // A failed pixel read takes precedence over the quit message's code, which would be 0.
    return exitCode != EXIT_SUCCESS ? exitCode : static_cast<int>(msg.wParam);
}
