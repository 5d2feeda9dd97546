#include "textures.h"

#include "glyphs.h"
#include "paint.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr Colour kPearl {0.90, 0.91, 0.93, 1.0};
constexpr Colour kGraphite {0.15, 0.16, 0.18, 1.0};
constexpr Colour kCrimson {0.78, 0.06, 0.09, 1.0};
constexpr Colour kGunmetal {0.33, 0.35, 0.38, 1.0};
constexpr Colour kCyanGlow {0.35, 0.95, 1.0, 1.0};

// Hull texture in pixels, and roughly how many world units one unit of u or v spans there.
constexpr double kBodyWidth = 1024.0;
constexpr double kBodyHeight = 512.0;
constexpr double kBodyUnitsPerU = 34.0;
constexpr double kBodyUnitsPerV = 27.0;

// Markings on a flank, in world units: `along` towards the nose, `down` towards the keel.
// The two flanks mirror each other, so each reads the text the right way round when seen
// from its own side.
struct FlankPoint
{
    double along;
    double down;
};

Colour Roundel(Colour base, FlankPoint p, double glyphX)
{
    double radius = std::sqrt(p.along * p.along + p.down * p.down);
    if (radius > 1.9)
        return base;
    if (radius > 1.6)
        return kCrimson;
    if (radius > 1.45)
        return kPearl;
    constexpr double kGlyphPixel = 0.25;
    const char* number = "07";
    double x = glyphX / kGlyphPixel + 0.5 * TextWidth(number);
    double y = p.down / kGlyphPixel + 0.5 * kGlyphHeight;
    return TextCovers(number, x, y) ? kPearl : kGraphite;
}

Colour Lettering(Colour base, double glyphX, double down)
{
    constexpr double kGlyphPixel = 0.14;
    const char* name = "VELMORA";
    double x = glyphX / kGlyphPixel + 0.5 * TextWidth(name);
    double y = down / kGlyphPixel + 0.5 * kGlyphHeight;
    return TextCovers(name, x, y) ? kGraphite : base;
}

} // namespace

Colour PaintBody(double u, double v)
{
    // h is the distance from the roof's centre line, the same on both flanks: 0 on the
    // roof, 0.25 at the widest point, 0.5 on the keel.
    double h = std::abs(v - 0.5);
    bool leftFlank = v > 0.5;

    Colour c = kPearl;
    // Twin racing stripes along the roof.
    c = Mix(c, kCrimson, Inside(h, 0.012, 0.042));
    // A swept flash along each flank, tapering at both ends.
    double flashCentre = 0.16 + 0.06 * (1.0 - u);
    double flashWidth = 0.016 * SmoothStep(0.12, 0.3, u) * (1.0 - SmoothStep(0.78, 0.9, u));
    c = Mix(c, kCrimson, Inside(h, flashCentre - flashWidth, flashCentre + flashWidth));
    // Graphite below the waist, with a pinstripe on top.
    c = Mix(c, kCrimson, Inside(h, 0.262, 0.268));
    c = Mix(c, kGraphite, Inside(h, 0.272, 0.5));

    // Markings on the flanks.
    FlankPoint roundel {(u - 0.5) * kBodyUnitsPerU, (h - 0.196) * kBodyUnitsPerV};
    c = Roundel(c, roundel, leftFlank ? -roundel.along : roundel.along);
    FlankPoint name {(u - 0.66) * kBodyUnitsPerU, (h - 0.226) * kBodyUnitsPerV};
    c = Lettering(c, leftFlank ? -name.along : name.along, name.down);

    // Cooling vents behind the nose: three slanted slots on each flank.
    for (int slot = 0; slot < 3; ++slot)
    {
        double along = u - 0.77 - 0.022 * static_cast<double>(slot) + 0.3 * (h - 0.2);
        if (Inside(along, 0.0, 0.012) * Inside(h, 0.19, 0.245) > 0.0)
            c = kGraphite;
    }

    // Panel lines: door seams, the roof edge and the bonnet.
    double shade = 1.0;
    if (h > 0.07 && h < 0.27)
    {
        shade *= PanelLine(u, 0.18, kBodyWidth);
        shade *= PanelLine(u, 0.57, kBodyWidth);
    }
    if (h < 0.27)
        shade *= PanelLine(u, 0.86, kBodyWidth);
    if (u > 0.18 && u < 0.86)
        shade *= PanelLine(h, 0.075, kBodyHeight);
    shade *= PanelLine(h, 0.27, kBodyHeight);
    c = Shade(c, shade);

    // Lamps glow: headlights on the front corners, tail lights across the rear.
    double lampSlant = u + 0.35 * (h - 0.2);
    if (Inside(lampSlant, 0.895, 0.965) * Inside(h, 0.15, 0.235) > 0.0)
        c = kGraphite;
    if (Inside(lampSlant, 0.905, 0.955) * Inside(h, 0.165, 0.22) > 0.0)
        c = Glowing({0.75, 0.95, 1.0}, 0.9);
    if (Inside(u, 0.0, 0.022) * Inside(h, 0.11, 0.235) > 0.0)
        c = Glowing({1.0, 0.12, 0.08}, 0.7);
    // The hover emitters: a glowing strip along each flank, under the waist.
    if (Inside(u, 0.22, 0.78) * Inside(h, 0.284, 0.296) > 0.0)
        c = Glowing(kCyanGlow, 0.85);
    return c;
}

