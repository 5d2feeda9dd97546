// Scenes of D3DX11SaveTextureToFile: the target, drawn, is saved as PNG, BMP or DDS, cleared,
// and the file is loaded back (one level, no bindings, the target's format, through the load
// information) and copied into it, so that the picture is the file's contents.
#include <d3dx11.h>

#include <cstdio>

#include "colored_triangles.h"
#include "scenes.h"

namespace scenes {
namespace {

void DrawSavedAndLoaded(SceneDevice& device, D3DX11_IMAGE_FILE_FORMAT format, const char* file)
{
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1};
    device.context()->ClearRenderTargetView(device.targetView(), grey);
    ColoredTriangles triangles(device);
    triangles.Draw({{-1, 1, 0.5f, 1, 0, 0, 1}, {1, 1, 0.5f, 0, 1, 0, 1}, {-1, -1, 0.5f, 0, 0, 1, 1}});
    triangles.Draw(Rectangle(0.1f, 0.0f, 0.9f, -0.8f, 0.5f, 1, 1, 0, 1));

    ComRef<ID3D11Resource> target;
    device.targetView()->GetResource(target.Out());
    SCENE_CHECK(D3DX11SaveTextureToFileA(device.context(), target.get(), format, file));
    const float black[4] = {0, 0, 0, 1};
    device.context()->ClearRenderTargetView(device.targetView(), black);

    D3DX11_IMAGE_LOAD_INFO info;
    info.MipLevels = 1;
    info.Usage = D3D11_USAGE_DEFAULT;
    info.BindFlags = 0;
    info.CpuAccessFlags = 0;
    info.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    ComRef<ID3D11Resource> loaded;
    SCENE_CHECK(D3DX11CreateTextureFromFileA(device.device(), file, &info, nullptr, loaded.Out(), nullptr));
    device.context()->CopyResource(target.get(), loaded.get());
    std::remove(file);
}

void DrawSavedPng(SceneDevice& device)
{
    DrawSavedAndLoaded(device, D3DX11_IFF_PNG, "velmora_scene_saved.png");
}

void DrawSavedBmp(SceneDevice& device)
{
    DrawSavedAndLoaded(device, D3DX11_IFF_BMP, "velmora_scene_saved.bmp");
}

void DrawSavedDds(SceneDevice& device)
{
    DrawSavedAndLoaded(device, D3DX11_IFF_DDS, "velmora_scene_saved.dds");
}

} // namespace

const std::vector<Scene>& SaveTextureScenes()
{
    static const std::vector<Scene> scenes = {
        {"save_texture_png", DrawSavedPng},
        {"save_texture_bmp", DrawSavedBmp},
        {"save_texture_dds", DrawSavedDds},
    };
    return scenes;
}

} // namespace scenes
