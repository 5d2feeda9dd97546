#include "car.h"

#include "scalar.h"
#include "surfaces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;

// Parts are built in the car's own frame: +x towards the nose, +y up, +z to the car's left.
constexpr double kHullLength = 34.0;
constexpr double kHullTail = -17.0;

// Sign-preserving power, for superellipse sections.
double SignedPow(double x, double p)
{
    return std::copysign(std::pow(std::abs(x), p), x);
}

struct HullSection
{
    double x;
    double halfWidth;
    double top; // height of the roof above centreY
    double bottom; // depth of the keel below centreY
    double centreY;
    double squareness; // superellipse exponent: 2 is an ellipse, larger is boxier
};

// s runs from 0 at the tail to 1 at the nose. The hull keeps its width over the rear half
// and sweeps down into a low, rounded nose.
HullSection HullAt(double s)
{
    double nose = Clamp01((s - 0.42) / 0.58);
    double tail = 0.86 + 0.14 * SmoothStep(0.0, 0.25, s);
    HullSection section;
    section.x = kHullTail + kHullLength * s;
    section.halfWidth = 6.0 * std::pow(1.0 - std::pow(nose, 2.2), 0.55) * tail + 0.05;
    section.top = 2.6 * std::pow(1.0 - std::pow(nose, 1.6), 0.8) * (0.9 + 0.1 * SmoothStep(0.0, 0.3, s)) + 0.1;
    section.bottom = 1.7 * std::pow(1.0 - std::pow(nose, 2.5), 0.5) + 0.1;
    section.centreY = 0.3 - 0.8 * nose * nose;
    section.squareness = Lerp(2.9, 2.2, nose);
    return section;
}

double RoofAt(double x)
{
    HullSection section = HullAt(Clamp01((x - kHullTail) / kHullLength));
    return section.centreY + section.top;
}

// Point j of n around a hull section: j = 0 on the keel, n/4 on the right, n/2 on the roof,
// 3n/4 on the left, matching the rows of the body texture.
Vec3 HullPoint(const HullSection& section, int j, int n)
{
    double angle = 2.0 * kPi * static_cast<double>(j) / static_cast<double>(n);
    double exponent = 2.0 / section.squareness;
    double up = SignedPow(-std::cos(angle), exponent);
    double side = SignedPow(-std::sin(angle), exponent);
    double y = section.centreY + (up >= 0.0 ? section.top : section.bottom) * up;
    return {section.x, y, section.halfWidth * side};
}

void AddHull(Model& model)
{
    constexpr int kRings = 81;
    constexpr int kPoints = 64;
    constexpr double kNoseEnd = 0.996;
    std::vector<Ring> rings;
    std::vector<double> stations;
    for (int i = 0; i < kRings; ++i)
    {
        // Denser towards both ends, where the hull curves most.
        double s = kNoseEnd * (0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / (kRings - 1)));
        HullSection section = HullAt(s);
        Ring ring {{section.x, section.centreY, 0.0}, {}};
        for (int j = 0; j < kPoints; ++j)
            ring.points.push_back(HullPoint(section, j, kPoints));
        rings.push_back(ring);
        stations.push_back(s);
    }
    AddTube(model, CarMaterial::Body, rings, Facing::Outward,
            [&](int ring, int point) {
                return Vec2 {stations[ring], static_cast<double>(point) / kPoints};
            });
    // The nose tip is too small to see; the tail plate is trim metal around the exhaust.
    AddCap(model, CarMaterial::Body, rings.back(), {1.0, 0.0, 0.0}, {0.999, 0.5}, 0.0);
    AddCap(model, CarMaterial::Trim, rings.front(), {-1.0, 0.0, 0.0}, {0.5, 0.75}, 0.24);
}

