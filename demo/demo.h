// The demo scene: a textured model under one directional light, seen through a camera that
// W, A, S, D move and left-button drags turn.
#pragma once

#include <windows.h>
#include <xnamath.h>

#include <cstddef>

#include "camera.h"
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
    POINT mLastMousePos = {0, 0};
};
