// The records that carry a model from the code that reads it to the GPU mesh that draws it.
#pragma once

#include <windows.h>
#include <d3d11.h>
#include <xnamath.h>

#include <string>

// The vertex format of every mesh, identical in system memory and in the vertex buffer.
struct Vertex
{
    XMFLOAT3 position;
    XMFLOAT3 normal;
    // Direct3D convention: origin at the top left of the image.
    XMFLOAT2 texCoord;
};

// The input layout of Vertex: position, normal and texture coordinate in slot 0.
extern const D3D11_INPUT_ELEMENT_DESC layoutDesc[3];

// Indices are 16 bits wide (DXGI_FORMAT_R16_UINT), so a mesh addresses at most this many vertices.
const int MaxMeshVertices = 65536;

// One drawn piece of a model, as a loader found it.
struct SubsetData
{
    int startIndex = 0;
    int indexCount = 0;
    // World matrix of the node that referenced the piece; a point is transformed as p * world.
    XMFLOAT4X4 world = XMFLOAT4X4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    XMFLOAT4 diffuse = XMFLOAT4(0, 0, 0, 0);
    XMFLOAT4 specular = XMFLOAT4(0, 0, 0, 0);
    XMFLOAT4 ambient = XMFLOAT4(0, 0, 0, 0);
    XMFLOAT4 emissive = XMFLOAT4(0, 0, 0, 0);
    float shininess = 0.0f;
    // Ready to open: the model's folder already in front; empty when there is no such texture.
    std::string diffuseMapPath;
    std::string normalMapPath;
};

// A model in system memory, as a loader returns it: one vertex array, one index array in which
// every piece's indices already address the whole vertex array, and the pieces. Owns its arrays.
struct MeshData
{
    MeshData() = default;
    ~MeshData();
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    Vertex* vertices = NULL;
    int vertexCount = 0;
    WORD* indices = NULL;
    int indexCount = 0;
    int subsetCount = 0;
    SubsetData* subsets = NULL;
};

// One drawn piece of a GPU mesh; each view holds one reference owned by the subset.
struct MeshSubset
{
    MeshSubset();

    int startIndex;
    int indexCount;
    ID3D11ShaderResourceView* mpDiffuseMap;
    ID3D11ShaderResourceView* mpNormalMap;
    XMFLOAT4 diffuse;
    XMFLOAT4 specular;
    float shininess;
};
