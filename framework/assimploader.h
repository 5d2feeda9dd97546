// The mesh loader on the Assimp importer: every format it reads becomes one MeshData, each
// reference from a node of the scene to a mesh one subset with its own material.
#pragma once

#include <string>

#include "meshdata.h"
#include "meshloader.h"

struct aiMaterial;

class AssimpLoader : public IMeshLoader
{
public:
    // The importer's post-processing: the real-time quality preset, conversion to left-handed
    // coordinates (with top-left texture origin and clockwise front faces) and pre-transformed
    // vertices.
    static constexpr unsigned int PostProcessFlags = 0x1879BCF;

    // The largest file the importer opens (the model, or a file it names, such as a material
    // library): it holds a model whole in memory.
    static constexpr unsigned long long MaxModelFileBytes = 1ULL << 30;

    // Writes one debugger-output line for a file that cannot be read, for each file the model
    // names that cannot be opened, for a model with more vertices than 16-bit indices address,
    // and for each mesh it leaves out (points, lines, or no normals).
    bool Load(const char* pFilename, MeshData** ppMeshData) override;

private:
    bool LoadScene(const std::string& filename, MeshData** ppMeshData);
};

// The path before its last "/" or "\", followed by a backslash; empty without either.
void GetFolder(const std::string& path, std::string& folder);

// Colours, shininess and the first diffuse and normal-map texture of a material into a subset;
// texture names are put behind folder as the material gives them.
void ReadMaterial(const aiMaterial& material, const std::string& folder, SubsetData& subset);
