#include "meshdata.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

TEST(MeshData, VertexIsThirtyTwoBytesWithoutGaps)
{
    EXPECT_EQ(sizeof(Vertex), 32u);
    EXPECT_EQ(offsetof(Vertex, position), 0u);
    EXPECT_EQ(offsetof(Vertex, normal), 12u);
    EXPECT_EQ(offsetof(Vertex, texCoord), 24u);

    Vertex vertices[3];
    EXPECT_EQ(sizeof(vertices), 96u);
    EXPECT_EQ(reinterpret_cast<char*>(&vertices[2]) - reinterpret_cast<char*>(&vertices[0]), 64);
}

TEST(MeshData, VertexBytesAreLittleEndianFloatsInFieldOrder)
{
    Vertex vertex;
    vertex.position = XMFLOAT3(1.0f, 2.0f, 3.0f);
    vertex.normal = XMFLOAT3(4.0f, 5.0f, 6.0f);
    vertex.texCoord = XMFLOAT2(7.0f, 8.0f);
    float floats[8];
    std::memcpy(floats, &vertex, sizeof(vertex));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(floats[i], static_cast<float>(i + 1));
}

TEST(MeshData, IndicesAreSixteenBitsEach)
{
    WORD indices[5];
    EXPECT_EQ(sizeof(indices), 10u);
    EXPECT_EQ(MaxMeshVertices, 65536);
}

TEST(MeshData, LayoutDescribesPositionNormalAndTexCoordInSlotZero)
{
    struct Expected {
        const char* semantic;
        DXGI_FORMAT format;
        UINT offset;
    };
    const Expected expected[3] = {
        {"POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0},
        {"NORMAL", DXGI_FORMAT_R32G32B32_FLOAT, 12},
        {"TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 24},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(layoutDesc[i].SemanticName, expected[i].semantic);
        EXPECT_EQ(layoutDesc[i].SemanticIndex, 0u);
        EXPECT_EQ(layoutDesc[i].Format, expected[i].format);
        EXPECT_EQ(layoutDesc[i].InputSlot, 0u);
        EXPECT_EQ(layoutDesc[i].AlignedByteOffset, expected[i].offset);
        EXPECT_EQ(layoutDesc[i].InputSlotClass, D3D11_INPUT_PER_VERTEX_DATA);
        EXPECT_EQ(layoutDesc[i].InstanceDataStepRate, 0u);
    }
}

TEST(MeshData, NewSubsetDataHasEmptyPaths)
{
    SubsetData subset;
    EXPECT_TRUE(subset.diffuseMapPath.empty());
    EXPECT_TRUE(subset.normalMapPath.empty());
}

TEST(MeshData, CopiedSubsetDataOwnsItsOwnPaths)
{
    SubsetData source;
    source.startIndex = 6;
    source.indexCount = 9;
    source.shininess = 12.5f;
    source.diffuse = XMFLOAT4(0.1f, 0.2f, 0.3f, 0.4f);
    source.world._42 = 3.0f;
    source.diffuseMapPath = "Assets\\SpaceCar\\body.png";
    source.normalMapPath = "Assets\\SpaceCar\\body_normal.png";

    SubsetData copy = source;
    EXPECT_EQ(copy.startIndex, 6);
    EXPECT_EQ(copy.indexCount, 9);
    EXPECT_EQ(copy.shininess, 12.5f);
    EXPECT_EQ(copy.diffuse.w, 0.4f);
    EXPECT_EQ(copy.world._42, 3.0f);
    copy.diffuseMapPath = "other.png";
    copy.normalMapPath.clear();
    EXPECT_EQ(source.diffuseMapPath, "Assets\\SpaceCar\\body.png");
    EXPECT_EQ(source.normalMapPath, "Assets\\SpaceCar\\body_normal.png");

    SubsetData assigned;
    assigned = source;
    assigned.diffuseMapPath += "x";
    EXPECT_EQ(assigned.normalMapPath, source.normalMapPath);
    EXPECT_EQ(source.diffuseMapPath, "Assets\\SpaceCar\\body.png");
}

TEST(MeshData, NewMeshSubsetHasNoViews)
{
    MeshSubset subset;
    EXPECT_EQ(subset.mpDiffuseMap, nullptr);
    EXPECT_EQ(subset.mpNormalMap, nullptr);
}

TEST(MeshData, NewMeshDataIsEmptyAndFreesWhatItHolds)
{
    MeshData* pMeshData = new MeshData;
    EXPECT_EQ(pMeshData->vertices, nullptr);
    EXPECT_EQ(pMeshData->vertexCount, 0);
    EXPECT_EQ(pMeshData->indices, nullptr);
    EXPECT_EQ(pMeshData->indexCount, 0);
    EXPECT_EQ(pMeshData->subsetCount, 0);
    EXPECT_EQ(pMeshData->subsets, nullptr);
    pMeshData->vertices = new Vertex[4];
    pMeshData->indices = new WORD[6];
    pMeshData->subsets = new SubsetData[1];
    pMeshData->subsets[0].diffuseMapPath = "a path long enough to live on the heap, not in the string";
    delete pMeshData; // the sanitizer build reports a leak if the arrays stayed behind
}

} // namespace
