// The GPU form of a model: one vertex buffer, one buffer of 16-bit indices, an input layout
// matched to an effect's vertex shader, and subsets drawn each with its own material.
#pragma once

#include <windows.h>
#include <d3d11.h>

#include "meshdata.h"

class DeviceManager;
class Effect;

class Mesh
{
public:
    // Null, after the failure trace, when a buffer or the input layout cannot be made.
    // A texture that cannot be loaded leaves its view null and does not stop the build.
    static Mesh* Create(MeshData* pMeshData, DeviceManager* pDeviceManager, Effect* pEffect);
    // Builds the mesh straight from an OBJ file and its material library; textures are looked
    // for in the model's folder. Null, after one trace, when anything cannot be made or the
    // model has more vertices than 16-bit indices address.
    static Mesh* CreateFromOBJ(DeviceManager* pDeviceManager, const char* pFilename, Effect* pEffect);

    void Release();

    int GetVertexCount() const { return mVertexCount; }
    int GetIndexCount() const { return mIndexCount; }
    int GetSubsetCount() const { return mSubsetCount; }
    MeshSubset* GetSubset(int index) const { return &mpSubsets[index]; }

    void DrawSubset(int index);
    void Draw();
    // The same draws as three-control-point patches, for effects with hull and domain shaders.
    void DrawSubsetPatches(int index);
    void DrawPatches();

    DeviceManager* mpDeviceManager = NULL;
    ID3D11Buffer* mpVertexBuffer = NULL;
    ID3D11Buffer* mpIndexBuffer = NULL;
    MeshSubset* mpSubsets = NULL;
    int mVertexCount = 0;
    int mIndexCount = 0;
    int mSubsetCount = 0;
    ID3D11InputLayout* mpLayout = NULL;

private:
    void DrawIndexRange(D3D11_PRIMITIVE_TOPOLOGY topology, int indexCount, int startIndex);
};
