/*
 * Defines the input layout shared by the meshes, checks at compile time that it fits Vertex, and
 * handles the lifetime of the model records.
 */
#include "meshdata.h"

#include <cstddef>

// The fifth value is the byte offset: normal follows three 4-byte floats at 12, and texCoord
// follows six at 24.
const D3D11_INPUT_ELEMENT_DESC layoutDesc[3] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

static_assert(sizeof(Vertex) == 32, "a vertex is 32 bytes in the vertex buffer");
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, texCoord) == 24,
              "vertex fields sit where layoutDesc says");
static_assert(sizeof(WORD) == 2, "indices are 16 bits wide");

MeshData::~MeshData()
{
    delete[] vertices;
    delete[] indices;
    delete[] subsets;
}

MeshSubset::MeshSubset()
    : startIndex(0), indexCount(0), mpDiffuseMap(NULL), mpNormalMap(NULL), diffuse(0, 0, 0, 0), specular(0, 0, 0, 0),
      shininess(0.0f)
{
}
