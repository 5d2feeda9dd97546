#include "texture_surface.h"

#include "debug_message.h"
#include "device.h"
#include "texture.h"

namespace d3d11 {

namespace {

// The Direct3D map type of a DXGI_MAP_* combination; false for combinations DXGI refuses
// (discarding without writing, discarding what is also read, no access at all).
bool MapTypeOf(UINT flags, D3D11_MAP& type)
{
    switch (flags) {
    case DXGI_MAP_READ: type = D3D11_MAP_READ; return true;
    case DXGI_MAP_WRITE: type = D3D11_MAP_WRITE; return true;
    case DXGI_MAP_READ | DXGI_MAP_WRITE: type = D3D11_MAP_READ_WRITE; return true;
    case DXGI_MAP_WRITE | DXGI_MAP_DISCARD: type = D3D11_MAP_WRITE_DISCARD; return true;
    default: return false;
    }
}

} // namespace

bool TextureSurface::Offered(const Texture& texture)
{
    const TextureDesc& desc = texture.Desc();
    return desc.Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D && desc.MipLevels == 1 && desc.ArraySize == 1;
}

TextureSurface::TextureSurface(ID3D11Texture2D& owner, Texture& texture)
    : ComFace(owner), mOwner(owner), mTexture(texture)
{
}

HRESULT TextureSurface::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData)
{
    return mOwner.SetPrivateData(Name, DataSize, pData);
}

HRESULT TextureSurface::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown)
{
    return mOwner.SetPrivateDataInterface(Name, pUnknown);
}

HRESULT TextureSurface::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData)
{
    return mOwner.GetPrivateData(Name, pDataSize, pData);
}

// A texture's surface belongs to the device that created the texture.
HRESULT TextureSurface::GetParent(REFIID riid, void** ppParent)
{
    return DeviceInterface(mTexture.Owner())->QueryInterface(riid, ppParent);
}

HRESULT TextureSurface::GetDevice(REFIID riid, void** ppDevice)
{
    return DeviceInterface(mTexture.Owner())->QueryInterface(riid, ppDevice);
}

HRESULT TextureSurface::GetDesc(DXGI_SURFACE_DESC* pDesc)
{
    if (!pDesc) {
        Report("IDXGISurface::GetDesc: pDesc is null");
        return E_INVALIDARG;
    }
    const TextureDesc& desc = mTexture.Desc();
    *pDesc = {desc.Width, desc.Height, desc.Format, desc.SampleDesc};
    return S_OK;
}

HRESULT TextureSurface::Map(DXGI_MAPPED_RECT* pLockedRect, UINT MapFlags)
{
    if (!pLockedRect) {
        Report("IDXGISurface::Map: pLockedRect is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    D3D11_MAP type {};
    if (!MapTypeOf(MapFlags, type)) {
        Report("IDXGISurface::Map: MapFlags 0x%X is not DXGI_MAP_READ and/or DXGI_MAP_WRITE, or DXGI_MAP_WRITE | "
               "DXGI_MAP_DISCARD",
               MapFlags);
        return DXGI_ERROR_INVALID_CALL;
    }
    const HRESULT valid = mTexture.ValidateMap(0, type, 0);
    if (FAILED(valid))
        return valid;
    D3D11_MAPPED_SUBRESOURCE mapped {};
    const HRESULT result = mTexture.Map(0, type, 0, mapped);
    if (FAILED(result))
        return result;
    pLockedRect->Pitch = static_cast<INT>(mapped.RowPitch);
    pLockedRect->pBits = static_cast<BYTE*>(mapped.pData);
    return S_OK;
}

HRESULT TextureSurface::Unmap()
{
    if (!mTexture.IsMapped(0)) {
        Report("IDXGISurface::Unmap: the surface is not mapped");
        return DXGI_ERROR_INVALID_CALL;
    }
    mTexture.Unmap(0);
    mTexture.MarkWritten();
    return S_OK;
}

} // namespace d3d11
