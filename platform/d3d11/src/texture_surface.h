// IDXGISurface of a 2D texture with one mip level and one array slice: a face of the texture
// object itself (one reference count, one identity, one set of private data) whose Map and
// Unmap are those of the texture's only subresource.
#pragma once

#include <d3d11.h>

#include "com_face.h"

namespace d3d11 {

class Texture;

class TextureSurface final : public com::ComFace<IDXGISurface> {
public:
    // Whether a texture of this description has the face.
    static bool Offered(const Texture& texture);

    TextureSurface(ID3D11Texture2D& owner, Texture& texture);

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** ppDevice) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE Map(DXGI_MAPPED_RECT* pLockedRect, UINT MapFlags) override;
    HRESULT STDMETHODCALLTYPE Unmap() override;

private:
    ID3D11Texture2D& mOwner;
    Texture& mTexture;
};

} // namespace d3d11
