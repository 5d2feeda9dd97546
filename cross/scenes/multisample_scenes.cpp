// Scenes of four-sample anti-aliasing: edges at many slopes and a depth intersection drawn
// into four-sample targets and resolved into the picture, where each edge pixel's shade is
// the share of its samples covered.
#include "colored_triangles.h"
#include "scenes.h"

namespace scenes {
namespace {

constexpr UINT kSamples = 4;

ComRef<ID3D11Texture2D> MultisampledTexture(SceneDevice& device, DXGI_FORMAT format, UINT bindFlags)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = SceneDevice::kWidth;
    desc.Height = SceneDevice::kHeight;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = kSamples;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    ComRef<ID3D11Texture2D> texture;
    SCENE_CHECK(device.device()->CreateTexture2D(&desc, nullptr, texture.Out()));
    return texture;
}

// The four-sample colour target (cleared to dark blue) and, when asked, a four-sample depth
// buffer (cleared to 1), bound in place of the device's own.
class MultisampledTargets {
public:
    MultisampledTargets(SceneDevice& device, bool withDepth) : mDevice(device)
    {
        mColor = MultisampledTexture(device, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
        SCENE_CHECK(device.device()->CreateRenderTargetView(mColor.get(), nullptr, mColorView.Out()));
        const float darkBlue[4] = {0, 0, 0.25f, 1};
        device.context()->ClearRenderTargetView(mColorView.get(), darkBlue);
        if (withDepth) {
            mDepth = MultisampledTexture(device, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
            SCENE_CHECK(device.device()->CreateDepthStencilView(mDepth.get(), nullptr, mDepthView.Out()));
            device.context()->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
        }
        ID3D11RenderTargetView* views[] = {mColorView.get()};
        device.context()->OMSetRenderTargets(1, views, mDepthView.get());
    }

    // The colour target resolved into the device's target, which is bound again.
    void ResolveIntoPicture()
    {
        ComRef<ID3D11Resource> picture;
        mDevice.targetView()->GetResource(picture.Out());
        mDevice.context()->ResolveSubresource(picture.get(), 0, mColor.get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
        ID3D11RenderTargetView* views[] = {mDevice.targetView()};
        mDevice.context()->OMSetRenderTargets(1, views, mDevice.depthView());
    }

private:
    SceneDevice& mDevice;
    ComRef<ID3D11Texture2D> mColor;
    ComRef<ID3D11RenderTargetView> mColorView;
    ComRef<ID3D11Texture2D> mDepth;
    ComRef<ID3D11DepthStencilView> mDepthView;
};

// A fan of thin triangles around the centre, their long edges at every slope, and a large
// triangle of three colours whose edges are shallow and steep.
void DrawEdgesResolved(SceneDevice& device)
{
    MultisampledTargets targets(device, false);
    ColoredTriangles triangles(device);
    std::vector<ColoredVertex> fan;
    const float spokes[][2] = {{0.95f, 0.1f}, {0.8f, 0.55f},  {0.4f, 0.9f},    {-0.15f, 0.95f},
                               {-0.7f, 0.7f}, {-0.95f, 0.2f}, {-0.9f, -0.35f}, {-0.5f, -0.85f}};
    for (const auto& spoke : spokes) {
        fan.push_back({0.05f, 0.02f, 0.5f, 1, 1, 1, 1});
        fan.push_back({spoke[0], spoke[1], 0.5f, 1, 1, 1, 1});
        fan.push_back({spoke[0] * 0.93f + spoke[1] * 0.12f, spoke[1] * 0.93f - spoke[0] * 0.12f, 0.5f, 1, 1, 1, 1});
    }
    triangles.Draw(fan);
    triangles.Draw(
        {{-0.9f, -0.55f, 0.5f, 1, 0, 0, 1}, {0.3f, 0.05f, 0.5f, 0, 0, 1, 1}, {0.85f, -0.95f, 0.5f, 0, 1, 0, 1}});
    targets.ResolveIntoPicture();
}

// Two triangles that pass through each other in depth: the line where they cross is decided
// per sample by the four-sample depth buffer.
void DrawDepthResolved(SceneDevice& device)
{
    MultisampledTargets targets(device, true);
    ColoredTriangles triangles(device);
    triangles.Draw(
        {{-0.9f, 0.8f, 0.1f, 1, 0.5f, 0, 1}, {0.9f, 0.7f, 0.9f, 1, 0.5f, 0, 1}, {-0.2f, -0.9f, 0.5f, 1, 0.5f, 0, 1}});
    triangles.Draw({{-0.8f, 0.1f, 0.8f, 0, 0.75f, 1, 1},
                    {0.85f, 0.9f, 0.15f, 0, 0.75f, 1, 1},
                    {0.6f, -0.8f, 0.45f, 0, 0.75f, 1, 1}});
    targets.ResolveIntoPicture();
}

} // namespace

const std::vector<Scene>& MultisampleScenes()
{
    static const std::vector<Scene> scenes = {
        {"msaa_edges_resolved", DrawEdgesResolved},
        {"msaa_depth_resolved", DrawDepthResolved},
    };
    return scenes;
}

} // namespace scenes