// A teardrop bubble sitting on the roof; its flat underside stays inside the hull.
void AddCanopy(Model& model)
{
    constexpr int kRings = 40;
    constexpr int kArcPoints = 32;
    constexpr int kFloorPoints = 6;
    constexpr double kBack = -5.0;
    constexpr double kFront = 9.5;
    constexpr double kSink = 0.7;
    constexpr double kHalfWidth = 3.1;

    std::vector<Ring> rings;
    for (int i = 0; i < kRings; ++i)
    {
        double q = 0.985 * (2.0 * static_cast<double>(i) / (kRings - 1) - 1.0);
        double x = Lerp(kBack, kFront, 0.5 + 0.5 * q);
        double halfWidth = kHalfWidth * std::pow(1.0 - q * q, 0.45);
        double height = kSink + 2.0 * std::pow(1.0 - q * q, 0.6) * (1.0 - 0.35 * std::max(q, 0.0));
        double floor = RoofAt(x) - kSink;
        Ring ring {{x, floor + 0.3 * height, 0.0}, {}};
        for (int j = 0; j <= kArcPoints; ++j)
        {
            double angle = kPi * static_cast<double>(j) / kArcPoints; // right side, over the top, left
            ring.points.push_back({x, floor + height * std::sin(angle), -halfWidth * std::cos(angle)});
        }
        for (int j = 1; j < kFloorPoints; ++j)
        {
            double t = static_cast<double>(j) / kFloorPoints;
            ring.points.push_back({x, floor, Lerp(halfWidth, -halfWidth, t)});
        }
        rings.push_back(ring);
    }
    // Seen from above: the glass texture spans the canopy's length and width.
    AddTube(model, CarMaterial::Glass, rings, Facing::Outward,
            [&](int ring, int point)
            {
                const Vec3& p = rings[ring].points[point % rings[ring].points.size()];
                return Vec2 {(p.x - kBack) / (kFront - kBack), 0.5 + 0.5 * p.z / kHalfWidth};
            });
    AddCap(model, CarMaterial::Glass, rings.front(), {-1.0, 0.0, 0.0}, {0.02, 0.5}, 0.01);
    AddCap(model, CarMaterial::Glass, rings.back(), {1.0, 0.0, 0.0}, {0.98, 0.5}, 0.01);
}

struct Airfoil
{
    Vec3 root; // leading edge at the root
    Vec3 span; // from root leading edge to tip leading edge
    double rootChord;
    double tipChord;
    double rootThickness;
    double tipThickness;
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
        double t = static_cast<double>(i) / (kRings - 1);
        Vec3 leading = foil.root + foil.span * t;
        double chord = Lerp(foil.rootChord, foil.tipChord, t);
        double thickness = Lerp(foil.rootThickness, foil.tipThickness, t);
        Vec3 middle = leading - Vec3 {chord * 0.5, 0.0, 0.0};
        Ring ring {middle, {}};
        for (int j = 0; j < kPoints; ++j)
        {
            double angle = 2.0 * kPi * static_cast<double>(j) / kPoints; // 0 at the leading edge
            double alongChord = 0.5 * chord * std::cos(angle);
            double across = 0.5 * thickness * std::sin(angle) * (0.55 + 0.45 * std::cos(angle));
            ring.points.push_back(middle + Vec3 {alongChord, 0.0, 0.0} + foil.thicknessAxis * across);
        }
        rings.push_back(ring);
    }
    AddTube(model, CarMaterial::Trim, rings, Facing::Outward, UvRectangle(kRings, kPoints, 0.0, 0.0, 1.0, 0.5));
    // The rings lie in the plane of the chord and the thickness axis; the caps do too.
    Vec3 spanDirection = Normalize(Cross({1.0, 0.0, 0.0}, foil.thicknessAxis), {0.0, 1.0, 0.0});
    if (Dot(spanDirection, foil.span) < 0.0)
        spanDirection = -spanDirection;
    AddCap(model, CarMaterial::Trim, rings.back(), spanDirection, {0.98, 0.25}, 0.01);
    AddCap(model, CarMaterial::Trim, rings.front(), -spanDirection, {0.02, 0.25}, 0.01);
}

void AddFins(Model& model)
{
    constexpr double kCant = 0.35; // outward lean, radians
    for (double side : {-1.0, 1.0})
    {
        Vec3 up {0.0, std::cos(kCant), side * std::sin(kCant)};
        Vec3 root {-7.5, RoofAt(-11.0) - 0.8, side * 2.4};
        Airfoil fin {root,
                     up * 5.6 + Vec3 {-5.5, 0.0, 0.0},
                     7.5,
                     3.0,
                     0.8,
                     0.3,
                     {0.0, -side * std::sin(kCant), std::cos(kCant)}};
        AddAirfoil(model, fin);
    }
}

// An axis parallel to x, through (y, z).
struct LatheAxis
{
    double y;
    double z;
};

struct ProfilePoint
{
    double x;
    double radius;
};

