// The hover car's shape: hull, canopy, fins, wings and thrusters.
#pragma once

#include "model.h"

// Builds the whole car, placed so that the demo's first frame shows it in three-quarter view.
Model BuildCar();
