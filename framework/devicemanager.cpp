/*
 * Sets up Direct3D 11 for one window and runs the frame's outer steps. Create makes the device,
 * context and swap chain, then the two views, then binds the views, the viewport and one set of
 * pipeline states. A frame runs from Clear through the callers' draws to Present, which also
 * closes the draw count; BindBackBuffer returns output to the window after drawing to another
 * target. Resize replaces the views, and Release lets go of everything held.
 */
#include "devicemanager.h"

#include "checkresult.h"

// Builds in order of dependence: the views need the device and swap chain, and binding needs the
// views. The caller owns the returned object.
DeviceManager* DeviceManager::Create(int width, int height, bool fixedSize, HWND window)
{
    DeviceManager* pDevMan = new DeviceManager;
    pDevMan->mFixedSize = fixedSize;
    pDevMan->mWidth = width;
    pDevMan->mHeight = height;

    DXGI_SWAP_CHAIN_DESC sd = {};
    sd.BufferDesc.Width = width;
    sd.BufferDesc.Height = height;
    sd.BufferDesc.RefreshRate.Numerator = 60;
    sd.BufferDesc.RefreshRate.Denominator = 1;
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    sd.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    // One sample per pixel, that is no multisampling; the depth buffer must use the same count to
    // be bound together with the back buffer.
    sd.SampleDesc.Count = 1;
    sd.SampleDesc.Quality = 0;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = 1;
    sd.OutputWindow = window;
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    sd.Flags = 0;

    // Tried in this order, so the highest level the hardware supports wins.
    D3D_FEATURE_LEVEL featureLevelsRequested[] = {
        D3D_FEATURE_LEVEL_11_0,
        D3D_FEATURE_LEVEL_10_1,
        D3D_FEATURE_LEVEL_10_0,
    };
    UINT numLevelsRequested = 3;
    // Room for one entry is enough: the call writes back only the level it chose.
    D3D_FEATURE_LEVEL featureLevelsSupported[1];

    HRESULT hr = D3D11CreateDeviceAndSwapChain(NULL, D3D_DRIVER_TYPE_HARDWARE, NULL, 0, featureLevelsRequested,
                                               numLevelsRequested, D3D11_SDK_VERSION, &sd, &pDevMan->mpSwapChain,
                                               &pDevMan->mpDevice, featureLevelsSupported, &pDevMan->mpContext);
    CheckResult(hr, __FILE__, __LINE__,
                L"D3D11CreateDeviceAndSwapChain( NULL, D3D_DRIVER_TYPE_HARDWARE, NULL, 0, featureLevelsRequested, "
                L"numLevelsRequested, D3D11_SDK_VERSION, &sd, &pDevMan->mpSwapChain, &pDevMan->mpDevice, "
                L"featureLevelsSupported, &pDevMan->mpContext)");
    // Every later step needs the device, the context and the swap chain; without the two views
    // a frame could neither be cleared nor drawn.
    if (FAILED(hr) || !pDevMan->CreateBackBufferView() || !pDevMan->CreateDepthBuffer(width, height))
    {
        // Also reached half-built: if device creation failed, the condition stops before the view
        // calls that would use a null device, and Release skips whatever is still null.
        pDevMan->Release();
        delete pDevMan;
        return NULL;
    }

    pDevMan->mpContext->OMSetRenderTargets(1, &pDevMan->mpRenderTargetView, pDevMan->mpRenderTargetDepth);
    pDevMan->SetViewport(width, height);
    pDevMan->CreateStateObjects();
    pDevMan->BindStateObjects();
    return pDevMan;
}

