#include "modelobj.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(ModelOBJRecords, VertexIsFifteenFloatsInOrderWithoutGaps)
{
    EXPECT_EQ(sizeof(ModelOBJ::Vertex), 60u);
    EXPECT_EQ(offsetof(ModelOBJ::Vertex, position), 0u);
    EXPECT_EQ(offsetof(ModelOBJ::Vertex, texCoord), 12u);
    EXPECT_EQ(offsetof(ModelOBJ::Vertex, normal), 20u);
    EXPECT_EQ(offsetof(ModelOBJ::Vertex, tangent), 32u);
    EXPECT_EQ(offsetof(ModelOBJ::Vertex, bitangent), 48u);
}

TEST(ModelOBJRecords, FreshModelIsEmpty)
{
    const ModelOBJ model;
    EXPECT_EQ(model.GetVertexCount(), 0);
    EXPECT_EQ(model.GetIndexCount(), 0);
    EXPECT_EQ(model.GetMeshCount(), 0);
    EXPECT_FALSE(model.HasNormals());
    EXPECT_FALSE(model.mHasPositions || model.mHasTexCoords || model.mHasTangents);
    EXPECT_EQ(model.mPositionCount + model.mTexCoordCount + model.mNormalCount, 0);
    EXPECT_EQ(model.mTriangleCount + model.mMaterialCount + model.mMeshCount, 0);
    EXPECT_EQ(model.mCenter[0] + model.mCenter[1] + model.mCenter[2], 0.0f);
    EXPECT_EQ(model.mWidth + model.mHeight + model.mLength + model.mRadius, 0.0f);
    EXPECT_TRUE(model.mFolderPath.empty());
    EXPECT_TRUE(model.mMaterials.empty());
    EXPECT_TRUE(model.mMaterialIndexByName.empty());
}

TEST(ModelOBJRecords, IndicesAreContiguousThreePerTriangle)
{
    ModelOBJ model;
    model.mIndices = {0, 1, 2, 2, 1, 3};
    model.mTriangleCount = 2;
    ASSERT_EQ(model.GetIndexCount(), 6);
    const int* indices = model.GetIndices();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], model.mIndices[static_cast<size_t>(i)]);
}
