// The car's materials, in the order the material library lists them.
#pragma once

#include <cstddef>

enum class CarMaterial
{
    Body, // painted hull
    Glass, // canopy
    Trim, // fins, wings, nacelle skins and other metal
    Thruster, // glowing intakes and exhausts
};

inline constexpr size_t kCarMaterialCount = 4;

struct MaterialInfo
{
    const char* name;
    const char* diffuseMap;
    double specular; // grey level of Ks
    double exponent; // Ns
};

inline constexpr MaterialInfo kMaterialInfo[kCarMaterialCount] = {
    {"CarBody", "body.png", 0.6, 96.0},
    {"CarGlass", "glass.png", 0.9, 256.0},
    {"CarTrim", "trim.png", 0.4, 48.0},
    {"CarThruster", "glow.png", 0.0, 1.0},
};
