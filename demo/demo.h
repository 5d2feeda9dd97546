// The demo scene: a textured model under one directional light, seen through a camera that
// W, A, S, D move and left-button drags turn. F1 shows the overlay, whose sliders change the light.
#pragma once

#include <windows.h>
#include <xnamath.h>

#include <cstddef>

#include "camera.h"
#include "overlay.h"
#include "velmora.h"

class ConstantBuffer;
class Effect;
class Mesh;

// The per-frame constants of the lighting shader, shared by its vertex and pixel stages.
// Matrices are stored row by row, exactly as built on the CPU.
struct FrameConstants
{
    XMFLOAT4X4 worldViewProj;
    XMFLOAT4X4 worldMatrix;
    XMFLOAT4 lightDirection;
};
static_assert(sizeof(FrameConstants) == 144, "the shader's constant buffer is 144 bytes");
static_assert(offsetof(FrameConstants, worldViewProj) == 0, "worldViewProj starts the buffer");
static_assert(offsetof(FrameConstants, worldMatrix) == 64, "worldMatrix follows at byte 64");
static_assert(offsetof(FrameConstants, lightDirection) == 128, "lightDirection follows at byte 128");

// The light's colour, which the overlay's colour control changes: the pixel stage's slot 1.
struct LightConstants
{
    XMFLOAT4 lightColour;
};
static_assert(sizeof(LightConstants) == 16, "the shader's light buffer is 16 bytes");

class alignas(16) Demo : public Velmora
{
public:
    explicit Demo(HINSTANCE hInstance);
    ~Demo() override;

    void Init() override;
    void Update(float seconds) override;
    void Render() override;
    LRESULT MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    Camera mCamera;
    Effect* mpEffect = NULL;
    Mesh* mpMesh = NULL;
    ConstantBuffer* mpConstantBuffer = NULL;
    ConstantBuffer* mpLightBuffer = NULL;
    POINT mLastMousePos = {0, 0};
    LightSettings mLight = {{0.0f, 1.0f, 1.0f}, {1.0f, 0.96f, 0.9f}};
};
