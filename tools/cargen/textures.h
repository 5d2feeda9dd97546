// The car's texture images. Each painter maps a texture coordinate to a colour; the layouts
// follow how car.cpp maps each part onto its texture.
#pragma once

#include "image.h"

// Hull: u runs from the tail (0) to the nose (1); v once around the section, 0 on the keel,
// 0.25 on the right flank, 0.5 on the roof, 0.75 on the left flank.
Colour PaintBody(double u, double v);

// Upper half: fins and wings (u across the span, v around the chord from the leading edge).
// Lower half: nacelle skins and the tail plate (u from rear to front, v around).
Colour PaintTrim(double u, double v);

// Canopy seen from above: u from its rear to its front, v from its right to its left edge.
Colour PaintGlass(double u, double v);

// Thruster glow: a disc around the centre, with the duct walls on its outer ring.
Colour PaintGlow(double u, double v);
