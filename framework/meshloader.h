// How a model file becomes a MeshData: the interface the resource manager loads meshes through.
#pragma once

struct MeshData;

class IMeshLoader
{
public:
    // True when the file was read: *ppMeshData then holds a new MeshData that belongs to the
    // caller. False leaves *ppMeshData as it was.
    virtual bool Load(const char* pFilename, MeshData** ppMeshData) = 0;
    virtual ~IMeshLoader() {}
};
