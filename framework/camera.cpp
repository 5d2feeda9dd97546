/*
 * Moves and turns a position and three axes directly, and derives the view matrix from them on
 * demand. RebuildView makes the axes perpendicular and of unit length and writes the matrix
 * GetView returns, so it belongs after the last change and before GetView. The projection is
 * separate and changes at once.
 */
#include "camera.h"

Camera::Camera()
    : mPosition(XMVectorSet(0.0f, 0.0f, 0.0f, 1.0f)), mRight(XMVectorSet(1.0f, 0.0f, 0.0f, 1.0f)),
      mUp(XMVectorSet(0.0f, 1.0f, 0.0f, 1.0f)), mForward(XMVectorSet(0.0f, 0.0f, 1.0f, 1.0f)),
      mView(XMMatrixIdentity()), mProjection(XMMatrixIdentity())
{
}

Camera::~Camera()
{
}

Camera* Camera::GetInstance()
{
    // Constructed on the first call behind the compiler's first-use flag; its destruction is
    // registered for program exit.
    static Camera instance;
    return &instance;
}

XMVECTOR& Camera::GetPosition()
{
    return mPosition;
}

XMMATRIX Camera::GetView() const
{
    return mView;
}

XMMATRIX Camera::GetProjection() const
{
    return mProjection;
}

void Camera::SetProjection(float fovY, float aspectRatio, float nearZ, float farZ)
{
    mProjection = XMMatrixPerspectiveFovLH(fovY, aspectRatio, nearZ, farZ);
}

void Camera::SetPosition(const XMVECTOR& position)
{
    mPosition = position;
}

void Camera::SetUpVector(const XMVECTOR& up)
{
    mUp = up;
}

// Needs the position set first: a later SetPosition keeps this direction, not the target.
void Camera::SetTarget(const XMVECTOR& target)
{
    mForward = XMVectorSubtract(target, mPosition);
}

void Camera::MoveRight(float distance)
{
    mPosition = XMVectorAdd(mPosition, XMVectorScale(mRight, distance));
}

// Forward's length scales the step: aimed at a point 10 units away and not yet rebuilt, a distance
// of 2 moves 20.
void Camera::MoveForward(float distance)
{
    mPosition = XMVectorAdd(mPosition, XMVectorScale(mForward, distance));
}

void Camera::TurnAboutRight(float angle)
{
    const XMMATRIX rotation = XMMatrixRotationAxis(mRight, angle);
    mUp = XMVector3TransformNormal(mUp, rotation);
    mForward = XMVector3TransformNormal(mForward, rotation);
}

// Rotation about the world's Y axis keeps a level right axis level, however far the view is
// tilted.
void Camera::TurnAboutWorldY(float angle)
{
    const XMMATRIX rotation = XMMatrixRotationY(angle);
    mRight = XMVector3TransformNormal(mRight, rotation);
    mUp = XMVector3TransformNormal(mUp, rotation);
    mForward = XMVector3TransformNormal(mForward, rotation);
}

void Camera::RebuildView()
{
    // Right and up are rebuilt from forward, so drift from many turns never accumulates.
    mForward = XMVector3Normalize(mForward);
    // Up must not be parallel to forward, or this product is zero and gives no right axis.
    mRight = XMVector3Normalize(XMVector3Cross(mUp, mForward));
    mUp = XMVector3Normalize(XMVector3Cross(mForward, mRight));

    // With the starting axes and position (0, 0, -5), pz is 5: the world origin lies 5 units
    // ahead.
    const float px = -XMVectorGetX(XMVector3Dot(mPosition, mRight));
    const float py = -XMVectorGetX(XMVector3Dot(mPosition, mUp));
    const float pz = -XMVectorGetX(XMVector3Dot(mPosition, mForward));

    mView = XMMATRIX(XMVectorGetX(mRight), XMVectorGetX(mUp), XMVectorGetX(mForward), 0.0f, XMVectorGetY(mRight),
                     XMVectorGetY(mUp), XMVectorGetY(mForward), 0.0f, XMVectorGetZ(mRight), XMVectorGetZ(mUp),
                     XMVectorGetZ(mForward), 0.0f, px, py, pz, 1.0f);
}
