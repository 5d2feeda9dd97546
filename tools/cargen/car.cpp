#include "car.h"

#include "surfaces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Parts are built in the car's own frame: +x towards the nose, +y up, +z to the car's left.
constexpr float kHullLength = 34.0f;
constexpr float kHullTail = -17.0f;

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float SmoothStep(float edge0, float edge1, float x)
{
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}
// Sign-preserving power, for superellipse sections.
float SignedPow(float x, float p) { return std::copysign(std::pow(std::abs(x), p), x); }

struct HullSection
{
    float x;
    float halfWidth;
    float top;     // height of the roof above centreY
    float bottom;  // depth of the keel below centreY
    float centreY;
    float squareness; // superellipse exponent: 2 is an ellipse, larger is boxier
};

// s runs from 0 at the tail to 1 at the nose. The hull keeps its width over the rear half
// and sweeps down into a low, rounded nose.
HullSection HullAt(float s)
{
    float nose = Clamp01((s - 0.42f) / 0.58f);
    float tail = 0.86f + 0.14f * SmoothStep(0.0f, 0.25f, s);
    HullSection section;
    section.x = kHullTail + kHullLength * s;
    section.halfWidth = 6.0f * std::pow(1.0f - std::pow(nose, 2.2f), 0.55f) * tail + 0.05f;
    section.top = 2.6f * std::pow(1.0f - std::pow(nose, 1.6f), 0.8f) * (0.9f + 0.1f * SmoothStep(0.0f, 0.3f, s)) + 0.1f;
    section.bottom = 1.7f * std::pow(1.0f - std::pow(nose, 2.5f), 0.5f) + 0.1f;
    section.centreY = 0.3f - 0.8f * nose * nose;
    section.squareness = Lerp(2.9f, 2.2f, nose);
    return section;
}

float RoofAt(float x)
{
    HullSection section = HullAt(Clamp01((x - kHullTail) / kHullLength));
    return section.centreY + section.top;
}

// Point j of n around a hull section: j = 0 on the keel, n/4 on the right, n/2 on the roof,
// 3n/4 on the left, matching the rows of the body texture.
Vec3 HullPoint(const HullSection& section, int j, int n)
{
    float angle = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(n);
    float exponent = 2.0f / section.squareness;
    float up = SignedPow(-std::cos(angle), exponent);
    float side = SignedPow(-std::sin(angle), exponent);
    float y = section.centreY + (up >= 0.0f ? section.top : section.bottom) * up;
    return {section.x, y, section.halfWidth * side};
}

void AddHull(Model& model)
{
    constexpr int kRings = 81;
    constexpr int kPoints = 64;
    constexpr float kNoseEnd = 0.996f;
    std::vector<Ring> rings;
    std::vector<float> stations;
    for (int i = 0; i < kRings; ++i)
    {
        // Denser towards both ends, where the hull curves most.
        float s = kNoseEnd * (0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / (kRings - 1)));
        HullSection section = HullAt(s);
        Ring ring{{section.x, section.centreY, 0.0f}, {}};
        for (int j = 0; j < kPoints; ++j)
            ring.points.push_back(HullPoint(section, j, kPoints));
        rings.push_back(ring);
        stations.push_back(s);
    }
    AddTube(model, CarMaterial::Body, rings, Facing::Outward, [&](int ring, int point) {
        return Vec2{stations[ring], static_cast<float>(point) / kPoints};
    });
    // The nose tip is too small to see; the tail plate is trim metal around the exhaust.
    AddCap(model, CarMaterial::Body, rings.back(), {1.0f, 0.0f, 0.0f}, {0.999f, 0.5f}, 0.0f);
    AddCap(model, CarMaterial::Trim, rings.front(), {-1.0f, 0.0f, 0.0f}, {0.5f, 0.75f}, 0.24f);
}

