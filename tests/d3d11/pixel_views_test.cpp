// Unordered-access views in the pixel shader: bound after the render targets with
// OMSetRenderTargetsAndUnorderedAccessViews, each pixel's writes and atomics land, and the
// output merger's slots refuse views that overlap the targets.
#include <gtest/gtest.h>

#include <cstring>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

// Pixel shaders write into a buffer and a texture while they draw on a 4x4 target, and the results
// are copied back and compared. Render targets and unordered-access views share one row of
// output-merger slots, so the first view slot must lie past the last target and agree with the
// shader's u registers. One test keeps to this and checks the written data, the other breaks it
// and checks the debug output and the slot that stays empty.
class PixelViews : public DrawTest {};

TEST_F(PixelViews, EachPixelWritesItsTexelAndCountsItselfAtomically)
{
    UseRenderTarget(4, 4);
    // Size and structure stride are both 4 bytes, so the buffer holds a single uint.
    const D3D11_BUFFER_DESC counterDesc {
        4, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4};
    Ref<ID3D11Buffer> counter;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&counterDesc, nullptr, &counter));
    Ref<ID3D11UnorderedAccessView> counterView;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(counter.get(), nullptr, &counterView));
    const UINT zero[4] = {0, 0, 0, 0};
    // The buffer was created without initial data, so the count needs a defined start.
    mContext->ClearUnorderedAccessViewUint(counterView.get(), zero);
    const D3D11_TEXTURE2D_DESC marksDesc {
        4, 4, 1, 1, DXGI_FORMAT_R32_UINT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0};
    Ref<ID3D11Texture2D> marks;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&marksDesc, nullptr, &marks));
    Ref<ID3D11UnorderedAccessView> marksView;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(marks.get(), nullptr, &marksView));

    ID3D11RenderTargetView* targets[] = {mTargetView.get()};
    ID3D11UnorderedAccessView* views[] = {counterView.get(), marksView.get()};
    // The one target takes slot 0, so the views begin at slot 1: counterView becomes u1 and
    // marksView u2.
    mContext->OMSetRenderTargetsAndUnorderedAccessViews(1, targets, nullptr, 1, 2, views, nullptr);
    DrawFullScreen(R"(
RWStructuredBuffer<uint> counter : register(u1);
RWTexture2D<uint> marks : register(u2);
float4 PSMain(float4 position : SV_Position) : SV_Target
{
    InterlockedAdd(counter[0], 1);
    marks[uint2(position.xy)] = uint(position.x) + 10 * uint(position.y);
    return float4(1, 1, 1, 1);
})");
    const std::vector<uint8_t> texels = ReadBytes(marks.get(), 0, 4);
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            uint32_t mark = 0;
            // The rows are packed without gaps: pixel (2, 3) starts at byte (3 * 4 + 2) * 4 = 56
            // and should hold 32.
            std::memcpy(&mark, &texels[(y * 4 + x) * 4], 4);
            EXPECT_EQ(x + 10 * y, mark) << "pixel (" << x << ", " << y << ")";
        }
    }
    // The CPU cannot map the default-usage counter for reading, so its value goes through a
    // staging buffer of the same size.
    const D3D11_BUFFER_DESC stagingDesc {4, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
    mContext->CopyResource(staging.get(), counter.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    // One for each of the 4 * 4 pixels; a lost update would make it smaller.
    EXPECT_EQ(16u, *static_cast<const uint32_t*>(mapped.pData));
    mContext->Unmap(staging.get(), 0);

    ID3D11UnorderedAccessView* bound[2] = {};
    mContext->OMGetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 1, 2, bound);
    EXPECT_EQ(counterView.get(), bound[0]);
    EXPECT_EQ(marksView.get(), bound[1]);
    // The getter adds a reference to each view it returns, which the caller has to give back.
    for (ID3D11UnorderedAccessView* view : bound)
        view->Release();
}

TEST_F(PixelViews, ViewsMayNotShareSlotsWithTheTargets)
{
    UseRenderTarget(4, 4);
    const D3D11_TEXTURE2D_DESC desc {
        4, 4, 1, 1, DXGI_FORMAT_R32_UINT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(texture.get(), nullptr, &view));
    // Two targets occupy slots 0 and 1, so a view starting at slot 1 collides with the second.
    ID3D11RenderTargetView* targets[] = {mTargetView.get(), mTargetView.get()};
    ID3D11UnorderedAccessView* views[] = {view.get()};
    DebugOutput output;
    mContext->OMSetRenderTargetsAndUnorderedAccessViews(2, targets, nullptr, 1, 1, views, nullptr);
    EXPECT_NE(std::string::npos, output.Stop().find("OMSetRenderTargetsAndUnorderedAccessViews"));
    ID3D11UnorderedAccessView* bound = nullptr;
    mContext->OMGetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 1, 1, &bound);
    // A refused call must leave the slot empty, so there is no reference to release.
    EXPECT_EQ(nullptr, bound);
}

} // namespace
} // namespace d3d11_test
