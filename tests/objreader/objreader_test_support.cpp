/*
 * Writes OBJ and material texts to real files, has the model load them from disk, and checks that
 * the loaded arrays agree with one another. LoadText sends its texts through TempFolder::Write and
 * passes the resulting path to the model; ExpectInvariants is then run on the result. The folder
 * object has to live until the load is over, because its destructor deletes the files.
 */
#include "objreader_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

TempFolder::TempFolder()
{
    static std::atomic<int> serial {0};
    // The process id keeps test programs that run side by side apart, and the serial does the same
    // for folders within one process: process 41 gets names ending in 41-0, then 41-1.
    mPath = std::filesystem::temp_directory_path() /
            ("velmora-objreader-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The overload with an error code reports a failed removal instead of throwing, and an
    // exception leaving a destructor would end the program.
    std::filesystem::remove_all(mPath, ignored);
}

std::string TempFolder::Write(const std::string& name, std::string_view contents) const
{
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return path;
}

bool LoadText(ModelOBJ& model, const TempFolder& folder, std::string_view obj, std::string_view mtl,
              bool rebuildNormals)
{
    if (!mtl.empty())
        folder.Write("m.mtl", mtl);
    return model.LoadFromFile(folder.Write("model.obj", obj).c_str(), rebuildNormals);
}

void ExpectInvariants(const ModelOBJ& model)
{
    ASSERT_GE(model.mTriangleCount, 0);
    EXPECT_EQ(model.mIndices.size(), 3u * static_cast<size_t>(model.mTriangleCount));
    EXPECT_EQ(model.mTriangleMaterials.size(), static_cast<size_t>(model.mTriangleCount));
    EXPECT_EQ(model.mPositionData.size(), 3u * static_cast<size_t>(model.mPositionCount));
    EXPECT_EQ(model.mTexCoordData.size(), 2u * static_cast<size_t>(model.mTexCoordCount));
    EXPECT_EQ(model.mNormalData.size(), 3u * static_cast<size_t>(model.mNormalCount));
    ASSERT_FALSE(model.mMaterials.empty());
    for (int material : model.mTriangleMaterials) {
        EXPECT_GE(material, 0);
        EXPECT_LT(material, static_cast<int>(model.mMaterials.size()));
    }
    for (int index : model.mIndices) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, model.GetVertexCount());
    }
    for (const auto& [name, index] : model.mMaterialIndexByName) {
        ASSERT_GE(index, 0) << name;
        ASSERT_LT(index, static_cast<int>(model.mMaterials.size())) << name;
        EXPECT_EQ(model.mMaterials[static_cast<size_t>(index)].materialName, name);
    }
    // A grouping into meshes that loses a triangle or counts one twice makes this sum differ from
    // the model's own count.
    int meshTriangles = 0;
    for (int i = 0; i < model.GetMeshCount(); ++i) {
        const ModelOBJ::Mesh& mesh = model.GetMesh(i);
        meshTriangles += mesh.numTriangles;
        EXPECT_GE(mesh.material, model.mMaterials.data());
        EXPECT_LT(mesh.material, model.mMaterials.data() + model.mMaterials.size());
    }
    EXPECT_EQ(meshTriangles, model.mTriangleCount);
}
