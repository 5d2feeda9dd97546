// A free-flying first-person camera: a position and right, up and forward axes, the view
// matrix built from them and a left-handed perspective projection.
#pragma once

#include <windows.h>
#include <xnamath.h>

// Holds 16-byte-aligned vectors: owners keep it in 16-byte-aligned storage.
class Camera
{
public:
    Camera();
    ~Camera();

    // The process-wide camera, made at the first call and destroyed at program exit.
    static Camera* GetInstance();

    XMVECTOR& GetPosition();
    XMMATRIX GetView() const;
    XMMATRIX GetProjection() const;

    void SetProjection(float fovY, float aspectRatio, float nearZ, float farZ);
    void SetPosition(const XMVECTOR& position);
    void SetUpVector(const XMVECTOR& up);
    // Aims at a point: forward becomes the (unnormalised) difference from the position.
    void SetTarget(const XMVECTOR& target);

    void MoveRight(float distance);
    void MoveForward(float distance);
    // Positive angles tilt the view down.
    void TurnAboutRight(float angle);
    // Positive angles turn the view to the right.
    void TurnAboutWorldY(float angle);

    // Re-orthonormalises the axes and rebuilds the view; moves and turns show only after it.
    void RebuildView();

    XMVECTOR mPosition;
    XMVECTOR mRight;
    XMVECTOR mUp;
    XMVECTOR mForward;
    XMMATRIX mView;
    XMMATRIX mProjection;
};
