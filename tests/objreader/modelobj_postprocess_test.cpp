#include "modelobj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {
ModelOBJ::Vertex At(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    ModelOBJ::Vertex vertex = {};
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.texCoord[0] = u;
    vertex.texCoord[1] = v;
    return vertex;
}

void SetTriangles(ModelOBJ& model, std::vector<ModelOBJ::Vertex> vertices, std::vector<int> indices)
{
    model.mVertices = std::move(vertices);
    model.mIndices = std::move(indices);
    model.mTriangleCount = static_cast<int>(model.mIndices.size() / 3);
    model.mTriangleMaterials.assign(static_cast<size_t>(model.mTriangleCount), 0);
    model.mMaterials.resize(1);
}

void ExpectVector(const float* actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual[0], x);
    EXPECT_FLOAT_EQ(actual[1], y);
    EXPECT_FLOAT_EQ(actual[2], z);
}

bool AnyNaN(const ModelOBJ::Vertex& vertex)
{
    const float* f = vertex.position;
    for (int i = 0; i < 15; ++i) {
        if (std::isnan(f[i]))
            return true;
    }
    return false;
}
} // namespace

TEST(GroupMeshes, RunsFollowMaterialChangesAndSortByOpacity)
{
    ModelOBJ model;
    model.mMaterials.resize(2);
    model.mMaterials[0].opacity = 1.0f;
    model.mMaterials[1].opacity = 0.5f;
    model.mTriangleMaterials = {0, 0, 1, 1, 0};
    model.mTriangleCount = 5;
    model.GroupMeshes();

    ASSERT_EQ(model.GetMeshCount(), 3);
    const ModelOBJ::Mesh expected[] = {
        {0, 2, &model.mMaterials[0]}, {12, 1, &model.mMaterials[0]}, {6, 2, &model.mMaterials[1]}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.GetMesh(i).firstIndex, expected[i].firstIndex) << i;
        EXPECT_EQ(model.GetMesh(i).numTriangles, expected[i].numTriangles) << i;
        EXPECT_EQ(model.GetMesh(i).material, expected[i].material) << i;
    }
}

TEST(GroupMeshes, NaNOpacitySortsLastWithoutBreakingTheSort)
{
    ModelOBJ model;
    model.mMaterials.resize(3);
    model.mMaterials[0].opacity = std::numeric_limits<float>::quiet_NaN();
    model.mMaterials[2].opacity = 0.5f;
    for (int i = 0; i < 60; ++i)
        model.mTriangleMaterials.push_back(i % 3);
    model.mTriangleCount = 60;
    model.GroupMeshes();

    ASSERT_EQ(model.GetMeshCount(), 60);
    EXPECT_EQ(model.GetMesh(0).material, &model.mMaterials[1]);
    EXPECT_EQ(model.GetMesh(20).material, &model.mMaterials[2]);
    EXPECT_EQ(model.GetMesh(59).material, &model.mMaterials[0]);
}

TEST(ComputeNormals, CounterClockwiseTriangleFacesPlusZ)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)}, {0, 1, 2});
    model.ComputeNormals();
    EXPECT_TRUE(model.HasNormals());
    for (const auto& vertex : model.mVertices)
        ExpectVector(vertex.normal, 0, 0, 1);
}

TEST(ComputeNormals, LargerTrianglesWeighMore)
{
    ModelOBJ model;
    // Shared corner 0: a unit triangle facing +z and a triangle of twice the size facing +x.
    SetTriangles(model, {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0), At(0, 2, 0), At(0, 0, 1)}, {0, 1, 2, 0, 3, 4});
    model.ComputeNormals();
    const float length = std::sqrt(1.0f + 4.0f);
    ExpectVector(model.mVertices[0].normal, 2.0f / length, 0, 1.0f / length);
}

TEST(ComputeNormals, ZeroAreaTrianglesLeaveZeroNotNaN)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0), At(1, 0, 0), At(2, 0, 0)}, {0, 1, 2});
    model.ComputeNormals();
    for (const auto& vertex : model.mVertices)
        ExpectVector(vertex.normal, 0, 0, 0);
}

TEST(ComputeTangents, FollowTexCoordDirections)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0, 0, 0), At(1, 0, 0, 1, 0), At(0, 1, 0, 0, 1)}, {0, 1, 2});
    model.ComputeNormals();
    model.ComputeTangents();
    EXPECT_TRUE(model.mHasTangents);
    for (const auto& vertex : model.mVertices) {
        ExpectVector(vertex.tangent, 1, 0, 0);
        EXPECT_EQ(vertex.tangent[3], -1.0f);
        ExpectVector(vertex.bitangent, 0, 1, 0);
    }
}

TEST(ComputeTangents, TangentAlongTheNormalBecomesZeroNotNaN)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0, 0.5f, 0.5f), At(0, 0, 1, 0.5f, 0.5f), At(0, 1, 0, 0.5f, 0.5f)}, {0, 1, 2});
    model.ComputeNormals(); // normal -x: the (1, 0, 0) tangent lies along it
    model.ComputeTangents();
    for (const auto& vertex : model.mVertices) {
        EXPECT_FALSE(AnyNaN(vertex));
        ExpectVector(vertex.tangent, 0, 0, 0);
    }
}

