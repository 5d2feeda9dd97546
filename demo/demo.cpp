/*
 * Sets up, updates and draws a lit mesh with a camera and an overlay. Init creates the effect, the
 * two constant buffers and the mesh, and posts a quit if one of them is null. Update moves the
 * camera from the keyboard while MsgProc turns it from mouse drags. Render turns that camera and
 * the light settings into shader constants, draws the mesh subset by subset, adds the overlay and
 * presents.
 */
#include "demo.h"

#include "constantbuffer.h"
#include "devicemanager.h"
#include "effect.h"
#include "mesh.h"
#include "resourcemanager.h"

namespace
{
// Forward slashes and the repository's own spelling: they open on Windows and on
// case-sensitive file systems alike.
const char* const kShaderPath = "framework/Shaders/DirectionalLight.hlsl";
const char* const kModelPath = "Assets/SpaceCar/car.obj";

// Exit code of a start that could not create what the scene draws with.
const int kFailedStartExitCode = 1;

const float kCameraSpeed = 15.0f;
// Half a degree of turn for each pixel dragged.
const double kRadiansPerPixel = 0.0087266;

// The casts keep the sign: with the mouse captured, the cursor can be left of or above the client
// area, and 0xFFFF must read as -1, not 65535.
POINT CursorPosition(LPARAM lParam)
{
    POINT position;
    position.x = static_cast<short>(LOWORD(lParam));
    position.y = static_cast<short>(HIWORD(lParam));
    return position;
}
} // namespace

Demo::Demo(HINSTANCE hInstance) : Velmora(hInstance)
{
}

Demo::~Demo()
{
    // Init can stop part way, so each pointer may still be null here.
    if (mpEffect)
    {
        mpEffect->Release();
        delete mpEffect;
        mpEffect = NULL;
    }
    if (mpMesh)
    {
        mpMesh->Release();
        delete mpMesh;
        mpMesh = NULL;
    }
    if (mpConstantBuffer)
    {
        mpConstantBuffer->Release();
        delete mpConstantBuffer;
        mpConstantBuffer = NULL;
    }
    if (mpLightBuffer)
    {
        mpLightBuffer->Release();
        delete mpLightBuffer;
        mpLightBuffer = NULL;
    }
}

void Demo::Init()
{
    Velmora::Init();
    if (!mpDeviceManager)
        return;

    mpEffect = Effect::Create(mpDeviceManager, kShaderPath, "VSMain", "PSMain", NULL, NULL, NULL, false);
    mpConstantBuffer = ConstantBuffer::Create(mpDeviceManager, sizeof(FrameConstants));
    mpLightBuffer = ConstantBuffer::Create(mpDeviceManager, sizeof(LightConstants));

    mCamera.SetPosition(XMVectorSet(0.0f, 20.0f, -50.0f, 0.0f));
    mCamera.SetUpVector(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f));
    mCamera.SetTarget(XMVectorSet(0.0f, 0.0f, 0.0f, 0.0f));
    mCamera.SetProjection(1.0466667f, 1.0f, 1.0f, 5000.0f);
    mCamera.RebuildView();

    // The mesh is loaded against the effect, so without one mpMesh stays null and the check below
    // catches both.
    if (mpEffect)
        mpMesh = ResourceManager::GetInstance()->LoadMesh(kModelPath, mpEffect);

    // Each failure has been reported where it happened; without all four there is nothing to draw.
    if (!mpEffect || !mpConstantBuffer || !mpLightBuffer || !mpMesh)
    {
        // This only queues the quit message and Init returns normally, so Render makes the same
        // null checks itself.
        PostQuitMessage(kFailedStartExitCode);
        return;
    }
    CreateOverlay();
}

void Demo::Update(float seconds)
{
    // Scaling by elapsed time keeps the speed independent of the frame rate: 0.02 seconds gives
    // 0.3 units.
    float distance = kCameraSpeed * seconds;
    if (IsKeyDown('A'))
        mCamera.MoveRight(-distance);
    if (IsKeyDown('D'))
        mCamera.MoveRight(distance);
    if (IsKeyDown('W'))
        mCamera.MoveForward(distance);
    if (IsKeyDown('S'))
        mCamera.MoveForward(-distance);
    // MsgProc turns the camera without rebuilding the view, so this runs even when no key is down.
    mCamera.RebuildView();
}

void Demo::Render()
{
    if (!mpEffect || !mpConstantBuffer || !mpLightBuffer || !mpMesh)
        return;

    mpDeviceManager->Clear(0.0f, 0.0f, 1.0f, 0.0f);

    FrameConstants constants;
    XMMATRIX world = XMMatrixIdentity();
    XMMATRIX worldViewProj = XMMatrixMultiply(XMMatrixMultiply(world, mCamera.GetView()), mCamera.GetProjection());
    XMStoreFloat4x4(&constants.worldViewProj, worldViewProj);
    XMStoreFloat4x4(&constants.worldMatrix, world);
    // The shader gets a unit vector: the default (0, 1, 1) becomes about (0, 0.707, 0.707).
    XMStoreFloat4(&constants.lightDirection,
                  XMVector3Normalize(XMVectorSet(mLight.direction.x, mLight.direction.y, mLight.direction.z, 0.0f)));
    LightConstants light;
    light.lightColour = XMFLOAT4(mLight.colour.x, mLight.colour.y, mLight.colour.z, 1.0f);

    mpConstantBuffer->Update(&constants, sizeof(FrameConstants));
    mpLightBuffer->Update(&light, sizeof(LightConstants));
    mpEffect->Apply();

    ID3D11Buffer* constantBuffers[2] = {mpConstantBuffer->GetBuffer(), mpLightBuffer->GetBuffer()};
    mpDeviceManager->mpContext->VSSetConstantBuffers(0, 1, constantBuffers);
    mpDeviceManager->mpContext->PSSetConstantBuffers(0, 2, constantBuffers);

    for (int i = 0; i < mpMesh->GetSubsetCount(); ++i)
    {
        // Binding the slot for every subset, even with null, keeps the previous subset's texture
        // from carrying over.
        ID3D11ShaderResourceView* diffuseMap[1] = {mpMesh->GetSubset(i)->mpDiffuseMap};
        mpDeviceManager->mpContext->PSSetShaderResources(0, 1, diffuseMap);
        mpMesh->DrawSubset(i);
    }

    // The light constants are already uploaded, so a change to mLight from here on shows in the
    // next frame.
    RenderOverlay(mCamera, mLight);
    mpDeviceManager->Present();
}

LRESULT Demo::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_LBUTTONDOWN:
        if (wParam & MK_LBUTTON)
        {
            // Capture keeps the moves coming when the drag leaves the window.
            SetCapture(mMainWindow);
            mLastMousePos = CursorPosition(lParam);
        }
        return 0;
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON)
        {
            POINT position = CursorPosition(lParam);
            int dx = position.x - mLastMousePos.x;
            int dy = position.y - mLastMousePos.y;
            mCamera.TurnAboutRight(static_cast<float>(dy * kRadiansPerPixel));
            mCamera.TurnAboutWorldY(static_cast<float>(dx * kRadiansPerPixel));
            // Each move turns by the distance since the previous one, not since the button went
            // down.
            mLastMousePos = position;
        }
        return 0;
    default: return Velmora::MsgProc(msg, wParam, lParam);
    }
}
