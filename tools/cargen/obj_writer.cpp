/*
 * Turns a Model and the material table into two text files. Both writers open their file, print
 * through stdio and let Finish work out the result from the state of the stream. The names after
 * usemtl and newmtl match because both come from kMaterialInfo.
 */
#include "obj_writer.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File OpenForWriting(const std::string& path)
{
    return File(std::fopen(path.c_str(), "w"), std::fclose);
}

// Rounds to the printed precision first, so that a tiny negative value never prints as -0.
double Tidy(double value, double scale)
{
    // With scale 1e4, -0.00003 becomes -0.3, rounds to -0.0 and compares equal to 0.0, so the
    // positive literal is returned.
    double rounded = std::round(value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded;
}

bool Finish(File& file)
{
    // The error flag has to be read before the stream is closed. fclose flushes what is still
    // buffered, so its result counts too, and it stands first so that an earlier error does not
    // skip it. release() keeps the unique_ptr from closing the stream again.
    bool ok = std::ferror(file.get()) == 0;
    return std::fclose(file.release()) == 0 && ok;
}

} // namespace

bool WriteObj(const Model& model, const std::string& objPath, const std::string& mtlFileName)
{
    File file = OpenForWriting(objPath);
    if (!file)
        return false;
    FILE* out = file.get();
    std::fprintf(out, "# Hover car made by cargen: %zu vertices\n", model.Vertices().size());
    std::fprintf(out, "mtllib %s\n", mtlFileName.c_str());
    for (const ModelVertex& vertex : model.Vertices())
    {
        const Vec3& p = vertex.position;
        const Vec3& n = vertex.normal;
        // Each vertex writes one v, one vt and one vn, so the three lists stay in step and a face
        // corner can use the same number for all three.
        std::fprintf(out, "v %.4f %.4f %.4f\n", Tidy(p.x, 1e4), Tidy(p.y, 1e4), Tidy(-p.z, 1e4));
        std::fprintf(out, "vt %.5f %.5f\n", Tidy(vertex.texCoord.u, 1e5), Tidy(1.0 - vertex.texCoord.v, 1e5));
        std::fprintf(out, "vn %.4f %.4f %.4f\n", Tidy(n.x, 1e4), Tidy(n.y, 1e4), Tidy(-n.z, 1e4));
    }
    for (size_t m = 0; m < kCarMaterialCount; ++m)
    {
        CarMaterial material = static_cast<CarMaterial>(m);
        std::fprintf(out, "g %s\nusemtl %s\n", kMaterialInfo[m].name, kMaterialInfo[m].name);
        for (const ModelTriangle& triangle : model.Triangles(material))
        {
            // OBJ indices count from 1; the reversed order restores counter-clockwise winding
            // after the mirror.
            uint32_t a = triangle.corners[0] + 1;
            uint32_t b = triangle.corners[2] + 1;
            uint32_t c = triangle.corners[1] + 1;
            std::fprintf(out, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
        }
    }
    return Finish(file);
}

bool WriteMtl(const std::string& mtlPath)
{
    File file = OpenForWriting(mtlPath);
    if (!file)
        return false;
    FILE* out = file.get();
    std::fprintf(out, "# Materials of the hover car made by cargen\n");
    for (const MaterialInfo& info : kMaterialInfo)
    {
        std::fprintf(out, "\nnewmtl %s\n", info.name);
        std::fprintf(out, "Ka 1.0 1.0 1.0\nKd 1.0 1.0 1.0\n");
        std::fprintf(out, "Ks %.2f %.2f %.2f\n", info.specular, info.specular, info.specular);
        std::fprintf(out, "Ns %.1f\nd 1.0\nillum 2\n", info.exponent);
        std::fprintf(out, "map_Kd %s\n", info.diffuseMap);
    }
    return Finish(file);
}