TEST(ComputeTangents, EqualTexCoordsAddUnitAxes)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0, 0.5f, 0.5f), At(1, 0, 0, 0.5f, 0.5f), At(0, 1, 0, 0.5f, 0.5f)}, {0, 1, 2});
    model.ComputeNormals();
    model.ComputeTangents();
    ExpectVector(model.mVertices[0].tangent, 1, 0, 0);
    ExpectVector(model.mVertices[0].bitangent, 0, 1, 0);
    EXPECT_EQ(model.mVertices[0].tangent[3], -1.0f);
}

TEST(ComputeBounds, NegativeCoordinatesAndRadiusIsTheLargestSize)
{
    ModelOBJ model;
    SetTriangles(model, {At(-4, 0, 0), At(-8, 2, 1), At(-5, 1, 0.5f)}, {0, 1, 2});
    float center[3], width, height, length, radius;
    model.ComputeBounds(center, width, height, length, radius);
    ExpectVector(center, -6, 1, 0.5f);
    EXPECT_EQ(width, 4.0f);
    EXPECT_EQ(height, 2.0f);
    EXPECT_EQ(length, 1.0f);
    EXPECT_EQ(radius, 4.0f);
}

TEST(ComputeBounds, EmptyModelHasZeroCentreAndNegativeSizes)
{
    const ModelOBJ model;
    float center[3], width, height, length, radius;
    model.ComputeBounds(center, width, height, length, radius);
    ExpectVector(center, 0, 0, 0);
    EXPECT_LT(width, 0.0f);
    EXPECT_LT(radius, 0.0f);
}

struct FitCase {
    bool recenter;
    float minimum[3];
    float maximum[3];
};

class FitToSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToSize, LargestSizeBecomesTheTarget)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0), At(4, 2, 1), At(1, 1, 1)}, {0, 1, 2});
    model.FitToSize(2.0f, GetParam().recenter);
    ExpectVector(model.mVertices[0].position, GetParam().minimum[0], GetParam().minimum[1], GetParam().minimum[2]);
    ExpectVector(model.mVertices[1].position, GetParam().maximum[0], GetParam().maximum[1], GetParam().maximum[2]);
    EXPECT_FLOAT_EQ(model.mRadius, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Recenter, FitToSize,
                         ::testing::Values(FitCase {true, {-1, -0.5f, -0.25f}, {1, 0.5f, 0.25f}},
                                           FitCase {false, {0, 0, 0}, {2, 1, 0.5f}}));

TEST(FitToSizeOfPoint, ModelWithoutExtentIsLeftAsItIs)
{
    ModelOBJ model;
    SetTriangles(model, {At(3, 3, 3), At(3, 3, 3), At(3, 3, 3)}, {0, 1, 2});
    model.mRadius = 7.0f;
    model.FitToSize(2.0f, true);
    ExpectVector(model.mVertices[0].position, 3, 3, 3);
    EXPECT_EQ(model.mRadius, 7.0f);
}

TEST(OffsetAndScale, OffsetIsAddedBeforeScaling)
{
    ModelOBJ model;
    SetTriangles(model, {At(1, 2, 3), At(0, 0, 0), At(0, 0, 0)}, {0, 1, 2});
    model.mVertices[0].normal[2] = 1.0f;
    const float offset[3] = {1, 1, 1};
    model.OffsetAndScale(2.0f, offset);
    ExpectVector(model.mVertices[0].position, 4, 6, 8);
    ExpectVector(model.mVertices[0].normal, 0, 0, 1);
}

TEST(FlipWinding, SwapsLastTwoCornersAndNegatesDirectionsTwiceGivesBack)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0, 0, 0), At(1, 0, 0, 1, 0), At(0, 1, 0, 0, 1)}, {0, 1, 2});
    model.ComputeNormals();
    model.ComputeTangents();
    const std::vector<ModelOBJ::Vertex> before = model.mVertices;

    model.FlipWinding();
    EXPECT_EQ(model.mIndices, (std::vector<int> {0, 2, 1}));
    ExpectVector(model.mVertices[0].normal, 0, 0, -1);
    ExpectVector(model.mVertices[0].tangent, -1, 0, 0);
    EXPECT_EQ(model.mVertices[0].tangent[3], before[0].tangent[3]);
    ExpectVector(model.mVertices[0].bitangent, 0, 1, 0);

    model.FlipWinding();
    EXPECT_EQ(model.mIndices, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(std::memcmp(model.mVertices.data(), before.data(), before.size() * sizeof(ModelOBJ::Vertex)), 0);
}

TEST(Unload, LeavesTheModelAsAfterConstruction)
{
    ModelOBJ model;
    SetTriangles(model, {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)}, {0, 1, 2});
    model.mFolderPath = "models/";
    model.mMaterialIndexByName["x"] = 0;
    model.GroupMeshes();
    model.ComputeNormals();
    model.Unload();
    EXPECT_EQ(model.GetVertexCount(), 0);
    EXPECT_EQ(model.GetIndexCount(), 0);
    EXPECT_EQ(model.GetMeshCount(), 0);
    EXPECT_FALSE(model.HasNormals());
    EXPECT_TRUE(model.mFolderPath.empty() && model.mMaterials.empty() && model.mMaterialIndexByName.empty());
    EXPECT_TRUE(model.mVertexLookup.firstVertex.empty() && model.mVertexLookup.nextVertex.empty());
}
