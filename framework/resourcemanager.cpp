/*
 * Turns files into GPU resources through a single static instance that uses a device supplied from
 * outside. SetDeviceManager has to run before either load, since LoadTexture dereferences the
 * stored pointer and LoadMesh hands it to Mesh::Create. A model takes two stages: the loader fills
 * a MeshData, then Mesh::Create builds from it with the caller's effect.
 */
#include "resourcemanager.h"

#include <d3dx11.h>

#include "assimploader.h"
#include "checkresult.h"
#include "devicemanager.h"
#include "mesh.h"
#include "meshdata.h"

// Constructed during static initialisation, before the program entry runs, and destroyed
// after it has returned.
ResourceManager ResourceManager::sInstance;

ResourceManager::ResourceManager()
{
    mpLoader = new AssimpLoader;
}

ResourceManager::~ResourceManager()
{
    delete mpLoader;
    mpLoader = NULL;
    // Only the pointer is dropped; the application object owns the device manager.
    mpDeviceManager = NULL;
}

ResourceManager* ResourceManager::GetInstance()
{
    return &sInstance;
}

void ResourceManager::SetDeviceManager(DeviceManager* pDeviceManager)
{
    sInstance.mpDeviceManager = pDeviceManager;
}

ID3D11ShaderResourceView* ResourceManager::LoadTexture(const char* pFilePath)
{
    ID3D11ShaderResourceView* res = NULL;
    HRESULT hr = E_FAIL;
    D3DX11CreateShaderResourceViewFromFileA(mpDeviceManager->mpDevice, pFilePath, NULL, NULL, &res, &hr);
    CheckResult(
        hr, __FILE__, __LINE__,
        L"D3DX11CreateShaderResourceViewFromFileA(mpDeviceManager->mpDevice, pFilePath, NULL, NULL, &res, &hr)");
    if (FAILED(hr))
        return NULL;
    return res;
}

Mesh* ResourceManager::LoadMesh(const char* pFilePath, Effect* pEffect)
{
    MeshData* pMeshData = NULL;
    if (!mpLoader->Load(pFilePath, &pMeshData))
        return NULL;

    Mesh* pMesh = Mesh::Create(pMeshData, mpDeviceManager, pEffect);
    // The mesh keeps nothing of the data, built or not.
    delete pMeshData;
    return pMesh;
}
