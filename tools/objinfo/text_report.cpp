/*
 * Prints a loaded model as plain text: source path, counts, bounds, then its materials and its
 * mesh runs. PrintTextReport only reads the model and writes to the caller's stream, which it
 * leaves open. Material numbers in the first list are the ones the runs refer back to. The disk is
 * consulted only to say whether each named texture map exists.
 */
#include "report.h"

#include <filesystem>
#include <string>

namespace
{
// Where a texture named by the library is found: the model's folder followed by its name,
// with either separator accepted.
const char* MapState(const ModelOBJ& model, const std::string& fileName)
{
    // Joined without adding a separator, so the folder must already end in one: "models/" and
    // "tex\a.png" give "models/tex/a.png".
    std::string path = model.mFolderPath + fileName;
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    // With an error_code, a failed lookup returns false instead of throwing, so it reads as
    // "missing", as does a directory.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? "found" : "missing";
}

void PrintColor(std::FILE* out, const char* label, const float color[4])
{
    std::fprintf(out, " %s (%g %g %g %g)", label, color[0], color[1], color[2], color[3]);
}

int MaterialIndex(const ModelOBJ& model, const ModelOBJ::Material* material)
{
    // Pointer subtraction gives the index only if the material is an element of this model's own
    // mMaterials; a pointer to the third element gives 2.
    return static_cast<int>(material - model.mMaterials.data());
}
} // namespace

void PrintTextReport(std::FILE* out, const char* path, const ModelOBJ& model)
{
    std::fprintf(out, "file        %s\n", path);
    std::fprintf(out, "folder      %s\n", model.mFolderPath.empty() ? "(none)" : model.mFolderPath.c_str());
    std::fprintf(out, "positions   %d\n", model.mPositionCount);
    std::fprintf(out, "texcoords   %d\n", model.mTexCoordCount);
    // Normals in use with a count of zero were not read from the file, hence the suffix.
    std::fprintf(out, "normals     %d%s\n", model.mNormalCount,
                 model.HasNormals() && model.mNormalCount == 0 ? " (computed)" : "");
    std::fprintf(out, "tangents    %s\n", model.mHasTangents ? "computed" : "none");
    std::fprintf(out, "vertices    %d\n", model.GetVertexCount());
    std::fprintf(out, "triangles   %d\n", model.mTriangleCount);
    std::fprintf(out, "indices     %d\n", model.GetIndexCount());
    std::fprintf(out, "bounds      centre (%g %g %g) size %g x %g x %g radius %g\n", model.mCenter[0], model.mCenter[1],
                 model.mCenter[2], model.mWidth, model.mHeight, model.mLength, model.mRadius);

    std::fprintf(out, "materials   %zu%s\n", model.mMaterials.size(),
                 model.mMaterialCount == 0 ? " (default only: no library read)" : "");
    for (size_t i = 0; i < model.mMaterials.size(); ++i)
    {
        const ModelOBJ::Material& material = model.mMaterials[i];
        // Six spaces here plus the leading space from PrintColor line the colours up with the
        // seven-space map lines below.
        std::fprintf(out, "  [%zu] %s\n      ", i, material.materialName.c_str());
        PrintColor(out, "Ka", material.ambientColor);
        PrintColor(out, "Kd", material.diffuseColor);
        PrintColor(out, "Ks", material.specularColor);
        std::fprintf(out, " shininess %g opacity %g\n", material.shininess, material.opacity);
        if (!material.diffuseMapFilename.empty())
            std::fprintf(out, "       diffuse map %s (%s)\n", material.diffuseMapFilename.c_str(),
                         MapState(model, material.diffuseMapFilename));
        if (!material.bumpMapFilename.empty())
            std::fprintf(out, "       bump map    %s (%s)\n", material.bumpMapFilename.c_str(),
                         MapState(model, material.bumpMapFilename));
    }

    // The loop does not sort; it prints runs in GetMesh order.
    std::fprintf(out, "runs        %d (largest opacity first)\n", model.GetMeshCount());
    for (int i = 0; i < model.GetMeshCount(); ++i)
    {
        const ModelOBJ::Mesh& mesh = model.GetMesh(i);
        std::fprintf(out, "  [%d] material [%d] %s: %d triangles from index %d\n", i,
                     MaterialIndex(model, mesh.material), mesh.material->materialName.c_str(), mesh.numTriangles,
                     mesh.firstIndex);
    }
}
