// Arrays of vectors transformed in one call, each element found by its byte stride, and the
// projection of points to a viewport and back.
#pragma once

#include "xm_load_store.h"
#include "xm_matrix.h"
#include "xm_plane.h"
#include "xm_storage.h"
#include "xm_types.h"
#include "xm_vector2.h"
#include "xm_vector3.h"
#include "xm_vector4.h"

#include <cstring>

namespace DirectX {

namespace xmkit {

// Runs a single-vector function over an array: the loop copies one element in, passes it to a
// callable and copies the result out, with both positions found by byte stride. The public stream
// functions supply lambdas that load a packed float structure, call the matching vector function
// and store the result through the small conversion helpers. Elements are handled in index order
// and independently. Projection and its inverse are also written here for single points, and their
// stream forms call them for each element.
template <class Output, class Input, class Transform>
inline Output* Stream(Output* pOutputStream, size_t OutputStride, const Input* pInputStream, size_t InputStride,
                      size_t VectorCount, Transform transform)
{
    // Both pointers must be valid even when VectorCount is 0.
    XMASSERT(pOutputStream != nullptr && pInputStream != nullptr);
    // Strides count bytes, so the arithmetic is done on byte pointers: with a stride of 32,
    // element 3 starts at byte 96. This lets positions be read from inside larger vertex records.
    auto* output = reinterpret_cast<unsigned char*>(pOutputStream);
    const auto* input = reinterpret_cast<const unsigned char*>(pInputStream);
    for (size_t i = 0; i < VectorCount; ++i) {
        Input in;
        // Copying bytes places no alignment demand on the stream, so odd strides and packed
        // records work.
        std::memcpy(&in, input + i * InputStride, sizeof(in));
        // The input is fully copied before anything is written, so a stream can be transformed in
        // place with equal strides. The stride must then hold a whole Output: writing 16-byte
        // results at a stride of 12 would overwrite the start of the next input.
        const Output out = transform(in);
        // Writes just sizeof(out) bytes, so other fields between the elements keep their values.
        std::memcpy(output + i * OutputStride, &out, sizeof(out));
    }
    // Returns the start of the output, not the position after the last element.
    return pOutputStream;
}

// Keeps x and y and drops the rest. Returning by value lets the lambdas pass a result straight
// back to Stream.
inline XMFLOAT2 ToFloat2(FXMVECTOR v)
{
    XMFLOAT2 result;
    XMStoreFloat2(&result, v);
    return result;
}

inline XMFLOAT3 ToFloat3(FXMVECTOR v)
{
    XMFLOAT3 result;
    XMStoreFloat3(&result, v);
    return result;
}

inline XMFLOAT4 ToFloat4(FXMVECTOR v)
{
    XMFLOAT4 result;
    XMStoreFloat4(&result, v);
    return result;
}

} // namespace xmkit

// The output is four components wide because the result is homogeneous: w is kept, and no divide
// is made.
inline XMFLOAT4* XM_CALLCONV XMVector2TransformStream(XMFLOAT4* pOutputStream, size_t OutputStride,
                                                      const XMFLOAT2* pInputStream, size_t InputStride,
                                                      size_t VectorCount, FXMMATRIX M)
{
    // Capturing M by reference avoids copying the matrix and holds good because Stream finishes
    // with the lambda before returning.
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount,
                         [&M](const XMFLOAT2& v) { return xmkit::ToFloat4(XMVector2Transform(XMLoadFloat2(&v), M)); });
}

// Divides by the transformed w, so two components are enough for the output. Use it for points,
// including those under a perspective matrix.
inline XMFLOAT2* XM_CALLCONV XMVector2TransformCoordStream(XMFLOAT2* pOutputStream, size_t OutputStride,
                                                           const XMFLOAT2* pInputStream, size_t InputStride,
                                                           size_t VectorCount, FXMMATRIX M)
{
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount, [&M](const XMFLOAT2& v) {
        return xmkit::ToFloat2(XMVector2TransformCoord(XMLoadFloat2(&v), M));
    });
}

// For directions: the translation row of M has no effect, and no divide by w takes place.
inline XMFLOAT2* XM_CALLCONV XMVector2TransformNormalStream(XMFLOAT2* pOutputStream, size_t OutputStride,
                                                            const XMFLOAT2* pInputStream, size_t InputStride,
                                                            size_t VectorCount, FXMMATRIX M)
{
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount, [&M](const XMFLOAT2& v) {
        return xmkit::ToFloat2(XMVector2TransformNormal(XMLoadFloat2(&v), M));
    });
}

