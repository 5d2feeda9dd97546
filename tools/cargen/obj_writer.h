// Writes the model as a Wavefront OBJ file with its MTL material library.
#pragma once

#include "model.h"

#include <string>

// The OBJ gets the usual right-handed frame: z is mirrored, triangles are wound
// counter-clockwise and v counts up from the bottom of the image. A loader that converts to
// left-handed coordinates (mirroring z, reversing the winding, flipping v) gets the model
// back exactly as built. False when a file cannot be written.
bool WriteObj(const Model& model, const std::string& objPath, const std::string& mtlFileName);

bool WriteMtl(const std::string& mtlPath);