void DeviceManager::CreateStateObjects()
{
    D3D11_RASTERIZER_DESC rasterizerDesc = {};
    rasterizerDesc.FillMode = D3D11_FILL_SOLID;
    rasterizerDesc.CullMode = D3D11_CULL_BACK;
    // Clockwise triangles are front faces and back faces are culled, which matches the winding the
    // mesh loader converts to.
    rasterizerDesc.FrontCounterClockwise = FALSE;
    rasterizerDesc.DepthBias = 0;
    rasterizerDesc.DepthBiasClamp = 0.0f;
    rasterizerDesc.SlopeScaledDepthBias = 0.0f;
    // Geometry nearer than the near plane or beyond the far plane is not clipped by depth; its
    // depth is clamped to the viewport's range instead.
    rasterizerDesc.DepthClipEnable = FALSE;
    rasterizerDesc.ScissorEnable = FALSE;
    rasterizerDesc.MultisampleEnable = FALSE;
    rasterizerDesc.AntialiasedLineEnable = FALSE;
    mpDevice->CreateRasterizerState(&rasterizerDesc, &mpRasterizerState);

    D3D11_DEPTH_STENCIL_DESC depthStencilDesc = {};
    depthStencilDesc.DepthEnable = TRUE;
    depthStencilDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    // Equal depth passes, so a second draw of the same surface shows, and so does geometry at
    // exactly the cleared depth of 1.
    depthStencilDesc.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    depthStencilDesc.StencilEnable = FALSE;
    mpDevice->CreateDepthStencilState(&depthStencilDesc, &mpDepthStencilState);

    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    samplerDesc.AddressU = D3D11_TEXTURE_ADDRESS_WRAP;
    samplerDesc.AddressV = D3D11_TEXTURE_ADDRESS_WRAP;
    samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    samplerDesc.MipLODBias = 0.0f;
    samplerDesc.MaxAnisotropy = 0;
    // Only the most detailed mip level is ever sampled.
    samplerDesc.MinLOD = 0.0f;
    samplerDesc.MaxLOD = 0.0f;
    mpDevice->CreateSamplerState(&samplerDesc, &mpSamplerState);

    D3D11_BLEND_DESC blendDesc = {};
    blendDesc.AlphaToCoverageEnable = FALSE;
    blendDesc.IndependentBlendEnable = FALSE;
    // Without blending a drawn pixel replaces the old one, and its alpha is merely stored.
    blendDesc.RenderTarget[0].BlendEnable = FALSE;
    blendDesc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    mpDevice->CreateBlendState(&blendDesc, &mpBlendState);
}

// The states stay bound until someone sets others or clears the context; BindBackBuffer does not
// restore them. The sampler goes to slot 0 of the pixel and domain shaders alone, so another stage
// that samples must bind its own.
void DeviceManager::BindStateObjects()
{
    mpContext->RSSetState(mpRasterizerState);
    mpContext->OMSetDepthStencilState(mpDepthStencilState, 0);
    mpContext->OMSetBlendState(mpBlendState, NULL, 0xFFFFFFFF);
    mpContext->PSSetSamplers(0, 1, &mpSamplerState);
    mpContext->DSSetSamplers(0, 1, &mpSamplerState);
}

bool DeviceManager::CreateBackBufferView()
{
    ID3D11Texture2D* pBackBuffer = NULL;
    HRESULT hr = mpSwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), (LPVOID*)&pBackBuffer);
    CheckResult(hr, __FILE__, __LINE__,
                L"mpSwapChain->GetBuffer( 0, __uuidof( ID3D11Texture2D ), (LPVOID*)&pBackBuffer )");
    if (FAILED(hr))
        return false;

    hr = mpDevice->CreateRenderTargetView(pBackBuffer, NULL, &mpRenderTargetView);
    CheckResult(hr, __FILE__, __LINE__, L"mpDevice->CreateRenderTargetView( pBackBuffer, NULL, &mpRenderTargetView )");
    // GetBuffer added a reference and the view holds its own, so this one is dropped on success
    // and failure alike. Kept, it would make a later ResizeBuffers fail.
    pBackBuffer->Release();
    return SUCCEEDED(hr);
}

bool DeviceManager::CreateDepthBuffer(int width, int height)
{
    D3D11_TEXTURE2D_DESC descDepth = {};
    descDepth.Width = width;
    descDepth.Height = height;
    descDepth.MipLevels = 1;
    descDepth.ArraySize = 1;
    descDepth.Format = DXGI_FORMAT_D32_FLOAT;
    // Sample count and size must equal the back buffer's, since both views are bound together.
    descDepth.SampleDesc.Count = 1;
    descDepth.SampleDesc.Quality = 0;
    descDepth.Usage = D3D11_USAGE_DEFAULT;
    descDepth.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    descDepth.CPUAccessFlags = 0;
    descDepth.MiscFlags = 0;

    ID3D11Texture2D* pDepthBuffer = NULL;
    HRESULT hr = mpDevice->CreateTexture2D(&descDepth, NULL, &pDepthBuffer);
    CheckResult(hr, __FILE__, __LINE__, L"mpDevice->CreateTexture2D( &descDepth, NULL, &pDepthBuffer )");
    if (FAILED(hr))
        return false;

    D3D11_DEPTH_STENCIL_VIEW_DESC descDSV = {};
    descDSV.Format = DXGI_FORMAT_D32_FLOAT;
    descDSV.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    descDSV.Flags = 0;
    descDSV.Texture2D.MipSlice = 0;

    hr = mpDevice->CreateDepthStencilView(pDepthBuffer, &descDSV, &mpRenderTargetDepth);
    CheckResult(hr, __FILE__, __LINE__,
                L"mpDevice->CreateDepthStencilView( pDepthBuffer, &descDSV, &mpRenderTargetDepth )");
    // From here the view alone keeps the depth texture alive, so releasing the view frees the
    // texture too.
    pDepthBuffer->Release();
    return SUCCEEDED(hr);
}

