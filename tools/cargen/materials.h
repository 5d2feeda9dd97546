// The car's materials, in the order the material library lists them.
#pragma once

#include <cstddef>

enum class CarMaterial
{
    Body,     // painted hull
    Glass,    // canopy
    Trim,     // fins, wings, nacelle skins and other metal
    Thruster, // glowing intakes and exhausts
};

inline constexpr size_t kCarMaterialCount = 4;

struct MaterialInfo
{
    const char* name;
    const char* diffuseMap;
    float specular;  // grey level of Ks
    float exponent;  // Ns
};

inline constexpr MaterialInfo kMaterialInfo[kCarMaterialCount] = {
    {"CarBody", "body.png", 0.6f, 96.0f},
    {"CarGlass", "glass.png", 0.9f, 256.0f},
    {"CarTrim", "trim.png", 0.4f, 48.0f},
    {"CarThruster", "glow.png", 0.0f, 1.0f},
};
