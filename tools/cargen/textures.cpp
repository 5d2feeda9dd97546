#include "textures.h"

#include "glyphs.h"
#include "paint.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr Colour kPearl{0.90f, 0.91f, 0.93f, 1.0f};
constexpr Colour kGraphite{0.15f, 0.16f, 0.18f, 1.0f};
constexpr Colour kCrimson{0.78f, 0.06f, 0.09f, 1.0f};
constexpr Colour kGunmetal{0.33f, 0.35f, 0.38f, 1.0f};
constexpr Colour kCyanGlow{0.35f, 0.95f, 1.0f, 1.0f};

// Hull texture in pixels, and roughly how many world units one unit of u or v spans there.
constexpr float kBodyWidth = 1024.0f;
constexpr float kBodyHeight = 512.0f;
constexpr float kBodyUnitsPerU = 34.0f;
constexpr float kBodyUnitsPerV = 27.0f;

// Markings on a flank, in world units: `along` towards the nose, `down` towards the keel.
// The two flanks mirror each other, so each reads the text the right way round when seen
// from its own side.
struct FlankPoint
{
    float along;
    float down;
};

Colour Roundel(Colour base, FlankPoint p, float glyphX)
{
    float radius = std::sqrt(p.along * p.along + p.down * p.down);
    if (radius > 2.3f)
        return base;
    if (radius > 1.95f)
        return kCrimson;
    if (radius > 1.75f)
        return kPearl;
    constexpr float kGlyphPixel = 0.3f;
    const char* number = "07";
    float x = glyphX / kGlyphPixel + 0.5f * TextWidth(number);
    float y = p.down / kGlyphPixel + 0.5f * kGlyphHeight;
    return TextCovers(number, x, y) ? kPearl : kGraphite;
}

Colour Lettering(Colour base, float glyphX, float down)
{
    constexpr float kGlyphPixel = 0.16f;
    const char* name = "VELMORA";
    float x = glyphX / kGlyphPixel + 0.5f * TextWidth(name);
    float y = down / kGlyphPixel + 0.5f * kGlyphHeight;
    return TextCovers(name, x, y) ? kGraphite : base;
}

} // namespace

Colour PaintBody(float u, float v)
{
    // h is the distance from the roof's centre line, the same on both flanks: 0 on the
    // roof, 0.25 at the widest point, 0.5 on the keel.
    float h = std::abs(v - 0.5f);
    bool leftFlank = v > 0.5f;

    Colour c = kPearl;
    // Twin racing stripes along the roof.
    c = Mix(c, kCrimson, Inside(h, 0.012f, 0.042f));
    // A swept flash along each flank, tapering at both ends.
    float flashCentre = 0.16f + 0.06f * (1.0f - u);
    float flashWidth = 0.016f * SmoothStep(0.12f, 0.3f, u) * (1.0f - SmoothStep(0.78f, 0.9f, u));
    c = Mix(c, kCrimson, Inside(h, flashCentre - flashWidth, flashCentre + flashWidth));
    // Graphite below the waist, with a pinstripe on top.
    c = Mix(c, kCrimson, Inside(h, 0.262f, 0.268f));
    c = Mix(c, kGraphite, Inside(h, 0.272f, 0.5f));

    // Markings on the flanks.
    FlankPoint roundel{(u - 0.42f) * kBodyUnitsPerU, (h - 0.17f) * kBodyUnitsPerV};
    c = Roundel(c, roundel, leftFlank ? -roundel.along : roundel.along);
    FlankPoint name{(u - 0.59f) * kBodyUnitsPerU, (h - 0.226f) * kBodyUnitsPerV};
    c = Lettering(c, leftFlank ? -name.along : name.along, name.down);

    // Cooling vents behind the nose: three slanted slots on each flank.
    for (int slot = 0; slot < 3; ++slot)
    {
        float along = u - 0.75f - 0.022f * static_cast<float>(slot) + 0.3f * (h - 0.2f);
        if (Inside(along, 0.0f, 0.012f) * Inside(h, 0.19f, 0.245f) > 0.0f)
            c = kGraphite;
    }

    // Panel lines: door seams, the roof edge and the bonnet.
    float shade = 1.0f;
    if (h > 0.07f && h < 0.27f)
    {
        shade *= PanelLine(u, 0.18f, kBodyWidth);
        shade *= PanelLine(u, 0.55f, kBodyWidth);
    }
    if (h < 0.27f)
        shade *= PanelLine(u, 0.82f, kBodyWidth);
    if (u > 0.18f && u < 0.82f)
        shade *= PanelLine(h, 0.075f, kBodyHeight);
    shade *= PanelLine(h, 0.27f, kBodyHeight);
    c = Shade(c, shade);

    // Lamps glow: headlights on the front corners, tail lights across the rear.
    float lampSlant = u + 0.35f * (h - 0.2f);
    if (Inside(lampSlant, 0.895f, 0.965f) * Inside(h, 0.15f, 0.235f) > 0.0f)
        c = kGraphite;
    if (Inside(lampSlant, 0.905f, 0.955f) * Inside(h, 0.165f, 0.22f) > 0.0f)
        c = Glowing({0.75f, 0.95f, 1.0f}, 0.9f);
    if (Inside(u, 0.0f, 0.022f) * Inside(h, 0.11f, 0.235f) > 0.0f)
        c = Glowing({1.0f, 0.12f, 0.08f}, 0.7f);
    // The hover emitters: a glowing strip along each flank, under the waist.
    if (Inside(u, 0.22f, 0.78f) * Inside(h, 0.284f, 0.296f) > 0.0f)
        c = Glowing(kCyanGlow, 0.85f);
    return c;
}

