// Scenes whose geometry the math kit places: the same kit in both builds, so the pictures
// agree exactly when the Windows build compiles the DirectXMath headers the same way.
#include <DirectXColors.h>
#include <DirectXMath.h>
#include <DirectXPackedVector.h>

#include "colored_triangles.h"
#include "scenes.h"

namespace scenes {
namespace {

using namespace DirectX;

// A cube turned by roll, pitch and yaw, seen through a left-handed look-at view and a
// field-of-view perspective; the corners are projected on the CPU and drawn in clip space.
// Each face lists its corners counter-clockwise seen from outside, and its triangles take
// them clockwise, Direct3D's front: the default state culls the faces turned away.
void DrawProjectedCube(SceneDevice& device)
{
    const XMMATRIX world = XMMatrixRotationRollPitchYaw(0.5f, 0.7f, 0.2f);
    const XMMATRIX view = XMMatrixLookAtLH(XMVectorSet(0.0f, 2.0f, -6.0f, 1.0f), XMVectorZero(),
                                           XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f));
    const XMMATRIX projection = XMMatrixPerspectiveFovLH(XM_PIDIV4, 1.0f, 0.1f, 10.0f);
    const XMMATRIX transform = world * view * projection;

    const XMFLOAT3 corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    struct Face {
        int corner[4];
        XMVECTORF32 color;
    };
    const Face faces[6] = {{{0, 1, 2, 3}, Colors::Red},  {{5, 4, 7, 6}, Colors::Lime},   {{4, 0, 3, 7}, Colors::Blue},
                           {{1, 5, 6, 2}, Colors::Gold}, {{3, 2, 6, 7}, Colors::Orchid}, {{4, 5, 1, 0}, Colors::Teal}};
    std::vector<ColoredVertex> vertices;
    for (const Face& face : faces) {
        XMFLOAT4 color;
        XMStoreFloat4(&color, face.color);
        const int order[6] = {0, 2, 1, 0, 3, 2};
        for (int index : order) {
            XMFLOAT3 clip;
            XMStoreFloat3(&clip, XMVector3TransformCoord(XMLoadFloat3(&corners[face.corner[index]]), transform));
            vertices.push_back({clip.x, clip.y, clip.z, color.x, color.y, color.z, color.w});
        }
    }

    ColoredTriangles triangles(device);
    triangles.Draw(vertices);
}

} // namespace

const std::vector<Scene>& MathScenes()
{
    static const std::vector<Scene> scenes = {
        {"math_kit_projected_cube", DrawProjectedCube},
    };
    return scenes;
}

} // namespace scenes