// Revolves a profile about the axis, one ring per profile point.
std::vector<Ring> Lathe(LatheAxis axis, const std::vector<ProfilePoint>& profile, int points)
{
    std::vector<Ring> rings;
    for (const ProfilePoint& station : profile)
    {
        Ring ring {{station.x, axis.y, axis.z}, {}};
        for (int j = 0; j < points; ++j)
        {
            double angle = 2.0 * kPi * static_cast<double>(j) / points; // 0 at the bottom
            ring.points.push_back(
                {station.x, axis.y - station.radius * std::cos(angle), axis.z - station.radius * std::sin(angle)});
        }
        rings.push_back(ring);
    }
    return rings;
}

// A glowing tunnel from the lip inwards, closed by a glowing disc. The wall takes the glow
// texture's outer colours and the disc its centre, so that the two meet without a seam.
void AddGlowingDuct(Model& model, LatheAxis axis, const std::vector<ProfilePoint>& wall, Vec3 outward, int points)
{
    std::vector<Ring> rings = Lathe(axis, wall, points);
    const int ringCount = static_cast<int>(rings.size());
    AddTube(model, CarMaterial::Thruster, rings, Facing::Inward,
            [&](int ring, int)
            {
                double depth = static_cast<double>(ring) / (ringCount - 1);
                return Vec2 {0.5 + 0.5 * Lerp(0.98, 0.8, depth), 0.5};
            });
    AddCap(model, CarMaterial::Thruster, rings.back(), outward, {0.5, 0.5}, 0.4);
}

// A nacelle skin with a glowing exhaust at its rear and, if given, a glowing intake in front.
void AddThruster(Model& model, LatheAxis axis, const std::vector<ProfilePoint>& skin,
                 const std::vector<ProfilePoint>& intake, const std::vector<ProfilePoint>& exhaust)
{
    constexpr int kPoints = 48;
    std::vector<Ring> rings = Lathe(axis, skin, kPoints);
    double rear = skin.front().x;
    double front = skin.back().x;
    AddTube(model, CarMaterial::Trim, rings, Facing::Outward,
            [&](int ring, int point)
            {
                double x = rings[ring].centre.x;
                return Vec2 {(x - rear) / (front - rear), 0.5 + 0.5 * static_cast<double>(point) / kPoints};
            });
    if (!intake.empty())
        AddGlowingDuct(model, axis, intake, {1.0, 0.0, 0.0}, kPoints);
    AddGlowingDuct(model, axis, exhaust, {-1.0, 0.0, 0.0}, kPoints);
}

void AddNacelles(Model& model)
{
    const std::vector<ProfilePoint> skin = {{-19.6, 1.95}, {-19.2, 2.08}, {-18.0, 2.02}, {-15.0, 1.88},
                                            {-10.0, 1.82}, {-7.0, 1.72},  {-5.7, 1.52},  {-5.2, 1.36}};
    const std::vector<ProfilePoint> intake = {{-5.2, 1.36}, {-5.5, 1.16}, {-6.3, 1.06}};
    const std::vector<ProfilePoint> exhaust = {{-19.6, 1.95}, {-19.3, 1.62}, {-18.4, 1.46}};
    for (double side : {-1.0, 1.0})
    {
        LatheAxis axis {0.5, side * 7.2};
        AddThruster(model, axis, skin, intake, exhaust);
        // The wing that carries the nacelle, from inside the hull into the nacelle.
        Airfoil wing {{-4.5, 0.2, 0.0}, {-3.0, 0.3, side * 7.2}, 9.5, 6.5, 0.8, 0.55, {0.0, 1.0, 0.0}};
        AddAirfoil(model, wing);
    }
    // The main exhaust in the middle of the tail plate.
    const std::vector<ProfilePoint> mainSkin = {{-18.1, 1.35}, {-17.6, 1.45}, {-16.6, 1.5}};
    const std::vector<ProfilePoint> mainExhaust = {{-18.1, 1.35}, {-17.9, 1.1}, {-17.3, 1.0}};
    AddThruster(model, {HullAt(0.0).centreY, 0.0}, mainSkin, {}, mainExhaust);
}

} // namespace

Model BuildCar()
{
    Model model;
    AddHull(model);
    AddCanopy(model);
    AddFins(model);
    AddNacelles(model);
    // Sized and turned for the demo's first frame, seen from (0, 20, -50): the nose points
    // towards the camera's left, showing the car's front and left flank.
    model.Place(1.45, 2.2, {0.0, -1.5, 0.0});
    return model;
}