// A teardrop bubble sitting on the roof; its flat underside stays inside the hull.
void AddCanopy(Model& model)
{
    constexpr int kRings = 40;
    constexpr int kArcPoints = 32;
    constexpr int kFloorPoints = 6;
    constexpr float kBack = -5.0f;
    constexpr float kFront = 9.5f;
    constexpr float kSink = 0.7f;
    constexpr float kHalfWidth = 3.1f;

    std::vector<Ring> rings;
    for (int i = 0; i < kRings; ++i)
    {
        float q = 0.985f * (2.0f * static_cast<float>(i) / (kRings - 1) - 1.0f);
        float x = Lerp(kBack, kFront, 0.5f + 0.5f * q);
        float halfWidth = kHalfWidth * std::pow(1.0f - q * q, 0.45f);
        float height = kSink + 2.0f * std::pow(1.0f - q * q, 0.6f) * (1.0f - 0.35f * std::max(q, 0.0f));
        float floor = RoofAt(x) - kSink;
        Ring ring{{x, floor + 0.3f * height, 0.0f}, {}};
        for (int j = 0; j <= kArcPoints; ++j)
        {
            float angle = kPi * static_cast<float>(j) / kArcPoints; // right side, over the top, left
            ring.points.push_back({x, floor + height * std::sin(angle), -halfWidth * std::cos(angle)});
        }
        for (int j = 1; j < kFloorPoints; ++j)
        {
            float t = static_cast<float>(j) / kFloorPoints;
            ring.points.push_back({x, floor, Lerp(halfWidth, -halfWidth, t)});
        }
        rings.push_back(ring);
    }
    // Seen from above: the glass texture spans the canopy's length and width.
    AddTube(model, CarMaterial::Glass, rings, Facing::Outward, [&](int ring, int point) {
        const Vec3& p = rings[ring].points[point % rings[ring].points.size()];
        return Vec2{(p.x - kBack) / (kFront - kBack), 0.5f + 0.5f * p.z / kHalfWidth};
    });
    AddCap(model, CarMaterial::Glass, rings.front(), {-1.0f, 0.0f, 0.0f}, {0.02f, 0.5f}, 0.01f);
    AddCap(model, CarMaterial::Glass, rings.back(), {1.0f, 0.0f, 0.0f}, {0.98f, 0.5f}, 0.01f);
}

struct Airfoil
{
    Vec3 root;          // leading edge at the root
    Vec3 span;          // from root leading edge to tip leading edge
    float rootChord;
    float tipChord;
    float rootThickness;
    float tipThickness;
    Vec3 thicknessAxis; // unit, across the airfoil
};

// A tapered, swept blade with a rounded leading edge and a thin trailing edge, mapped onto
// the upper half of the trim texture (span across, chord around).
void AddAirfoil(Model& model, const Airfoil& foil)
{
    constexpr int kRings = 8;
    constexpr int kPoints = 24;
    std::vector<Ring> rings;
    for (int i = 0; i < kRings; ++i)
    {
        float t = static_cast<float>(i) / (kRings - 1);
        Vec3 leading = foil.root + foil.span * t;
        float chord = Lerp(foil.rootChord, foil.tipChord, t);
        float thickness = Lerp(foil.rootThickness, foil.tipThickness, t);
        Vec3 middle = leading - Vec3{chord * 0.5f, 0.0f, 0.0f};
        Ring ring{middle, {}};
        for (int j = 0; j < kPoints; ++j)
        {
            float angle = 2.0f * kPi * static_cast<float>(j) / kPoints; // 0 at the leading edge
            float alongChord = 0.5f * chord * std::cos(angle);
            float across = 0.5f * thickness * std::sin(angle) * (0.55f + 0.45f * std::cos(angle));
            ring.points.push_back(middle + Vec3{alongChord, 0.0f, 0.0f} + foil.thicknessAxis * across);
        }
        rings.push_back(ring);
    }
    AddTube(model, CarMaterial::Trim, rings, Facing::Outward, UvRectangle(kRings, kPoints, 0.0f, 0.0f, 1.0f, 0.5f));
    // The rings lie in the plane of the chord and the thickness axis; the caps do too.
    Vec3 spanDirection = Normalize(Cross({1.0f, 0.0f, 0.0f}, foil.thicknessAxis), {0.0f, 1.0f, 0.0f});
    if (Dot(spanDirection, foil.span) < 0.0f)
        spanDirection = -spanDirection;
    AddCap(model, CarMaterial::Trim, rings.back(), spanDirection, {0.98f, 0.25f}, 0.01f);
    AddCap(model, CarMaterial::Trim, rings.front(), -spanDirection, {0.02f, 0.25f}, 0.01f);
}

void AddFins(Model& model)
{
    constexpr float kCant = 0.35f; // outward lean, radians
    for (float side : {-1.0f, 1.0f})
    {
        Vec3 up{0.0f, std::cos(kCant), side * std::sin(kCant)};
        Vec3 root{-7.5f, RoofAt(-11.0f) - 0.8f, side * 2.4f};
        Airfoil fin{root, up * 5.6f + Vec3{-5.5f, 0.0f, 0.0f}, 7.5f, 3.0f, 0.8f, 0.3f,
                    {0.0f, -side * std::sin(kCant), std::cos(kCant)}};
        AddAirfoil(model, fin);
    }
}