// Takes the input as a point with w = 1 and keeps the resulting w, for callers that clip or divide
// later.
inline XMFLOAT4* XM_CALLCONV XMVector3TransformStream(XMFLOAT4* pOutputStream, size_t OutputStride,
                                                      const XMFLOAT3* pInputStream, size_t InputStride,
                                                      size_t VectorCount, FXMMATRIX M)
{
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount,
                         [&M](const XMFLOAT3& v) { return xmkit::ToFloat4(XMVector3Transform(XMLoadFloat3(&v), M)); });
}

// The point form with the divide by w, which leaves three components to store.
inline XMFLOAT3* XM_CALLCONV XMVector3TransformCoordStream(XMFLOAT3* pOutputStream, size_t OutputStride,
                                                           const XMFLOAT3* pInputStream, size_t InputStride,
                                                           size_t VectorCount, FXMMATRIX M)
{
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount, [&M](const XMFLOAT3& v) {
        return xmkit::ToFloat3(XMVector3TransformCoord(XMLoadFloat3(&v), M));
    });
}

// Uses the upper 3 x 3 part of M as it stands. Surface normals under non-uniform scaling need the
// inverse transpose passed as M, and the results are not brought back to unit length.
inline XMFLOAT3* XM_CALLCONV XMVector3TransformNormalStream(XMFLOAT3* pOutputStream, size_t OutputStride,
                                                            const XMFLOAT3* pInputStream, size_t InputStride,
                                                            size_t VectorCount, FXMMATRIX M)
{
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount, [&M](const XMFLOAT3& v) {
        return xmkit::ToFloat3(XMVector3TransformNormal(XMLoadFloat3(&v), M));
    });
}

// The input supplies its own w, so one stream can mix points (w = 1) and directions (w = 0).
inline XMFLOAT4* XM_CALLCONV XMVector4TransformStream(XMFLOAT4* pOutputStream, size_t OutputStride,
                                                      const XMFLOAT4* pInputStream, size_t InputStride,
                                                      size_t VectorCount, FXMMATRIX M)
{
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount,
                         [&M](const XMFLOAT4& v) { return xmkit::ToFloat4(XMVector4Transform(XMLoadFloat4(&v), M)); });
}

// A plane's coefficients are transformed as a plain 4-vector by M as given. To move planes along
// with points transformed by some matrix, pass the inverse transpose of that matrix.
inline XMFLOAT4* XM_CALLCONV XMPlaneTransformStream(XMFLOAT4* pOutputStream, size_t OutputStride,
                                                    const XMFLOAT4* pInputStream, size_t InputStride, size_t PlaneCount,
                                                    FXMMATRIX M)
{
    return XMVector4TransformStream(pOutputStream, OutputStride, pInputStream, InputStride, PlaneCount, M);
}

// A point in object space to the viewport: through World * View * Projection and the divide
// by w, then x and y to pixels (y downwards) and z into [ViewportMinZ, ViewportMaxZ].
inline XMVECTOR XM_CALLCONV XMVector3Project(FXMVECTOR V, float ViewportX, float ViewportY, float ViewportWidth,
                                             float ViewportHeight, float ViewportMinZ, float ViewportMaxZ,
                                             FXMMATRIX Projection, CXMMATRIX View, CXMMATRIX World)
{
    const float halfWidth = ViewportWidth * 0.5f;
    const float halfHeight = ViewportHeight * 0.5f;
    // Vectors are rows on the left, so the product reads in the order of application: World first,
    // Projection last.
    const XMMATRIX transform = XMMatrixMultiply(XMMatrixMultiply(World, View), Projection);
    // After the divide, visible points have x and y in [-1, 1] and z in [0, 1], the ranges that
    // the scale and offset below expect.
    const XMVECTOR clip = XMVector3TransformCoord(V, transform);
    // The negative y scale turns upward clip space into downward pixels.
    const XMVECTOR scale = XMVectorSet(halfWidth, -halfHeight, ViewportMaxZ - ViewportMinZ, 0.0f);
    // The offset is the viewport centre. For an 800 x 600 viewport at (0, 0), clip (0, 0) lands on
    // (400, 300) and clip (1, 1) on (800, 0), the top right corner. The w entries are 0, so the
    // result carries no useful w.
    const XMVECTOR offset = XMVectorSet(ViewportX + halfWidth, ViewportY + halfHeight, ViewportMinZ, 0.0f);
    return _mm_add_ps(_mm_mul_ps(clip, scale), offset);
}