Colour PaintTrim(float u, float v)
{
    if (v < 0.5f)
    {
        // Fins and wings: pearl skin with a graphite leading edge, control surfaces at the
        // trailing edge and crimson tips.
        float chord = v * 2.0f; // 0 leading edge, 0.5 trailing edge, 1 back at the leading edge
        float fromLeading = std::min(chord, 1.0f - chord);
        Colour c = kPearl;
        c = Mix(c, kCrimson, Inside(u + 0.3f * fromLeading, 0.84f, 2.0f));
        c = Mix(c, kGraphite, Inside(u + 0.3f * fromLeading, 0.80f, 0.815f));
        c = Mix(c, kGraphite, Inside(fromLeading, 0.0f, 0.05f));
        c = Mix(c, Shade(kPearl, 0.8f), Inside(fromLeading, 0.4f, 0.5f) * Inside(u, 0.15f, 0.75f));
        float shade = PanelLine(fromLeading, 0.4f, 256.0f) * PanelLine(fromLeading, 0.16f, 256.0f);
        return Shade(c, shade);
    }

    // Metal: plates with engraved seams and rivets, and glowing rings near both ends.
    float around = (v - 0.5f) * 2.0f;
    float plate = Fract(u * 8.0f);
    Colour c = Shade(kGunmetal, 0.92f + 0.08f * std::cos(2.0f * std::numbers::pi_v<float> * around * 4.0f));
    c = Mix(c, kCrimson, Inside(u, 0.56f, 0.6f));
    float shade = PanelLine(plate, 0.5f, 64.0f) * PanelLine(Fract(around * 4.0f), 0.5f, 64.0f, 1.2f);
    float rivetAlong = (plate - 0.44f) * 64.0f;
    float rivetAround = (Fract(around * 24.0f) - 0.5f) * 10.7f;
    if (rivetAlong * rivetAlong + rivetAround * rivetAround < 2.2f)
        shade *= 1.25f;
    c = Shade(c, shade);
    if (Inside(u, 0.05f, 0.08f) + Inside(u, 0.9f, 0.92f) > 0.0f)
        c = Glowing(kCyanGlow, 0.8f);
    return c;
}

Colour PaintGlass(float u, float v)
{
    float across = std::abs(v - 0.5f) * 2.0f; // 0 on the spine, 1 at the edges
    Colour tint{0.05f + 0.05f * u, 0.11f + 0.06f * u, 0.2f + 0.08f * u, 1.0f};
    Colour c = Shade(tint, 1.0f - 0.4f * across * across);
    // Painted reflections of the sky: a broad streak and a thin one, partly self-lit so
    // that they read as reflections whatever the light.
    float diagonal = (u - 0.62f) + 0.55f * (v - 0.5f);
    float streak = 1.0f - SmoothStep(0.02f, 0.07f, std::abs(diagonal));
    float thin = 1.0f - SmoothStep(0.004f, 0.012f, std::abs(diagonal + 0.13f));
    float sky = std::max(streak, thin) * (1.0f - SmoothStep(0.6f, 0.95f, across));
    c = Mix(c, Glowing({0.72f, 0.86f, 1.0f}, 0.7f), sky * 0.85f);
    // The frame: a spine and one hoop across.
    float frame = std::max(Inside(across, 0.0f, 0.025f), Inside(u, 0.33f, 0.355f));
    return Mix(c, Shade(kGraphite, 1.3f), frame);
}

Colour PaintGlow(float u, float v)
{
    float dx = (u - 0.5f) * 2.0f;
    float dy = (v - 0.5f) * 2.0f;
    float r = std::sqrt(dx * dx + dy * dy);
    Colour core{1.0f, 1.0f, 1.0f};
    Colour deep{0.05f, 0.25f, 0.95f};
    Colour c = r < 0.5f ? Mix(core, kCyanGlow, SmoothStep(0.1f, 0.5f, r)) : Mix(kCyanGlow, deep, SmoothStep(0.5f, 0.8f, r));
    // Turbine blades between the hub and the rim, curved.
    float angle = std::atan2(dy, dx) / (2.0f * std::numbers::pi_v<float>);
    float blade = Fract(angle * 14.0f + r * 1.2f);
    if (r > 0.22f && r < 0.78f && blade < 0.3f)
        c = Shade(c, 0.55f);
    // The duct walls: brighter towards the lip.
    if (r >= 0.8f)
        c = Mix(deep, Colour{0.15f, 0.55f, 1.0f}, SmoothStep(0.8f, 1.0f, r));
    return Glowing(c, 0.9f);
}