struct NacelleFrame
{
    float y;
    float z;
};

// Revolves a profile of (x, radius) pairs about an axis parallel to x.
std::vector<Ring> Lathe(NacelleFrame axis, const std::vector<Vec2>& profile, int points)
{
    std::vector<Ring> rings;
    for (const Vec2& station : profile)
    {
        Ring ring{{station.u, axis.y, axis.z}, {}};
        for (int j = 0; j < points; ++j)
        {
            float angle = 2.0f * kPi * static_cast<float>(j) / points; // 0 at the bottom
            ring.points.push_back({station.u, axis.y - station.v * std::cos(angle), axis.z - station.v * std::sin(angle)});
        }
        rings.push_back(ring);
    }
    return rings;
}

// A glowing tunnel from the lip inwards, closed by a glowing disc. The wall takes the glow
// texture's outer colours and the disc its centre, so that the two meet without a seam.
void AddGlowingDuct(Model& model, NacelleFrame axis, const std::vector<Vec2>& wall, Vec3 outward, int points)
{
    std::vector<Ring> rings = Lathe(axis, wall, points);
    const int ringCount = static_cast<int>(rings.size());
    AddTube(model, CarMaterial::Thruster, rings, Facing::Inward, [&](int ring, int) {
        float depth = static_cast<float>(ring) / (ringCount - 1);
        return Vec2{0.5f + 0.5f * Lerp(0.98f, 0.8f, depth), 0.5f};
    });
    AddCap(model, CarMaterial::Thruster, rings.back(), outward, {0.5f, 0.5f}, 0.4f);
}

void AddThruster(Model& model, NacelleFrame axis, const std::vector<Vec2>& skin,
                 const std::vector<Vec2>& intake, const std::vector<Vec2>& exhaust)
{
    constexpr int kPoints = 48;
    std::vector<Ring> rings = Lathe(axis, skin, kPoints);
    float rear = skin.front().u;
    float front = skin.back().u;
    const std::vector<Ring>& stations = rings;
    AddTube(model, CarMaterial::Trim, rings, Facing::Outward, [&](int ring, int point) {
        float x = stations[ring].centre.x;
        return Vec2{(x - rear) / (front - rear), 0.5f + 0.5f * static_cast<float>(point) / kPoints};
    });
    if (!intake.empty())
        AddGlowingDuct(model, axis, intake, {1.0f, 0.0f, 0.0f}, kPoints);
    AddGlowingDuct(model, axis, exhaust, {-1.0f, 0.0f, 0.0f}, kPoints);
}

void AddNacelles(Model& model)
{
    const std::vector<Vec2> skin = {{-19.6f, 1.95f}, {-19.2f, 2.08f}, {-18.0f, 2.02f}, {-15.0f, 1.88f},
                                    {-10.0f, 1.82f}, {-7.0f, 1.72f},  {-5.7f, 1.52f},  {-5.2f, 1.36f}};
    const std::vector<Vec2> intake = {{-5.2f, 1.36f}, {-5.5f, 1.16f}, {-6.3f, 1.06f}};
    const std::vector<Vec2> exhaust = {{-19.6f, 1.95f}, {-19.3f, 1.62f}, {-18.4f, 1.46f}};
    for (float side : {-1.0f, 1.0f})
    {
        NacelleFrame axis{0.5f, side * 7.2f};
        AddThruster(model, axis, skin, intake, exhaust);
        // The wing that carries the nacelle, from inside the hull into the nacelle.
        Airfoil wing{{-4.5f, 0.2f, 0.0f}, {-3.0f, 0.3f, side * 7.2f}, 9.5f, 6.5f, 0.8f, 0.55f,
                     {0.0f, 1.0f, 0.0f}};
        AddAirfoil(model, wing);
    }
    // The main exhaust in the middle of the tail plate.
    const std::vector<Vec2> mainSkin = {{-18.1f, 1.35f}, {-17.6f, 1.45f}, {-16.6f, 1.5f}};
    const std::vector<Vec2> mainExhaust = {{-18.1f, 1.35f}, {-17.9f, 1.1f}, {-17.3f, 1.0f}};
    AddThruster(model, {HullAt(0.0f).centreY, 0.0f}, mainSkin, {}, mainExhaust);
}

} // namespace

Model BuildCar()
{
    Model model;
    AddHull(model);
    AddCanopy(model);
    AddFins(model);
    AddNacelles(model);
    // Nose towards the camera's left, so the first frame sees the car's left flank and front.
    model.Place(1.45f, 2.2f, {0.0f, -1.5f, 0.0f});
    return model;
}
