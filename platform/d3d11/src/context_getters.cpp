// The getters of the geometry, hull and domain stages and the vertex stage's views and samplers,
// the scissor rectangles, and the context's private data. Every object returned gets a reference.
#include "context.h"

#include "buffer.h"
#include "context_slots.h"
#include "states.h"
#include "views.h"

namespace d3d11 {

void Context::GetShaderResources(hlsl::Stage stage, UINT start, UINT count, ID3D11ShaderResourceView** views)
{
    if (!views || !SlotsInRange("GetShaderResources", start, count, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT))
        return;
    for (UINT i = 0; i < count; ++i)
        HandOut<ID3D11ShaderResourceView>(StageOf(stage).resources[start + i], &views[i]);
}

void Context::VSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** pp)
{
    GetShaderResources(hlsl::Stage::Vertex, s, n, pp);
}
void Context::GSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** pp)
{
    GetShaderResources(hlsl::Stage::Geometry, s, n, pp);
}
void Context::HSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** pp)
{
    GetShaderResources(hlsl::Stage::Hull, s, n, pp);
}
void Context::DSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** pp)
{
    GetShaderResources(hlsl::Stage::Domain, s, n, pp);
}
void Context::VSGetSamplers(UINT s, UINT n, ID3D11SamplerState** pp)
{
    GetSamplers(hlsl::Stage::Vertex, s, n, pp);
}
void Context::GSGetSamplers(UINT s, UINT n, ID3D11SamplerState** pp)
{
    GetSamplers(hlsl::Stage::Geometry, s, n, pp);
}
void Context::HSGetSamplers(UINT s, UINT n, ID3D11SamplerState** pp)
{
    GetSamplers(hlsl::Stage::Hull, s, n, pp);
}
void Context::GSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** pp)
{
    GetConstantBuffers(hlsl::Stage::Geometry, s, n, pp);
}
void Context::HSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** pp)
{
    GetConstantBuffers(hlsl::Stage::Hull, s, n, pp);
}
void Context::DSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** pp)
{
    GetConstantBuffers(hlsl::Stage::Domain, s, n, pp);
}

void Context::RSGetScissorRects(UINT* pNumRects, D3D11_RECT* pRects)
{
    if (!pNumRects)
        return;
    if (!pRects) {
        *pNumRects = mScissorCount;
        return;
    }
    for (UINT i = 0; i < *pNumRects; ++i)
        pRects[i] = i < mScissorCount ? mScissors[i] : D3D11_RECT {};
}

HRESULT Context::GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData)
{
    return mPrivateData.Get("ID3D11DeviceContext::GetPrivateData", guid, pDataSize, pData);
}

HRESULT Context::SetPrivateData(REFGUID guid, UINT DataSize, const void* pData)
{
    return mPrivateData.Set("ID3D11DeviceContext::SetPrivateData", guid, DataSize, pData);
}

HRESULT Context::SetPrivateDataInterface(REFGUID guid, const IUnknown* pData)
{
    return mPrivateData.SetInterface("ID3D11DeviceContext::SetPrivateDataInterface", guid, pData);
}

} // namespace d3d11