// Covers the whole target from its top-left corner and maps depth to the full 0 to 1 range.
void DeviceManager::SetViewport(int width, int height)
{
    D3D11_VIEWPORT viewport;
    viewport.TopLeftX = 0.0f;
    viewport.TopLeftY = 0.0f;
    viewport.Width = (float)width;
    viewport.Height = (float)height;
    viewport.MinDepth = 0.0f;
    viewport.MaxDepth = 1.0f;
    mpContext->RSSetViewports(1, &viewport);
}

bool DeviceManager::Resize(int width, int height)
{
    // Returns before the size is stored, so a fixed-size manager keeps reporting the size given to
    // Create.
    if (mFixedSize)
        return true;

    mWidth = width;
    mHeight = height;

    SafeRelease(mpRenderTargetView);
    SafeRelease(mpRenderTargetDepth);

    HRESULT hr = mpSwapChain->ResizeBuffers(1, width, height, DXGI_FORMAT_R8G8B8A8_UNORM,
                                            DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH);
    CheckResult(hr, __FILE__, __LINE__, L"mpSwapChain->ResizeBuffers(1, width, height, DXGI_FORMAT_R8G8B8A8_UNORM, 2)");

    bool viewsRebuilt = CreateBackBufferView();
    // The call stands left of the && so that the depth buffer is rebuilt even when the back-buffer
    // view failed; the result is true only if both succeeded.
    viewsRebuilt = CreateDepthBuffer(width, height) && viewsRebuilt;
    SetViewport(width, height);
    // The views are new objects, so they must be bound again before anything is drawn.
    mpContext->OMSetRenderTargets(1, &mpRenderTargetView, mpRenderTargetDepth);
    return viewsRebuilt;
}

void DeviceManager::Clear(float red, float green, float blue, float alpha)
{
    // A view is missing only after a failed resize, which was reported then.
    if (mpRenderTargetView)
    {
        const float colour[4] = {red, green, blue, alpha};
        mpContext->ClearRenderTargetView(mpRenderTargetView, colour);
    }
    // Depth 1 is the farthest value, so the first surface drawn at a pixel passes the test.
    // Stencil is left out because the depth format has none.
    if (mpRenderTargetDepth)
        mpContext->ClearDepthStencilView(mpRenderTargetDepth, D3D11_CLEAR_DEPTH, 1.0f, 0);
}

// The interval of 0 presents without waiting for the vertical blank. The count then moves over:
// after 120 counted draws the last frame's count reads 120 and the running one restarts at 0.
void DeviceManager::Present()
{
    mpSwapChain->Present(0, 0);
    mLastFrameDrawCalls = mDrawCalls;
    mDrawCalls = 0;
}

// Sets the viewport along with the targets, because a pass into a target of another size may have
// left its own viewport behind.
void DeviceManager::BindBackBuffer()
{
    mpContext->OMSetRenderTargets(1, &mpRenderTargetView, mpRenderTargetDepth);
    SetViewport(mWidth, mHeight);
}

void DeviceManager::Release()
{
    // Unbinds everything first, as the context holds references to bound objects that would
    // otherwise outlast the releases below.
    if (mpContext)
        mpContext->ClearState();

    SafeRelease(mpContext);
    SafeRelease(mpRenderTargetView);
    SafeRelease(mpRenderTargetDepth);
    SafeRelease(mpSwapChain);
    SafeRelease(mpRasterizerState);
    SafeRelease(mpDepthStencilState);
    SafeRelease(mpSamplerState);
    SafeRelease(mpBlendState);
    // The device goes last, after the objects made from it. Every pointer is null now, so a second
    // call does nothing.
    SafeRelease(mpDevice);
}
