// Colours (r, g, b, a) in [0, 1]: comparisons, adjustments, and conversions between RGB and
// the HSL, HSV, YUV (BT.601, BT.709 and BT.2020), CIE XYZ and sRGB forms. Alpha passes through.
#pragma once

#include "xm_detail.h"
#include "xm_constants.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector3.h"
#include "xm_vector4.h"

#include <cmath>

namespace DirectX {

// Comparisons hand all four components, alpha included, to the XMVector4 tests, while the
// adjustments and colour space conversions work on r, g and b and carry the source alpha across.
// HSL and HSV share xmkit::Hue on the way in, and the three YUV pairs share ToYUV and FromYUV,
// differing only in the LumaWeights passed. XYZ goes through Transform3, and the routes between
// sRGB and XYZ pass through linear RGB because the matrices apply to linear light. Only the sRGB
// curves clamp their input to [0, 1]. XMColorModulate and XMFresnelTerm treat w like the other
// components.
inline bool XM_CALLCONV XMColorEqual(FXMVECTOR C1, FXMVECTOR C2)
{
    return XMVector4Equal(C1, C2);
}

inline bool XM_CALLCONV XMColorNotEqual(FXMVECTOR C1, FXMVECTOR C2)
{
    return XMVector4NotEqual(C1, C2);
}

// This is an ordering on all components together, so it is not the negation of XMColorLessOrEqual:
// with (1, 0, 0, 0) and (0, 1, 0, 0) both return false.
inline bool XM_CALLCONV XMColorGreater(FXMVECTOR C1, FXMVECTOR C2)
{
    return XMVector4Greater(C1, C2);
}

inline bool XM_CALLCONV XMColorGreaterOrEqual(FXMVECTOR C1, FXMVECTOR C2)
{
    return XMVector4GreaterOrEqual(C1, C2);
}

inline bool XM_CALLCONV XMColorLess(FXMVECTOR C1, FXMVECTOR C2)
{
    return XMVector4Less(C1, C2);
}

inline bool XM_CALLCONV XMColorLessOrEqual(FXMVECTOR C1, FXMVECTOR C2)
{
    return XMVector4LessOrEqual(C1, C2);
}

inline bool XM_CALLCONV XMColorIsNaN(FXMVECTOR C)
{
    return XMVector4IsNaN(C);
}

inline bool XM_CALLCONV XMColorIsInfinite(FXMVECTOR C)
{
    return XMVector4IsInfinite(C);
}

// (1 - r, 1 - g, 1 - b, a).
inline XMVECTOR XM_CALLCONV XMColorNegative(FXMVECTOR C)
{
    // The subtraction also inverts w, so the original alpha has to be written back afterwards.
    return XMVectorSetW(_mm_sub_ps(_mm_set1_ps(1.0f), C), XMVectorGetW(C));
}

// Alpha is multiplied along with the colour: two alphas of 0.5 give 0.25.
inline XMVECTOR XM_CALLCONV XMColorModulate(FXMVECTOR C1, FXMVECTOR C2)
{
    return _mm_mul_ps(C1, C2);
}

// Between the grey of the same luminance (0.2125 r + 0.7154 g + 0.0721 b) at 0 and C at 1.
inline XMVECTOR XM_CALLCONV XMColorAdjustSaturation(FXMVECTOR C, float Saturation)
{
    // The weights add up to 1, so a grey is its own luminance and no Saturation value changes it.
    const XMVECTOR luminance = XMVector3Dot(C, XMVectorSet(0.2125f, 0.7154f, 0.0721f, 0.0f));
    // Pure red at Saturation 0.5 has luminance 0.2125 and becomes (0.60625, 0.10625, 0.10625). A
    // Saturation above 1 extrapolates past C, and nothing clamps the result.
    const XMVECTOR adjusted = _mm_add_ps(luminance, XMVectorScale(_mm_sub_ps(C, luminance), Saturation));
    return XMVectorSetW(adjusted, XMVectorGetW(C));
}

// (C - 0.5) * Contrast + 0.5 for r, g and b.
inline XMVECTOR XM_CALLCONV XMColorAdjustContrast(FXMVECTOR C, float Contrast)
{
    const XMVECTOR half = _mm_set1_ps(0.5f);
    // Mid grey is the fixed point. With Contrast 2, 0.75 becomes 1 and 1 becomes 1.5, which is
    // left unclamped.
    const XMVECTOR adjusted = _mm_add_ps(XMVectorScale(_mm_sub_ps(C, half), Contrast), half);
    return XMVectorSetW(adjusted, XMVectorGetW(C));
}

namespace xmkit {

// Hue in [0, 1) of an RGB colour with the given largest and smallest channel.
inline float Hue(float r, float g, float b, float largest, float delta)
{
    float h;
    // Exact comparison works because largest is a copy of one of the channels. Ties agree
    // whichever branch wins: for yellow, r == g, both formulas give 1 before the division by 6.
    // delta must not be 0, which the callers ensure by returning early for greys.
    if (largest == r)
        h = (g - b) / delta;
    else if (largest == g)
        h = 2.0f + (b - r) / delta;
    else
        h = 4.0f + (r - g) / delta;
    // The branches measure in sixths of a turn. Only the red one can go negative: (1, 0, 0.5)
    // gives -0.5, then -0.0833, and wraps to 0.9167.
    h /= 6.0f;
    return h < 0.0f ? h + 1.0f : h;
}

// One RGB channel of a hue wheel position t (in turns) between p and q.
inline float HueChannel(float p, float q, float t)
{
    // One wrap in each direction is enough, since callers pass h and h plus or minus a third, with
    // h in [0, 1].
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    // Over one turn the channel climbs from p to q in the first sixth, stays at q until one half,
    // falls back to p by two thirds and stays there.
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

// The colour times the 3 x 3 matrix whose columns give each output channel; alpha kept.
inline XMVECTOR Transform3(FXMVECTOR C, FXMVECTOR column0, FXMVECTOR column1, FXMVECTOR column2)
{
    // Each output channel is a three-component dot product, so the w of the columns plays no part.
    return XMVectorSet(XMVectorGetX(XMVector3Dot(C, column0)), XMVectorGetX(XMVector3Dot(C, column1)),
                       XMVectorGetX(XMVector3Dot(C, column2)), XMVectorGetW(C));
}

} // namespace xmkit

// Lightness is the midpoint of the extreme channels, and saturation is their spread relative to
// the largest spread possible at that lightness. (1, 0.5, 0.5) has l = 0.75 and delta = 0.5, so s
// = 0.5 / (2 - 1.5) = 1.
inline XMVECTOR XM_CALLCONV XMColorRGBToHSL(FXMVECTOR rgb)
{
    const float r = XMVectorGetX(rgb), g = XMVectorGetY(rgb), b = XMVectorGetZ(rgb);
    const float largest = XMMax(r, XMMax(g, b));
    const float smallest = XMMin(r, XMMin(g, b));
    const float l = 0.5f * (largest + smallest);
    const float delta = largest - smallest;
    // A grey has no hue, and returning here also keeps delta, a divisor in Hue, away from 0.
    if (delta <= 1.192092896e-7f)
        return XMVectorSet(0.0f, 0.0f, l, XMVectorGetW(rgb));
    const float s = l <= 0.5f ? delta / (largest + smallest) : delta / (2.0f - largest - smallest);
    return XMVectorSet(xmkit::Hue(r, g, b, largest, delta), s, l, XMVectorGetW(rgb));
}

inline XMVECTOR XM_CALLCONV XMColorHSLToRGB(FXMVECTOR hsl)
{
    const float h = XMVectorGetX(hsl), s = XMVectorGetY(hsl), l = XMVectorGetZ(hsl);
    if (s <= 1.192092896e-7f)
        return XMVectorSet(l, l, l, XMVectorGetW(hsl));
    // p and q lie equally far from l, since p + q = 2l. For h = 0, s = 1, l = 0.5 they are 0 and
    // 1, and the three channel lookups give pure red.
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    // Red and blue read the same wheel curve as green, a third of a turn ahead and behind.
    return XMVectorSet(xmkit::HueChannel(p, q, h + 1.0f / 3.0f), xmkit::HueChannel(p, q, h),
                       xmkit::HueChannel(p, q, h - 1.0f / 3.0f), XMVectorGetW(hsl));
}

// Value is the largest channel and saturation is delta / largest: (0.5, 0.25, 0.25) gives h = 0, s
// = 0.5, v = 0.5.
inline XMVECTOR XM_CALLCONV XMColorRGBToHSV(FXMVECTOR rgb)
{
    const float r = XMVectorGetX(rgb), g = XMVectorGetY(rgb), b = XMVectorGetZ(rgb);
    const float largest = XMMax(r, XMMax(g, b));
    const float smallest = XMMin(r, XMMin(g, b));
    const float delta = largest - smallest;
    // For channels that are not negative, passing this test also means largest is above 0, so the
    // division below is defined.
    if (delta <= 1.192092896e-7f)
        return XMVectorSet(0.0f, 0.0f, largest, XMVectorGetW(rgb));
    return XMVectorSet(xmkit::Hue(r, g, b, largest, delta), delta / largest, largest, XMVectorGetW(rgb));
}

inline XMVECTOR XM_CALLCONV XMColorHSVToRGB(FXMVECTOR hsv)
{
    const float h = XMVectorGetX(hsv), s = XMVectorGetY(hsv), v = XMVectorGetZ(hsv);
    // The sector picks which channel is largest and f is the position within it. For h = 0.25 and
    // s = v = 1, h * 6 = 1.5, so sector is 1, f is 0.5, and case 1 returns (0.5, 1, 0).
    const float sector = std::floor(h * 6.0f);
    const float f = h * 6.0f - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    const float a = XMVectorGetW(hsv);
    // The remainder maps h = 1, sector 6 with f = 0, onto the same result as h = 0.
    switch (static_cast<int>(sector) % 6) {
    case 0: return XMVectorSet(v, t, p, a);
    case 1: return XMVectorSet(q, v, p, a);
    case 2: return XMVectorSet(p, v, t, a);
    case 3: return XMVectorSet(p, q, v, a);
    case 4: return XMVectorSet(t, p, v, a);
    default: return XMVectorSet(v, p, q, a);
    }
}

namespace xmkit {

// Luma Y = Wr R + (1 - Wr - Wb) G + Wb B; chroma U = Umax (B - Y) / (1 - Wb) and
// V = Vmax (R - Y) / (1 - Wr): each standard is its four weights.
struct LumaWeights {
    // Green's weight is derived as 1 - red - blue, so the three always add up to 1 and a grey gets
    // zero chroma.
    float red;
    float blue;
    // The largest magnitude of U for channels in [0, 1], reached at pure blue and pure yellow;
    // vMax does the same for V at red and cyan.
    float uMax;
    float vMax;
};

inline XMVECTOR ToYUV(FXMVECTOR rgb, const LumaWeights& w)
{
    const float r = XMVectorGetX(rgb), g = XMVectorGetY(rgb), b = XMVectorGetZ(rgb);
    const float y = w.red * r + (1.0f - w.red - w.blue) * g + w.blue * b;
    // Chroma is signed and centred on 0, with no offset added. Pure blue under kBT601 gives y =
    // 0.114, u = 0.436 and v of about -0.1.
    return XMVectorSet(y, w.uMax * (b - y) / (1.0f - w.blue), w.vMax * (r - y) / (1.0f - w.red), XMVectorGetW(rgb));
}

inline XMVECTOR FromYUV(FXMVECTOR yuv, const LumaWeights& w)
{
    const float y = XMVectorGetX(yuv), u = XMVectorGetY(yuv), v = XMVectorGetZ(yuv);
    // Red and blue come straight from their own chroma; green must come last, as it is what
    // remains of the luma once their shares are removed.
    const float r = y + v * (1.0f - w.red) / w.vMax;
    const float b = y + u * (1.0f - w.blue) / w.uMax;
    const float g = (y - w.red * r - w.blue * b) / (1.0f - w.red - w.blue);
    return XMVectorSet(r, g, b, XMVectorGetW(yuv));
}

inline constexpr LumaWeights kBT601 = {0.299f, 0.114f, 0.436f, 0.615f};
inline constexpr LumaWeights kBT709 = {0.2126f, 0.0722f, 0.436f, 0.615f};
inline constexpr LumaWeights kBT2020 = {0.2627f, 0.0593f, 0.4351f, 0.6150f};

} // namespace xmkit

// ITU-R BT.601.
inline XMVECTOR XM_CALLCONV XMColorRGBToYUV(FXMVECTOR rgb)
{
    return xmkit::ToYUV(rgb, xmkit::kBT601);
}

inline XMVECTOR XM_CALLCONV XMColorYUVToRGB(FXMVECTOR yuv)
{
    return xmkit::FromYUV(yuv, xmkit::kBT601);
}

// ITU-R BT.709.
inline XMVECTOR XM_CALLCONV XMColorRGBToYUV_HD(FXMVECTOR rgb)
{
    return xmkit::ToYUV(rgb, xmkit::kBT709);
}

inline XMVECTOR XM_CALLCONV XMColorYUVToRGB_HD(FXMVECTOR yuv)
{
    return xmkit::FromYUV(yuv, xmkit::kBT709);
}

// ITU-R BT.2020.
inline XMVECTOR XM_CALLCONV XMColorRGBToYUV_UHD(FXMVECTOR rgb)
{
    return xmkit::ToYUV(rgb, xmkit::kBT2020);
}

inline XMVECTOR XM_CALLCONV XMColorYUVToRGB_UHD(FXMVECTOR yuv)
{
    return xmkit::FromYUV(yuv, xmkit::kBT2020);
}

// Linear RGB with the sRGB primaries and D65 white to CIE XYZ, and back.
inline XMVECTOR XM_CALLCONV XMColorRGBToXYZ(FXMVECTOR rgb)
{
    // White (1, 1, 1) maps to about (0.9505, 1, 1.0888), the sums of each set of coefficients.
    return xmkit::Transform3(rgb, XMVectorSet(0.4124564f, 0.3575761f, 0.1804375f, 0.0f),
                             XMVectorSet(0.2126729f, 0.7151522f, 0.0721750f, 0.0f),
                             XMVectorSet(0.0193339f, 0.1191920f, 0.9503041f, 0.0f));
}

// XYZ values outside the RGB gamut produce negative channels or channels above 1, which are
// returned as they are.
inline XMVECTOR XM_CALLCONV XMColorXYZToRGB(FXMVECTOR xyz)
{
    return xmkit::Transform3(xyz, XMVectorSet(3.2404542f, -1.5371385f, -0.4985314f, 0.0f),
                             XMVectorSet(-0.9692660f, 1.8760108f, 0.0415560f, 0.0f),
                             XMVectorSet(0.0556434f, -0.2040259f, 1.0572252f, 0.0f));
}

// The sRGB transfer curve: 12.92 c below 0.0031308, else 1.055 c^(1/2.4) - 0.055.
inline XMVECTOR XM_CALLCONV XMColorRGBToSRGB(FXMVECTOR rgb)
{
    // Map also curves w, so the unclamped source alpha is restored below. A channel of 0.5 encodes
    // to about 0.735.
    const XMVECTOR encoded = xmkit::Map(XMVectorSaturate(rgb), [](float c) {
        return c < 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    });
    return XMVectorSetW(encoded, XMVectorGetW(rgb));
}

inline XMVECTOR XM_CALLCONV XMColorSRGBToRGB(FXMVECTOR srgb)
{
    const XMVECTOR decoded = xmkit::Map(XMVectorSaturate(srgb), [](float c) {
        // The threshold is the encoded side of the other curve's limit, 12.92 * 0.0031308, or
        // about 0.04045, so both directions switch at the same point.
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    });
    return XMVectorSetW(decoded, XMVectorGetW(srgb));
}

// Out-of-gamut results of the matrix are clamped by the encoding step, so such colours do not
// survive a round trip.
inline XMVECTOR XM_CALLCONV XMColorXYZToSRGB(FXMVECTOR xyz)
{
    return XMColorRGBToSRGB(XMColorXYZToRGB(xyz));
}

inline XMVECTOR XM_CALLCONV XMColorSRGBToXYZ(FXMVECTOR srgb)
{
    return XMColorRGBToXYZ(XMColorSRGBToRGB(srgb));
}

// The Fresnel reflectance of unpolarised light for each component's cosine of incidence and
// index of refraction; 1 under total internal reflection.
inline XMVECTOR XM_CALLCONV XMFresnelTerm(FXMVECTOR CosIncidentAngle, FXMVECTOR RefractionIndex)
{
    return xmkit::Map(CosIncidentAngle, RefractionIndex, [](float c, float n) {
        const float gSq = n * n + c * c - 1.0f;
        // Total internal reflection needs an index below 1: n = 0.5 and c = 0.5 give -0.5.
        // Returning first keeps a negative number out of the square root.
        if (gSq < 0.0f)
            return 1.0f;
        const float g = std::sqrt(gSq);
        // At normal incidence with n = 1.5, g is 1.5, ratio is 0.2 and spread is 1, so the result
        // is 0.04.
        const float ratio = (g - c) / (g + c);
        const float spread = (c * (g + c) - 1.0f) / (c * (g - c) + 1.0f);
        const float f = 0.5f * ratio * ratio * (1.0f + spread * spread);
        return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    });
}

} // namespace DirectX
