// Dear ImGui's Direct3D 11 backend as Debian ships it, compiled unchanged against our headers:
// it finds its factory through the device's DXGI chain, draws with its own pipeline state
// (scissored per command), and leaves the program's state as it found it.
#include <imgui.h>
#include <imgui_impl_dx11.h>

#include <gtest/gtest.h>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kSize = 64;

class ImGuiDx11 : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        UseRenderTarget(kSize, kSize);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(kSize), float(kSize));
        io.IniFilename = nullptr;
        ASSERT_TRUE(ImGui_ImplDX11_Init(mDevice, mContext));
    }

    void TearDown() override
    {
        ImGui_ImplDX11_Shutdown();
        ImGui::DestroyContext();
        DeviceTest::TearDown();
    }

    // One frame: a filled rectangle clipped to the top-left quarter, drawn over the target.
    void DrawFrame()
    {
        ImGui_ImplDX11_NewFrame();
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        list->PushClipRect(ImVec2(0, 0), ImVec2(32, 32));
        list->AddRectFilled(ImVec2(8, 8), ImVec2(48, 48), IM_COL32(255, 0, 0, 255));
        list->PopClipRect();
        ImGui::Render();
        ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
    }
};

TEST_F(ImGuiDx11, DrawsScissoredAndRestoresTheProgramsState)
{
    D3D11_RASTERIZER_DESC desc {};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_BACK;
    desc.DepthClipEnable = TRUE;
    Ref<ID3D11RasterizerState> programRasterizer;
    ASSERT_EQ(S_OK, mDevice->CreateRasterizerState(&desc, &programRasterizer));
    mContext->RSSetState(programRasterizer.get());
    const D3D11_RECT programScissor {1, 2, 3, 4};
    mContext->RSSetScissorRects(1, &programScissor);
    Ref<ID3D11Buffer> programConstants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, nullptr, 16));
    ID3D11Buffer* const constants[] = {programConstants.get()};
    mContext->VSSetConstantBuffers(0, 1, constants);

    DrawFrame();

    const std::vector<Rgba> pixels = ReadTarget();
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(pixels, 20, 20));
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(pixels, 40, 20)) << "outside the command's clip rectangle";
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(pixels, 4, 4)) << "outside the rectangle";

    Ref<ID3D11RasterizerState> rasterizer;
    mContext->RSGetState(&rasterizer);
    EXPECT_EQ(programRasterizer.get(), rasterizer.get());
    D3D11_RECT scissor {};
    UINT count = 1;
    mContext->RSGetScissorRects(&count, &scissor);
    EXPECT_EQ(3, scissor.right);
    Ref<ID3D11Buffer> buffer;
    mContext->VSGetConstantBuffers(0, 1, &buffer);
    EXPECT_EQ(programConstants.get(), buffer.get());
}

} // namespace
} // namespace d3d11_test
