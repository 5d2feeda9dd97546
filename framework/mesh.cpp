/*
 * Turns a MeshData into Direct3D 11 buffers and subsets, and issues the indexed draws for them.
 * Create makes the input layout, the vertex buffer, the index buffer and then the subsets, and a
 * failure in one of the first three discards the partial mesh through Abandon. The four public
 * draw methods differ only in topology and index range and all end in DrawIndexRange. Shaders and
 * material values are not bound here, so the caller sets them, for instance with Effect::Apply,
 * before drawing.
 */
#include "mesh.h"

#include "checkresult.h"
#include "devicemanager.h"
#include "effect.h"
#include "resourcemanager.h"

// A mesh whose build stopped part-way lets go of whatever it made so far.
static Mesh* Abandon(Mesh* pMesh)
{
    pMesh->Release();
    delete pMesh;
    return NULL;
}

Mesh* Mesh::Create(MeshData* pMeshData, DeviceManager* pDeviceManager, Effect* pEffect)
{
    Mesh* pMesh = new Mesh;
    pMesh->mpDeviceManager = pDeviceManager;

    // The effect must already hold vertex shader byte code, since the layout is checked against
    // that shader's inputs. The 3 is the number of elements in layoutDesc.
    HRESULT hr = pDeviceManager->mpDevice->CreateInputLayout(layoutDesc, 3, pEffect->GetByteCodeBufferPointer(),
                                                             pEffect->GetByteCodeBufferSize(), &pMesh->mpLayout);
    CheckResult(
        hr, __FILE__, __LINE__,
        L"hr = pDeviceManager->mpDevice->CreateInputLayout( layoutDesc, 3, pEffect->GetByteCodeBufferPointer(), "
        L"pEffect->GetByteCodeBufferSize(), &pMesh->mpLayout )");
    if (FAILED(hr))
        return Abandon(pMesh);

    pMesh->mVertexCount = pMeshData->vertexCount;
    D3D11_BUFFER_DESC bd = {};
    // The size is in bytes: 24 vertices of 32 bytes give 768. The device copies the data during
    // CreateBuffer, so pMeshData remains the caller's to free.
    bd.ByteWidth = sizeof(Vertex) * pMesh->mVertexCount;
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    bd.CPUAccessFlags = 0;
    bd.MiscFlags = 0;
    D3D11_SUBRESOURCE_DATA initData = {};
    initData.pSysMem = pMeshData->vertices;
    hr = pDeviceManager->mpDevice->CreateBuffer(&bd, &initData, &pMesh->mpVertexBuffer);
    CheckResult(hr, __FILE__, __LINE__,
                L"hr = pDeviceManager->mpDevice->CreateBuffer( &bd, &initData, &pMesh->mpVertexBuffer )");
    if (FAILED(hr))
        return Abandon(pMesh);

    pMesh->mIndexCount = pMeshData->indexCount;
    D3D11_BUFFER_DESC ibd = {};
    ibd.ByteWidth = sizeof(WORD) * pMesh->mIndexCount;
    ibd.Usage = D3D11_USAGE_DEFAULT;
    ibd.BindFlags = D3D11_BIND_INDEX_BUFFER;
    ibd.CPUAccessFlags = 0;
    ibd.MiscFlags = 0;
    D3D11_SUBRESOURCE_DATA initIndexData = {};
    initIndexData.pSysMem = pMeshData->indices;
    hr = pDeviceManager->mpDevice->CreateBuffer(&ibd, &initIndexData, &pMesh->mpIndexBuffer);
    CheckResult(hr, __FILE__, __LINE__,
                L"hr = pDeviceManager->mpDevice->CreateBuffer( &ibd, &initIndexData, &pMesh->mpIndexBuffer )");
    if (FAILED(hr))
        return Abandon(pMesh);

    pMesh->mSubsetCount = pMeshData->subsetCount;
    // The MeshSubset constructor nulls both views, so a subset without a texture path, or one not
    // yet filled, holds nothing to release.
    pMesh->mpSubsets = new MeshSubset[pMesh->mSubsetCount];
    for (int i = 0; i < pMesh->mSubsetCount; ++i)
    {
        const SubsetData& subset = pMeshData->subsets[i];
        MeshSubset& meshPart = pMesh->mpSubsets[i];
        meshPart.startIndex = subset.startIndex;
        meshPart.indexCount = subset.indexCount;
        meshPart.diffuse = subset.diffuse;
        meshPart.specular = subset.specular;
        meshPart.shininess = subset.shininess;
        if (!subset.diffuseMapPath.empty())
            meshPart.mpDiffuseMap = ResourceManager::GetInstance()->LoadTexture(subset.diffuseMapPath.c_str());
        if (!subset.normalMapPath.empty())
            meshPart.mpNormalMap = ResourceManager::GetInstance()->LoadTexture(subset.normalMapPath.c_str());
    }
    return pMesh;
}

void Mesh::DrawIndexRange(D3D11_PRIMITIVE_TOPOLOGY topology, int indexCount, int startIndex)
{
    ID3D11DeviceContext* pContext = mpDeviceManager->mpContext;
    // The format must match the WORD indices written at creation. The mesh's complete input state
    // is bound again for each draw, so drawing another mesh in between does no harm.
    pContext->IASetIndexBuffer(mpIndexBuffer, DXGI_FORMAT_R16_UINT, 0);
    pContext->IASetInputLayout(mpLayout);
    UINT stride = sizeof(Vertex);
    UINT offset = 0;
    pContext->IASetVertexBuffers(0, 1, &mpVertexBuffer, &stride, &offset);
    pContext->IASetPrimitiveTopology(topology);
    // The base vertex is 0 because the indices of a subset already address the whole vertex
    // buffer.
    pContext->DrawIndexed(indexCount, startIndex, 0);
    ++mpDeviceManager->mDrawCalls;
}

void Mesh::DrawSubset(int index)
{
    DrawIndexRange(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, mpSubsets[index].indexCount, mpSubsets[index].startIndex);
}

void Mesh::Draw()
{
    DrawIndexRange(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, mIndexCount, 0);
}

void Mesh::DrawSubsetPatches(int index)
{
    DrawIndexRange(D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, mpSubsets[index].indexCount,
                   mpSubsets[index].startIndex);
}

void Mesh::DrawPatches()
{
    DrawIndexRange(D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, mIndexCount, 0);
}

void Mesh::Release()
{
    SafeRelease(mpVertexBuffer);
    SafeRelease(mpIndexBuffer);
    SafeRelease(mpLayout);
    // A mesh abandoned before its subsets were made has a count of 0 and a null array, so the loop
    // is skipped and delete[] does nothing.
    for (int i = 0; i < mSubsetCount; ++i)
    {
        SafeRelease(mpSubsets[i].mpDiffuseMap);
        SafeRelease(mpSubsets[i].mpNormalMap);
    }
    delete[] mpSubsets;
    mpSubsets = NULL;
    // Zeroed with the pointer, so that a second Release does not walk the deleted array.
    mSubsetCount = 0;
}
