/*
 * Checks a Direct3D 11 device manager from creation to release: what it binds, what clearing
 * writes, how resizing replaces its views and what is left after release. The fixture tests use
 * the manager held by the DeviceTest base, while the last two create their own because they need
 * other creation arguments. Most checks ask the device context what is bound and compare those
 * pointers with the manager's members. The context's getters add a reference to each object they
 * return, so the tests release what they fetch before the device goes away.
 */
#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include "device_test_support.h"
#include "devicemanager.h"
#include "resourcemanager.h"

using namespace velmora_test;

namespace {

class DeviceManagerTest : public DeviceTest {
protected:
    // The count goes in as the room in the array and comes back as the number of viewports bound,
    // so a context without exactly one viewport fails here and not later as an odd size.
    D3D11_VIEWPORT BoundViewport()
    {
        UINT count = 1;
        D3D11_VIEWPORT viewport = {};
        mpDeviceManager->mpContext->RSGetViewports(&count, &viewport);
        EXPECT_EQ(count, 1u);
        return viewport;
    }

    struct Size {
        int cx, cy;
    };

    // The size of the texture behind a view.
    template <class View>
    static Size TextureSize(View* pView)
    {
        // GetResource adds a reference, which is dropped once the description has been copied out.
        // Both kinds of view inherit the call from ID3D11View, so one template serves them. The
        // cast holds only for views of 2D textures.
        ID3D11Resource* pResource = NULL;
        pView->GetResource(&pResource);
        D3D11_TEXTURE2D_DESC desc;
        static_cast<ID3D11Texture2D*>(pResource)->GetDesc(&desc);
        pResource->Release();
        return Size {(int)desc.Width, (int)desc.Height};
    }

