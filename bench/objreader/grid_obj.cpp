#include "grid_obj.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {
std::FILE* OpenForWriting(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return file;
}
} // namespace

std::string WriteGridObj(const std::string& folder, int cells)
{
    std::FILE* library = OpenForWriting(folder + "/grid.mtl");
    std::fputs("newmtl Grid\nKa 0.2 0.2 0.2\nKd 0.8 0.8 0.8\nKs 0.5 0.5 0.5\nNs 64\nmap_Kd grid.png\n", library);
    std::fclose(library);

    const std::string path = folder + "/grid.obj";
    std::FILE* obj = OpenForWriting(path);
    std::fputs("# generated grid\nmtllib grid.mtl\n", obj);
    const int points = cells + 1;
    // A gently rolling surface, so that coordinates and normals carry real decimals.
    for (int y = 0; y < points; ++y) {
        for (int x = 0; x < points; ++x)
            std::fprintf(obj, "v %.6f %.6f %.6f\n", x * 0.01, std::sin(x * 0.05) * std::cos(y * 0.05), y * 0.01);
    }
    for (int y = 0; y < points; ++y) {
        for (int x = 0; x < points; ++x)
            std::fprintf(obj, "vt %.6f %.6f\n", static_cast<double>(x) / cells, static_cast<double>(y) / cells);
    }
    for (int y = 0; y < points; ++y) {
        for (int x = 0; x < points; ++x) {
            const double dx = -0.05 * std::cos(x * 0.05) * std::cos(y * 0.05) / 0.01;
            const double dz = 0.05 * std::sin(x * 0.05) * std::sin(y * 0.05) / 0.01;
            const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
            std::fprintf(obj, "vn %.6f %.6f %.6f\n", dx / length, 1.0 / length, dz / length);
        }
    }
    std::fputs("g grid\nusemtl Grid\n", obj);
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            const int a = y * points + x + 1;
            const int b = a + 1;
            const int c = a + points + 1;
            const int d = a + points;
            std::fprintf(obj, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, c, c, c, b, b, b);
        }
    }
    std::fclose(obj);
    return path;
}