Colour PaintTrim(double u, double v)
{
    if (v < 0.5)
    {
        // Fins and wings: pearl skin with a graphite leading edge, control surfaces at the
        // trailing edge and crimson tips.
        double chord = v * 2.0; // 0 leading edge, 0.5 trailing edge, 1 back at the leading edge
        double fromLeading = std::min(chord, 1.0 - chord);
        Colour c = kPearl;
        c = Mix(c, kCrimson, Inside(u + 0.3 * fromLeading, 0.84, 2.0));
        c = Mix(c, kGraphite, Inside(u + 0.3 * fromLeading, 0.80, 0.815));
        c = Mix(c, kGraphite, Inside(fromLeading, 0.0, 0.05));
        c = Mix(c, Shade(kPearl, 0.8), Inside(fromLeading, 0.4, 0.5) * Inside(u, 0.15, 0.75));
        double shade = PanelLine(fromLeading, 0.4, 256.0) * PanelLine(fromLeading, 0.16, 256.0);
        return Shade(c, shade);
    }

    // Metal: plates with engraved seams and rivets, and glowing rings near both ends.
    double around = (v - 0.5) * 2.0;
    double plate = Fract(u * 8.0);
    Colour c = Shade(kGunmetal, 0.92 + 0.08 * std::cos(2.0 * std::numbers::pi * around * 4.0));
    c = Mix(c, kCrimson, Inside(u, 0.56, 0.6));
    double shade = PanelLine(plate, 0.5, 64.0) * PanelLine(Fract(around * 4.0), 0.5, 64.0, 1.2);
    double rivetAlong = (plate - 0.44) * 64.0;
    double rivetAround = (Fract(around * 24.0) - 0.5) * 10.7;
    if (rivetAlong * rivetAlong + rivetAround * rivetAround < 2.2)
        shade *= 1.25;
    c = Shade(c, shade);
    if (Inside(u, 0.05, 0.08) + Inside(u, 0.9, 0.92) > 0.0)
        c = Glowing(kCyanGlow, 0.8);
    return c;
}

Colour PaintGlass(double u, double v)
{
    double across = std::abs(v - 0.5) * 2.0; // 0 on the spine, 1 at the edges
    Colour tint {0.05 + 0.05 * u, 0.11 + 0.06 * u, 0.2 + 0.08 * u, 1.0};
    Colour c = Shade(tint, 1.0 - 0.4 * across * across);
    // Painted reflections of the sky: a broad streak and a thin one, partly self-lit so
    // that they read as reflections whatever the light.
    double diagonal = (u - 0.62) + 0.55 * (v - 0.5);
    double streak = 1.0 - SmoothStep(0.02, 0.07, std::abs(diagonal));
    double thin = 1.0 - SmoothStep(0.004, 0.012, std::abs(diagonal + 0.13));
    double sky = std::max(streak, thin) * (1.0 - SmoothStep(0.6, 0.95, across));
    c = Mix(c, Glowing({0.72, 0.86, 1.0}, 0.7), sky * 0.85);
    // The frame: a spine and one hoop across.
    double frame = std::max(Inside(across, 0.0, 0.025), Inside(u, 0.33, 0.355));
    return Mix(c, Shade(kGraphite, 1.3), frame);
}

Colour PaintGlow(double u, double v)
{
    double dx = (u - 0.5) * 2.0;
    double dy = (v - 0.5) * 2.0;
    double r = std::sqrt(dx * dx + dy * dy);
    Colour core {1.0, 1.0, 1.0};
    Colour deep {0.05, 0.25, 0.95};
    Colour c = r < 0.5 ? Mix(core, kCyanGlow, SmoothStep(0.1, 0.5, r)) : Mix(kCyanGlow, deep, SmoothStep(0.5, 0.8, r));
    // Turbine blades between the hub and the rim, curved.
    double angle = std::atan2(dy, dx) / (2.0 * std::numbers::pi);
    double blade = Fract(angle * 14.0 + r * 1.2);
    if (r > 0.22 && r < 0.78 && blade < 0.3)
        c = Shade(c, 0.55);
    // The duct walls: brighter towards the lip.
    if (r >= 0.8)
        c = Mix(deep, Colour {0.15, 0.55, 1.0}, SmoothStep(0.8, 1.0, r));
    return Glowing(c, 0.9);
}
