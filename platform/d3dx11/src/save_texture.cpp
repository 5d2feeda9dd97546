// D3DX11SaveTextureToFile: a 1D, 2D or 3D texture read back whole (texture_readback.h) and
// written as DDS (every array slice, cube face and mip level) or as PNG, JPEG or BMP (the top
// level of the first slice, converted to 8-bit colour), so that programs can take screenshots of
// a back buffer; D3DX11SaveTextureToMemory gives the same bytes in a blob.
#include <d3dx11.h>

#include <d3dcompiler.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "call_support.h"
#include "image.h"
#include "image_encoder.h"
#include "texture_readback.h"

namespace {

// The texture as the bytes of a file of that format. names lists the required arguments.
HRESULT Encode(const char* function, ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
               D3DX11_IMAGE_FILE_FORMAT format, const char* names, std::vector<uint8_t>& bytes)
{
    if (!pContext || !pSrcTexture) {
        d3dx11::ReportCall(function, std::string(names) + " are required");
        return E_INVALIDARG;
    }
    d3dx11::Image image;
    const HRESULT hr = d3dx11::ReadBack(function, pContext, pSrcTexture, image);
    if (FAILED(hr))
        return hr;
    std::string error;
    if (!d3dx11::EncodeImage(format, image, bytes, error)) {
        d3dx11::ReportCall(function, error);
        return E_FAIL;
    }
    return S_OK;
}

constexpr const char* kFileNames = "pContext, pSrcTexture and pDestFile";

HRESULT Save(const char* function, ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
             D3DX11_IMAGE_FILE_FORMAT format, std::string path)
{
    try {
        std::vector<uint8_t> bytes;
        const HRESULT hr = Encode(function, pContext, pSrcTexture, format, kFileNames, bytes);
        if (FAILED(hr))
            return hr;
        std::replace(path.begin(), path.end(), '\\', '/');
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file && std::fclose(file) != 0)
            return E_FAIL;
        if (!written) {
            d3dx11::ReportCall(function, "cannot write '" + path + "'");
            return E_FAIL;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace

HRESULT WINAPI D3DX11SaveTextureToFileA(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                        D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCSTR pDestFile)
{
    const char* function = "D3DX11SaveTextureToFileA";
    if (!pDestFile) {
        d3dx11::ReportCall(function, std::string(kFileNames) + " are required");
        return E_INVALIDARG;
    }
    return Save(function, pContext, pSrcTexture, DestFormat, pDestFile);
}

HRESULT WINAPI D3DX11SaveTextureToFileW(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                        D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCWSTR pDestFile)
{
    const char* function = "D3DX11SaveTextureToFileW";
    if (!pDestFile) {
        d3dx11::ReportCall(function, std::string(kFileNames) + " are required");
        return E_INVALIDARG;
    }
    return Save(function, pContext, pSrcTexture, DestFormat, d3dx11::Utf8Path(pDestFile));
}

HRESULT WINAPI D3DX11SaveTextureToMemory(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                         D3DX11_IMAGE_FILE_FORMAT DestFormat, ID3D10Blob** ppDestBuf, UINT /*Flags*/)
{
    const char* function = "D3DX11SaveTextureToMemory";
    constexpr const char* names = "pContext, pSrcTexture and ppDestBuf";
    if (!ppDestBuf) {
        d3dx11::ReportCall(function, std::string(names) + " are required");
        return E_INVALIDARG;
    }
    *ppDestBuf = nullptr;
    try {
        std::vector<uint8_t> bytes;
        const HRESULT hr = Encode(function, pContext, pSrcTexture, DestFormat, names, bytes);
        if (FAILED(hr))
            return hr;
        if (FAILED(D3DCreateBlob(bytes.size(), ppDestBuf)))
            return E_OUTOFMEMORY;
        std::memcpy((*ppDestBuf)->GetBufferPointer(), bytes.data(), bytes.size());
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
