// Mesh::CreateFromOBJ: a GPU mesh straight from a Wavefront OBJ file, read with ModelOBJ
// instead of a mesh loader.
#include "mesh.h"

#include <stdio.h>

#include <string>
#include <vector>

#include <d3dx11.h>

#include "checkresult.h"
#include "devicemanager.h"
#include "effect.h"
#include "modelobj.h"

// Everything the factory made that has not reached the mesh's subsets yet, and the mesh.
static Mesh* Abandon(Mesh* pMesh, MeshSubset& material, ModelOBJ* pModel)
{
    // When a normal map fails to load, the diffuse view loaded just before it exists only in
    // material, as the mesh's own subset still holds nulls. Releasing the mesh alone would leak
    // that view.
    SafeRelease(material.mpDiffuseMap);
    SafeRelease(material.mpNormalMap);
    pMesh->Release();
    delete pMesh;
    pModel->Unload();
    delete pModel;
    return NULL;
}

Mesh* Mesh::CreateFromOBJ(DeviceManager* pDeviceManager, const char* pFilename, Effect* pEffect)
{
    std::string fileNameStr = pFilename;
    std::string folder;
    // Accepts either slash and keeps what precedes the last one: "models/tank.obj" gives the
    // folder "models\", and a bare "tank.obj" gives ".\". Texture names from the material library
    // are appended to this.
    size_t separator = fileNameStr.find_last_of("/\\");
    if (separator != std::string::npos)
        folder = fileNameStr.substr(0, separator) + "\\";
    else
        folder = ".\\";

    Mesh* pMesh = new Mesh;
    pMesh->mpDeviceManager = pDeviceManager;
    pMesh->mpVertexBuffer = NULL;
    pMesh->mpIndexBuffer = NULL;
    pMesh->mpLayout = NULL;

    // Not traced here: the platform's own validation says why the layout does not fit.
    HRESULT hr = pMesh->mpDeviceManager->mpDevice->CreateInputLayout(
        layoutDesc, 3, pEffect->GetByteCodeBufferPointer(), pEffect->GetByteCodeBufferSize(), &pMesh->mpLayout);
    // No model exists yet at this point, so the mesh is cleaned up by hand instead of through
    // Abandon, which also unloads a ModelOBJ.
    if (hr != S_OK)
    {
        pMesh->Release();
        delete pMesh;
        return NULL;
    }

    ModelOBJ* pModel = new ModelOBJ;
    // Declared ahead of the first Abandon call so that every exit can pass it; until a texture is
    // loaded its views are null.
    MeshSubset material;
    const bool loaded = pModel->LoadFromFile(pFilename, true);
    // Problems are written out before the result is tested, because a model can load and still
    // have skipped faces, and because a failed load deletes the model together with its messages.
    for (size_t i = 0; i < pModel->mProblems.size(); ++i)
    {
        const std::string line = "Mesh::CreateFromOBJ: " + pModel->mProblems[i] + "\n";
        OutputDebugStringA(line.c_str());
    }
    if (!loaded)
        return Abandon(pMesh, material, pModel);

    pMesh->mVertexCount = pModel->GetVertexCount();
    // With 65536 vertices the highest index is 65535, the largest value a WORD holds. One vertex
    // more would need index 65536, which the mask below would turn into 0.
    if (pMesh->mVertexCount > MaxMeshVertices)
    {
        char line[512];
        snprintf(line, sizeof(line), "Mesh::CreateFromOBJ: %s has %d vertices; 16-bit indices address at most %d\n",
                 pFilename, pMesh->mVertexCount, MaxMeshVertices);
        OutputDebugStringA(line);
        return Abandon(pMesh, material, pModel);
    }
    // Copied field by field because the two layouts differ: ModelOBJ::Vertex is fifteen floats
    // with texCoord ahead of normal, while the GPU vertex is eight floats with normal first.
    // Tangents and bitangents are dropped.
    std::vector<Vertex> vertices(pMesh->mVertexCount);
    for (int i = 0; i < pMesh->mVertexCount; ++i)
    {
        const ModelOBJ::Vertex& source = pModel->GetVertex(i);
        vertices[i].position = XMFLOAT3(source.position[0], source.position[1], source.position[2]);
        vertices[i].normal = XMFLOAT3(source.normal[0], source.normal[1], source.normal[2]);
        vertices[i].texCoord = XMFLOAT2(source.texCoord[0], source.texCoord[1]);
    }

    D3D11_BUFFER_DESC bd = {};
    bd.ByteWidth = sizeof(Vertex) * pMesh->mVertexCount;
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    bd.CPUAccessFlags = 0;
    bd.MiscFlags = 0;
    D3D11_SUBRESOURCE_DATA initData = {};
    initData.pSysMem = vertices.data();
    hr = pMesh->mpDeviceManager->mpDevice->CreateBuffer(&bd, &initData, &pMesh->mpVertexBuffer);
    CheckResult(hr, __FILE__, __LINE__,
                L"hr = pMesh->mpDeviceManager->mpDevice->CreateBuffer( &bd, &initData, &pMesh->mpVertexBuffer )");
    if (FAILED(hr))
        return Abandon(pMesh, material, pModel);

    pMesh->mIndexCount = pModel->GetIndexCount();
    std::vector<WORD> indices(pMesh->mIndexCount);
    const int* pModelIndices = pModel->GetIndices();
    // The model keeps int indices, so they are narrowed one by one. The vertex limit checked above
    // means that no index into the vertex array loses bits here.
    for (int i = 0; i < pMesh->mIndexCount; ++i)
        indices[i] = (WORD)(pModelIndices[i] & 0xFFFF);

    D3D11_BUFFER_DESC ibd = {};
    ibd.ByteWidth = sizeof(WORD) * pMesh->mIndexCount;
    ibd.Usage = D3D11_USAGE_DEFAULT;
    ibd.BindFlags = D3D11_BIND_INDEX_BUFFER;
    ibd.CPUAccessFlags = 0;
    ibd.MiscFlags = 0;
    D3D11_SUBRESOURCE_DATA initIndexData = {};
    initIndexData.pSysMem = indices.data();
    hr = pMesh->mpDeviceManager->mpDevice->CreateBuffer(&ibd, &initIndexData, &pMesh->mpIndexBuffer);
    CheckResult(hr, __FILE__, __LINE__,
                L"hr = pMesh->mpDeviceManager->mpDevice->CreateBuffer( &ibd, &initIndexData, &pMesh->mpIndexBuffer )");
    if (FAILED(hr))
        return Abandon(pMesh, material, pModel);

    pMesh->mSubsetCount = pModel->GetMeshCount();
    // The count and the array are both in place before any texture is loaded, so from here on
    // Abandon can have the mesh release the subsets stored so far.
    pMesh->mpSubsets = new MeshSubset[pMesh->mSubsetCount];
    for (int i = 0; i < pMesh->mSubsetCount; ++i)
    {
        const ModelOBJ::Mesh& modelMesh = pModel->GetMesh(i);
        // Points to a material held outside the mesh, so its values are copied into the subset
        // before the model is unloaded.
        const ModelOBJ::Material* mate = modelMesh.material;
        material = MeshSubset();
        material.startIndex = modelMesh.firstIndex;
        // The draw calls count indices, not triangles: a run of 12 triangles becomes 36.
        material.indexCount = modelMesh.numTriangles * 3;
        material.diffuse = XMFLOAT4(mate->diffuseColor[0], mate->diffuseColor[1], mate->diffuseColor[2],
                                    mate->diffuseColor[3]);
        material.specular = XMFLOAT4(mate->specularColor[0], mate->specularColor[1], mate->specularColor[2],
                                     mate->specularColor[3]);
        material.shininess = mate->shininess;

        if (!mate->diffuseMapFilename.empty())
        {
            std::string assetFileName = folder + mate->diffuseMapFilename;
            hr = D3DX11CreateShaderResourceViewFromFileA(pMesh->mpDeviceManager->mpDevice, assetFileName.c_str(), NULL,
                                                         NULL, &material.mpDiffuseMap, NULL);
            CheckResult(hr, __FILE__, __LINE__,
                        L"hr = D3DX11CreateShaderResourceViewFromFileA(pMesh->mpDeviceManager->mpDevice, "
                        L"assetFileName.c_str(), NULL, NULL, &material.mpDiffuseMap, NULL)");
            // Unlike in Mesh::Create, a texture that cannot be loaded ends the whole build here.
            if (FAILED(hr))
                return Abandon(pMesh, material, pModel);
        }
        if (!mate->bumpMapFilename.empty())
        {
            std::string assetFileName = folder + mate->bumpMapFilename;
            hr = D3DX11CreateShaderResourceViewFromFileA(pMesh->mpDeviceManager->mpDevice, assetFileName.c_str(), NULL,
                                                         NULL, &material.mpNormalMap, NULL);
            CheckResult(hr, __FILE__, __LINE__,
                        L"hr = D3DX11CreateShaderResourceViewFromFileA(pMesh->mpDeviceManager->mpDevice, "
                        L"assetFileName.c_str(), NULL, NULL, &material.mpNormalMap, NULL)");
            if (FAILED(hr))
                return Abandon(pMesh, material, pModel);
        }
        // A plain struct copy adds no reference to the views, so ownership moves to the mesh. If
        // material kept its pointers, a failure in the next subset would make Abandon release the
        // same views twice.
        pMesh->mpSubsets[i] = material;
        // The stored subset owns the views now.
        material = MeshSubset();
    }

    // The buffers and subsets hold their own copies by now, so nothing in the mesh depends on the
    // model any longer.
    pModel->Unload();
    delete pModel;
    return pMesh;
}