// The inverse of XMVector3Project: a viewport point back to object space.
inline XMVECTOR XM_CALLCONV XMVector3Unproject(FXMVECTOR V, float ViewportX, float ViewportY, float ViewportWidth,
                                               float ViewportHeight, float ViewportMinZ, float ViewportMaxZ,
                                               FXMMATRIX Projection, CXMMATRIX View, CXMMATRIX World)
{
    // The reciprocals of the scale in XMVector3Project. Width and height must not be 0, and
    // ViewportMinZ and ViewportMaxZ must differ, or these divisions give infinities.
    const XMVECTOR scale = XMVectorSet(2.0f / ViewportWidth, -2.0f / ViewportHeight,
                                       1.0f / (ViewportMaxZ - ViewportMinZ), 0.0f);
    // Moves the viewport origin out and recentres. For 800 x 600 at (0, 0), pixel (600, 150)
    // becomes 1.5 - 1 = 0.5 in x and -0.5 + 1 = 0.5 in y.
    const XMVECTOR offset = XMVectorSet(-1.0f - ViewportX * 2.0f / ViewportWidth,
                                        1.0f + ViewportY * 2.0f / ViewportHeight,
                                        -ViewportMinZ / (ViewportMaxZ - ViewportMinZ), 0.0f);
    const XMVECTOR clip = _mm_add_ps(_mm_mul_ps(V, scale), offset);
    // The matrices are multiplied in the same order as when projecting, so that one inverse undoes
    // all three. The null argument means that the determinant is not asked for, so a singular
    // product is not reported here.
    const XMMATRIX transform = XMMatrixInverse(nullptr, XMMatrixMultiply(XMMatrixMultiply(World, View), Projection));
    // The inverse yields a homogeneous point, and the divide by its w recovers the position that
    // the perspective divide had scaled.
    return XMVector3TransformCoord(clip, transform);
}

inline XMFLOAT3* XM_CALLCONV XMVector3ProjectStream(XMFLOAT3* pOutputStream, size_t OutputStride,
                                                    const XMFLOAT3* pInputStream, size_t InputStride,
                                                    size_t VectorCount, float ViewportX, float ViewportY,
                                                    float ViewportWidth, float ViewportHeight, float ViewportMinZ,
                                                    float ViewportMaxZ, FXMMATRIX Projection, CXMMATRIX View,
                                                    CXMMATRIX World)
{
    // The lambda captures by reference the viewport values and matrices, which outlive the call to
    // Stream.
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount, [&](const XMFLOAT3& v) {
        // Calls the single-point function for each element, so both give the same results; the
        // combined matrix is built again for each point.
        return xmkit::ToFloat3(XMVector3Project(XMLoadFloat3(&v), ViewportX, ViewportY, ViewportWidth, ViewportHeight,
                                                ViewportMinZ, ViewportMaxZ, Projection, View, World));
    });
}

// Viewport and matrices must be those used for projecting, or the points do not return to their
// object-space positions.
inline XMFLOAT3* XM_CALLCONV XMVector3UnprojectStream(XMFLOAT3* pOutputStream, size_t OutputStride,
                                                      const XMFLOAT3* pInputStream, size_t InputStride,
                                                      size_t VectorCount, float ViewportX, float ViewportY,
                                                      float ViewportWidth, float ViewportHeight, float ViewportMinZ,
                                                      float ViewportMaxZ, FXMMATRIX Projection, CXMMATRIX View,
                                                      CXMMATRIX World)
{
    return xmkit::Stream(pOutputStream, OutputStride, pInputStream, InputStride, VectorCount, [&](const XMFLOAT3& v) {
        // Each point repeats the matrix products and the inversion inside XMVector3Unproject, so
        // the cost per point is well above that of a plain transform.
        return xmkit::ToFloat3(XMVector3Unproject(XMLoadFloat3(&v), ViewportX, ViewportY, ViewportWidth, ViewportHeight,
                                                  ViewportMinZ, ViewportMaxZ, Projection, View, World));
    });
}

} // namespace DirectX
