/*
 * Loads the OBJ files installed with the Assimp test models, well-formed and malformed, and checks
 * what ModelOBJ makes of them. The folders are listed when the tests are registered, and each file
 * found becomes its own instance of the parameterised tests. One of these checks the model by
 * itself, the other compares it with what tinyobjloader reads from the same file. The remaining
 * tests pin down details of single files by fixed path.
 */
#include "modelobj.h"
#include "objreader_test_support.h"

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
const char* const kModelFolders[] = {"/usr/share/assimp/models/OBJ", "/usr/share/assimp/models/invalid"};

// The error_code overload makes a missing folder an empty listing instead of an exception. The
// result is sorted because a directory is listed in no fixed order.
std::vector<std::string> RealObjFiles()
{
    std::vector<std::string> files;
    for (const char* folder : kModelFolders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".obj")
                files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Faces with other than three corners, as tinyobjloader saw them untriangulated.
bool HasOnlyTriangles(const std::string& path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    // The last argument turns triangulation off. Left at its default of true, larger faces would
    // already be split and every face would seem to have three corners.
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(), nullptr, false);
    for (const auto& shape : shapes) {
        for (unsigned char corners : shape.mesh.num_face_vertices) {
            if (corners != 3)
                return false;
        }
    }
    return true;
}

// Reads each vertex as 15 consecutive floats starting at position, so a change to the layout of
// ModelOBJ::Vertex has to be matched here.
bool AllFinite(const ModelOBJ& model)
{
    for (const auto& vertex : model.mVertices) {
        const float* f = vertex.position;
        for (int i = 0; i < 15; ++i) {
            if (!std::isfinite(f[i]))
                return false;
        }
    }
    return true;
}

// GoogleTest accepts only letters, digits and underscores and wants unique names. Putting the
// folder first keeps equal file names in the two folders apart: OBJ/spider.obj becomes OBJ_spider.
std::string NameOf(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = std::filesystem::path(info.param).parent_path().filename().string() + "_" +
                       std::filesystem::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class RealModels : public ::testing::TestWithParam<std::string> {};
} // namespace

// Without the files the parameterised tests would have nothing to run on and the suite could pass
// while checking nothing, so their absence is made a failure here.
TEST(RealModelFiles, AreInstalled)
{
    EXPECT_GE(RealObjFiles().size(), 20u);
}

TEST_P(RealModels, LoadWithInvariantsAndFiniteVertices)
{
    // Each pass starts with a fresh model, so nothing from the first load can hide a problem in
    // the second. Normals are expected both times, since files without them get computed ones.
    for (bool rebuildNormals : {false, true}) {
        ModelOBJ model;
        ASSERT_TRUE(model.LoadFromFile(GetParam().c_str(), rebuildNormals));
        ExpectInvariants(model);
        EXPECT_TRUE(AllFinite(model));
        EXPECT_TRUE(model.HasNormals());
    }
}

TEST_P(RealModels, PositionsAgreeWithTinyobjloader)
{
    ModelOBJ model;
    ASSERT_TRUE(model.LoadFromFile(GetParam().c_str(), false));

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    const std::string folder = std::filesystem::path(GetParam()).parent_path().string() + "/";
    // A file that tinyobjloader rejects offers nothing to compare with, so it counts as skipped
    // and not as failed.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, GetParam().c_str(), folder.c_str(), true))
        GTEST_SKIP() << "tinyobjloader does not read it: " << error;

    // The sizes are compared first so that the loop cannot run past the shorter array. Exact
    // equality is intended: both readers must round each decimal to the same float.
    ASSERT_EQ(model.mPositionData.size(), attrib.vertices.size());
    for (size_t i = 0; i < attrib.vertices.size(); ++i)
        ASSERT_EQ(model.mPositionData[i], attrib.vertices[i]) << "coordinate " << i;

    // Triangle counts are compared only where no face needs splitting, so the result does not
    // depend on how either reader divides larger polygons.
    if (HasOnlyTriangles(GetParam())) {
        size_t triangles = 0;
        for (const auto& shape : shapes)
            triangles += shape.mesh.num_face_vertices.size();
        EXPECT_EQ(static_cast<size_t>(model.mTriangleCount), triangles);
    }
}

INSTANTIATE_TEST_SUITE_P(AssimpTestModels, RealModels, ::testing::ValuesIn(RealObjFiles()), NameOf);

// The map name is stored as the library spells it, with its leading ".\". Texture coordinates
// alone do not bring tangents.
TEST(RealModelDetails, SpiderHasFiveTexturedMaterials)
{
    ModelOBJ model;
    ASSERT_TRUE(model.LoadFromFile("/usr/share/assimp/models/OBJ/spider.obj", false));
    ASSERT_EQ(model.mMaterialCount, 5);
    EXPECT_EQ(model.mMaterials[0].materialName, "Skin");
    EXPECT_EQ(model.mMaterials[0].diffuseMapFilename, ".\\wal67ar_small.jpg");
    EXPECT_EQ(model.mFolderPath, "/usr/share/assimp/models/OBJ/");
    EXPECT_TRUE(model.mHasTexCoords);
    EXPECT_FALSE(model.mHasTangents);
}

// A fan of n corners gives n - 2 triangles, so more than 400 triangles from eight positions means
// a face that names the same positions again and again.
TEST(RealModelDetails, LongLineIsOneFanOfManyCorners)
{
    ModelOBJ model;
    ASSERT_TRUE(model.LoadFromFile("/usr/share/assimp/models/OBJ/box_longline.obj", false));
    EXPECT_EQ(model.mPositionCount, 8);
    EXPECT_GT(model.mTriangleCount, 400);
}

TEST(RealModelDetails, MalformedIndicesSkipOnlyTheirTriangles)
{
    ModelOBJ model;
    ASSERT_TRUE(model.LoadFromFile("/usr/share/assimp/models/invalid/malformed.obj", false));
    // Six quads: "f 4 12 2 1" loses its triangle with 12, "f 0 7 8 5" both of its triangles;
    // "f -1 7 6 2" names position 8 and stays whole.
    EXPECT_EQ(model.mTriangleCount, 12 - 1 - 2);
}
