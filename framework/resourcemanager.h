// The one process-wide access point for loading resources from files: images become texture
// views, model files become meshes through the mesh loader it owns. Nothing is cached.
#pragma once

#include <windows.h>
#include <d3d11.h>

class DeviceManager;
class Effect;
class IMeshLoader;
class Mesh;

class ResourceManager
{
public:
    static ResourceManager* GetInstance();
    static void SetDeviceManager(DeviceManager* pDeviceManager);

    // A new mesh owned by the caller, or null: no message when the file cannot be read, one
    // trace when a GPU object of the mesh cannot be made.
    Mesh* LoadMesh(const char* pFilePath, Effect* pEffect);
    // A new view holding one reference, or null after one trace.
    ID3D11ShaderResourceView* LoadTexture(const char* pFilePath);

    IMeshLoader* mpLoader = NULL;
    DeviceManager* mpDeviceManager = NULL;

private:
    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    static ResourceManager sInstance;
};