    // Compares object identity, not contents: the context must hold the very views the manager
    // holds now. After a resize this catches a context still bound to the previous pair.
    void ExpectBoundTargetsAreTheManagers()
    {
        ID3D11RenderTargetView* pBoundView = NULL;
        ID3D11DepthStencilView* pBoundDepth = NULL;
        mpDeviceManager->mpContext->OMGetRenderTargets(1, &pBoundView, &pBoundDepth);
        EXPECT_EQ(pBoundView, mpDeviceManager->mpRenderTargetView);
        EXPECT_EQ(pBoundDepth, mpDeviceManager->mpRenderTargetDepth);
        SafeRelease(pBoundView);
        SafeRelease(pBoundDepth);
    }
};

TEST_F(DeviceManagerTest, ClearLeavesEveryPixelTheColourAndEveryDepthOne)
{
    // Red and a depth of 0.25 differ from everything expected below, so a Clear that skipped
    // either target would be noticed.
    const float red[4] = {1, 0, 0, 1};
    mpDeviceManager->mpContext->ClearRenderTargetView(mpDeviceManager->mpRenderTargetView, red);
    mpDeviceManager->mpContext->ClearDepthStencilView(mpDeviceManager->mpRenderTargetDepth, D3D11_CLEAR_DEPTH, 0.25f,
                                                      0);

    mpDeviceManager->Clear(0, 0, 1, 0);

    std::vector<Rgba> pixels = ReadBackBuffer(*mpDeviceManager);
    // Without the size check an empty read-back would let the loop below pass without looking at a
    // single pixel.
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // A blue of 1 reads back as 255, and the alpha of 0 must arrive as 0, which shows that the
    // fourth argument reaches the target and is not replaced by an opaque value.
    for (const Rgba& pixel : pixels)
        ASSERT_EQ(pixel, (Rgba {0, 0, 255, 0}));
    std::vector<float> depths = ReadDepthBuffer(*mpDeviceManager);
    ASSERT_EQ(depths.size(), size_t(kWidth * kHeight));
    for (float depth : depths)
        ASSERT_EQ(depth, 1.0f);
}

TEST_F(DeviceManagerTest, CreateBindsTargetsViewportAndTheFixedState)
{
    ExpectBoundTargetsAreTheManagers();
    EXPECT_EQ(TextureSize(mpDeviceManager->mpRenderTargetView).cx, kWidth);
    EXPECT_EQ(TextureSize(mpDeviceManager->mpRenderTargetDepth).cy, kHeight);

    D3D11_VIEWPORT viewport = BoundViewport();
    EXPECT_EQ(viewport.TopLeftX, 0.0f);
    EXPECT_EQ(viewport.TopLeftY, 0.0f);
    EXPECT_EQ(viewport.Width, float(kWidth));
    EXPECT_EQ(viewport.Height, float(kHeight));
    EXPECT_EQ(viewport.MinDepth, 0.0f);
    EXPECT_EQ(viewport.MaxDepth, 1.0f);

    ID3D11DeviceContext* pContext = mpDeviceManager->mpContext;
    ID3D11RasterizerState* pRasterizer = NULL;
    pContext->RSGetState(&pRasterizer);
    // A mismatch ends the test here, before the description of the wrong object is read.
    ASSERT_EQ(pRasterizer, mpDeviceManager->mpRasterizerState);
    D3D11_RASTERIZER_DESC rasterizerDesc;
    pRasterizer->GetDesc(&rasterizerDesc);
    EXPECT_EQ(rasterizerDesc.FillMode, D3D11_FILL_SOLID);
    EXPECT_EQ(rasterizerDesc.CullMode, D3D11_CULL_BACK);
    EXPECT_FALSE(rasterizerDesc.FrontCounterClockwise);
    // Direct3D enables depth clipping by default, so this is a deliberate setting. With it off,
    // geometry beyond the near or far plane is not clipped away; its depth is clamped to the
    // viewport's range.
    EXPECT_FALSE(rasterizerDesc.DepthClipEnable);
    pRasterizer->Release();

    ID3D11DepthStencilState* pDepthState = NULL;
    // Starts at 99 so that the 0 expected below can only have come from the context.
    UINT stencilRef = 99;
    pContext->OMGetDepthStencilState(&pDepthState, &stencilRef);
    ASSERT_EQ(pDepthState, mpDeviceManager->mpDepthStencilState);
    EXPECT_EQ(stencilRef, 0u);
    D3D11_DEPTH_STENCIL_DESC depthDesc;
    pDepthState->GetDesc(&depthDesc);
    EXPECT_TRUE(depthDesc.DepthEnable);
    EXPECT_EQ(depthDesc.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
    // With less-or-equal, a surface drawn later at exactly the same depth replaces the earlier
    // one; the default comparison, less, would reject it.
    EXPECT_EQ(depthDesc.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    EXPECT_FALSE(depthDesc.StencilEnable);
    pDepthState->Release();

    ID3D11BlendState* pBlend = NULL;
    FLOAT blendFactor[4];
    // Starts at 0, so the all-ones mask expected below must have been written by the query.
    UINT sampleMask = 0;
    pContext->OMGetBlendState(&pBlend, blendFactor, &sampleMask);
    EXPECT_EQ(pBlend, mpDeviceManager->mpBlendState);
    EXPECT_EQ(sampleMask, 0xFFFFFFFFu);
    SafeRelease(pBlend);

    ID3D11SamplerState* pPixelSampler = NULL;
    ID3D11SamplerState* pDomainSampler = NULL;
    // One sampler object serves slot 0 of both the pixel and the domain stage, so texture reads in
    // either stage filter and wrap alike.
    pContext->PSGetSamplers(0, 1, &pPixelSampler);
    pContext->DSGetSamplers(0, 1, &pDomainSampler);
    EXPECT_EQ(pPixelSampler, mpDeviceManager->mpSamplerState);
    EXPECT_EQ(pDomainSampler, mpDeviceManager->mpSamplerState);
    D3D11_SAMPLER_DESC samplerDesc;
    mpDeviceManager->mpSamplerState->GetDesc(&samplerDesc);
    EXPECT_EQ(samplerDesc.Filter, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(samplerDesc.AddressU, D3D11_TEXTURE_ADDRESS_WRAP);
    // A largest level of 0 keeps sampling on the most detailed mip level, even though the filter
    // is linear between levels.
    EXPECT_EQ(samplerDesc.MaxLOD, 0.0f);
    SafeRelease(pPixelSampler);
    SafeRelease(pDomainSampler);
}

TEST_F(DeviceManagerTest, ResizeRebuildsBothViewsAndTheViewport)
{
    // Unequal sides make a swapped width and height show up in the checks below.
    EXPECT_TRUE(mpDeviceManager->Resize(100, 70));

    EXPECT_EQ(mpDeviceManager->GetWidth(), 100);
    EXPECT_EQ(mpDeviceManager->GetHeight(), 70);
    EXPECT_EQ(TextureSize(mpDeviceManager->mpRenderTargetView).cx, 100);
    EXPECT_EQ(TextureSize(mpDeviceManager->mpRenderTargetView).cy, 70);
    EXPECT_EQ(TextureSize(mpDeviceManager->mpRenderTargetDepth).cx, 100);
    EXPECT_EQ(TextureSize(mpDeviceManager->mpRenderTargetDepth).cy, 70);
    D3D11_VIEWPORT viewport = BoundViewport();
    EXPECT_EQ(viewport.Width, 100.0f);
    EXPECT_EQ(viewport.Height, 70.0f);
    EXPECT_EQ(viewport.MaxDepth, 1.0f);
    ExpectBoundTargetsAreTheManagers();

    mpDeviceManager->Clear(0, 0, 1, 0);
    std::vector<Rgba> pixels = ReadBackBuffer(*mpDeviceManager);
    ASSERT_EQ(pixels.size(), size_t(100 * 70));
    // The last pixel lies in the corner furthest from the origin, so its colour shows that the
    // clear covers the full new size.
    EXPECT_EQ(pixels.back(), (Rgba {0, 0, 255, 0}));
}

TEST_F(DeviceManagerTest, ResizeToTheCurrentSizeStillRebuildsBothViews)
{
    // Held so that the new views cannot reuse the old ones' addresses.
    ID3D11RenderTargetView* pOldView = mpDeviceManager->mpRenderTargetView;
    ID3D11DepthStencilView* pOldDepth = mpDeviceManager->mpRenderTargetDepth;
    pOldView->AddRef();
    pOldDepth->AddRef();

    EXPECT_TRUE(mpDeviceManager->Resize(kWidth, kHeight));

    EXPECT_NE(mpDeviceManager->mpRenderTargetView, pOldView);
    EXPECT_NE(mpDeviceManager->mpRenderTargetDepth, pOldDepth);
    ExpectBoundTargetsAreTheManagers();
    // These balance the AddRef calls above; a reference kept here would leave the old views alive
    // when the device is torn down.
    pOldView->Release();
    pOldDepth->Release();
}

TEST_F(DeviceManagerTest, BindBackBufferRestoresTargetsAndViewport)
{
    // Both the targets and the viewport are spoiled first, so each has to be restored by the call
    // under test and cannot simply be left over from creation.
    mpDeviceManager->mpContext->OMSetRenderTargets(0, NULL, NULL);
    D3D11_VIEWPORT small = {0, 0, 8, 8, 0, 1};
    mpDeviceManager->mpContext->RSSetViewports(1, &small);

    mpDeviceManager->BindBackBuffer();

    ExpectBoundTargetsAreTheManagers();
    EXPECT_EQ(BoundViewport().Width, float(kWidth));
    EXPECT_EQ(BoundViewport().Height, float(kHeight));
}

TEST_F(DeviceManagerTest, ReleaseLeavesEveryMemberNull)
{
    DeviceManager* pManager = mpDeviceManager;
    ID3D11Device* pDevice = pManager->mpDevice;
    // This extra reference keeps the device alive through the manager's Release, so that its final
    // count can be read at the end.
    pDevice->AddRef();
    // The resource manager and the fixture both let go of the manager, since this test deletes it
    // and neither may use it afterwards.
    ResourceManager::SetDeviceManager(NULL);
    mpDeviceManager = NULL;

    pManager->Release();

    EXPECT_EQ(pManager->mpDevice, nullptr);
    EXPECT_EQ(pManager->mpContext, nullptr);
    EXPECT_EQ(pManager->mpSwapChain, nullptr);
    EXPECT_EQ(pManager->mpRenderTargetView, nullptr);
    EXPECT_EQ(pManager->mpRenderTargetDepth, nullptr);
    EXPECT_EQ(pManager->mpDepthStencilState, nullptr);
    EXPECT_EQ(pManager->mpRasterizerState, nullptr);
    EXPECT_EQ(pManager->mpSamplerState, nullptr);
    EXPECT_EQ(pManager->mpBlendState, nullptr);
    // A second Release on the emptied manager must do no harm, which is why the members have to be
    // null after the first.
    pManager->Release();
    delete pManager;
    DebugOutputCapture capture;
    // Release returns the references that remain. Zero means the test held the last one, so
    // neither the manager nor any object it made still keeps the device.
    EXPECT_EQ(pDevice->Release(), 0u);
    EXPECT_EQ(capture.Stop(), "") << "the device reported live objects";
}

TEST(FixedSizeDeviceManagerTest, ResizeReturnsTrueAndChangesNothing)
{
    HWND window = CreateTestWindow(64, 48);
    ASSERT_NE(window, nullptr);
    // The third argument, true, makes the manager keep its size. Resize then reports success while
    // the views, the stored size and the viewport stay at 64 by 48.
    DeviceManager* pManager = DeviceManager::Create(64, 48, true, window);
    ASSERT_NE(pManager, nullptr);
    ID3D11RenderTargetView* pView = pManager->mpRenderTargetView;
    ID3D11DepthStencilView* pDepth = pManager->mpRenderTargetDepth;

    EXPECT_TRUE(pManager->Resize(1024, 768));

    EXPECT_EQ(pManager->GetWidth(), 64);
    EXPECT_EQ(pManager->GetHeight(), 48);
    EXPECT_EQ(pManager->mpRenderTargetView, pView);
    EXPECT_EQ(pManager->mpRenderTargetDepth, pDepth);
    UINT count = 1;
    D3D11_VIEWPORT viewport = {};
    pManager->mpContext->RSGetViewports(&count, &viewport);
    EXPECT_EQ(viewport.Width, 64.0f);
    EXPECT_EQ(viewport.Height, 48.0f);

    // The capture starts just before the release, so only messages from tearing the device down
    // are compared with the empty string.
    DebugOutputCapture capture;
    pManager->Release();
    delete pManager;
    EXPECT_EQ(capture.Stop(), "") << "the device reported live objects";
    // The window goes last because the swap chain presents to it until the manager has been
    // released.
    DestroyWindow(window);
}

TEST(FailedDeviceManagerTest, CreateWithoutAWindowTracesOnceAndReturnsNull)
{
    DebugOutputCapture capture;
    // Without a window the swap chain cannot be made, so creation fails at its first device call.
    DeviceManager* pManager = DeviceManager::Create(64, 48, false, NULL);
    std::string output = capture.Stop();

    EXPECT_EQ(pManager, nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
    // The trace quotes the source text of the failing call, so rewording that call in the manager
    // breaks this check. Only the start of the call is matched.
    EXPECT_NE(output.find("D3D11CreateDeviceAndSwapChain( NULL, D3D_DRIVER_TYPE_HARDWARE"), std::string::npos);
}

} // namespace
