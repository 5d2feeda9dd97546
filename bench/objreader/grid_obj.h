#ifndef BENCH_GRID_OBJ_H
#define BENCH_GRID_OBJ_H

#include <string>

// Writes folder/grid.obj, a textured grid of cells × cells quads with a position, texture
// coordinate and normal per grid point, and its library folder/grid.mtl naming one texture.
// Returns the OBJ file's path.
std::string WriteGridObj(const std::string& folder, int cells);

#endif
