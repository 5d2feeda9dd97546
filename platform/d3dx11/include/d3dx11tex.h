// Textures from image files or memory: PNG, JPEG, BMP and TGA (R8G8B8A8_UNORM with a full mip
// chain made on load), and DDS (uncompressed, with its chain completed, or BC1 to BC7 with the
// mip levels the file holds); the load information chooses size, mip levels, usage, bindings
// and format. Textures saved to PNG, JPEG, BMP and DDS files. With a thread pump, a load or an
// image-information call is queued on it (d3dx11core.h).
#pragma once

#include <d3d11.h>

#include "d3dx11core.h"

// "Whatever the default is", and "as the file has it", in the load information's fields.
#define D3DX11_DEFAULT ((UINT)-1)
#define D3DX11_FROM_FILE ((UINT)-3)
#define DXGI_FORMAT_FROM_FILE ((DXGI_FORMAT)-3)

enum D3DX11_FILTER_FLAG {
    D3DX11_FILTER_NONE = 1 << 0,
    D3DX11_FILTER_POINT = 2 << 0,
    D3DX11_FILTER_LINEAR = 3 << 0,
    D3DX11_FILTER_TRIANGLE = 4 << 0,
    D3DX11_FILTER_BOX = 5 << 0,
    D3DX11_FILTER_MIRROR_U = 1 << 16,
    D3DX11_FILTER_MIRROR_V = 2 << 16,
    D3DX11_FILTER_MIRROR_W = 4 << 16,
    D3DX11_FILTER_MIRROR = 7 << 16,
    D3DX11_FILTER_DITHER = 1 << 19,
    D3DX11_FILTER_DITHER_DIFFUSION = 2 << 19,
    D3DX11_FILTER_SRGB_IN = 1 << 21,
    D3DX11_FILTER_SRGB_OUT = 2 << 21,
    D3DX11_FILTER_SRGB = 3 << 21,
};

enum D3DX11_IMAGE_FILE_FORMAT {
    D3DX11_IFF_BMP = 0,
    D3DX11_IFF_JPG = 1,
    D3DX11_IFF_PNG = 3,
    D3DX11_IFF_DDS = 4,
    D3DX11_IFF_TIFF = 10,
    D3DX11_IFF_GIF = 11,
    D3DX11_IFF_WMP = 12,
    D3DX11_IFF_FORCE_DWORD = 0x7fffffff
};

struct D3DX11_IMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT ArraySize;
    UINT MipLevels;
    UINT MiscFlags;
    DXGI_FORMAT Format;
    D3D11_RESOURCE_DIMENSION ResourceDimension;
    D3DX11_IMAGE_FILE_FORMAT ImageFileFormat;
};

struct D3DX11_IMAGE_LOAD_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT FirstMipLevel;
    UINT MipLevels;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CpuAccessFlags;
    UINT MiscFlags;
    DXGI_FORMAT Format;
    UINT Filter;
    UINT MipFilter;
    D3DX11_IMAGE_INFO* pSrcInfo;

    D3DX11_IMAGE_LOAD_INFO()
        : Width(D3DX11_DEFAULT), Height(D3DX11_DEFAULT), Depth(D3DX11_DEFAULT), FirstMipLevel(D3DX11_DEFAULT),
          MipLevels(D3DX11_DEFAULT), Usage((D3D11_USAGE)D3DX11_DEFAULT), BindFlags(D3DX11_DEFAULT),
          CpuAccessFlags(D3DX11_DEFAULT), MiscFlags(D3DX11_DEFAULT), Format(DXGI_FORMAT_FROM_FILE),
          Filter(D3DX11_DEFAULT), MipFilter(D3DX11_DEFAULT), pSrcInfo(NULL)
    {
    }
};

HRESULT WINAPI D3DX11CreateShaderResourceViewFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                       ID3D11ShaderResourceView** ppShaderResourceView,
                                                       HRESULT* pHResult);
HRESULT WINAPI D3DX11CreateShaderResourceViewFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                       ID3D11ShaderResourceView** ppShaderResourceView,
                                                       HRESULT* pHResult);
HRESULT WINAPI D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                                        D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                        ID3D11ShaderResourceView** ppShaderResourceView,
                                                        HRESULT* pHResult);
HRESULT WINAPI D3DX11CreateTextureFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult);
HRESULT WINAPI D3DX11CreateTextureFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult);
HRESULT WINAPI D3DX11CreateTextureFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                             D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                             ID3D11Resource** ppTexture, HRESULT* pHResult);

HRESULT WINAPI D3DX11GetImageInfoFromFileA(LPCSTR pSrcFile, ID3DX11ThreadPump* pPump, D3DX11_IMAGE_INFO* pSrcInfo,
                                           HRESULT* pHResult);
HRESULT WINAPI D3DX11GetImageInfoFromFileW(LPCWSTR pSrcFile, ID3DX11ThreadPump* pPump, D3DX11_IMAGE_INFO* pSrcInfo,
                                           HRESULT* pHResult);
HRESULT WINAPI D3DX11GetImageInfoFromMemory(LPCVOID pSrcData, SIZE_T SrcDataSize, ID3DX11ThreadPump* pPump,
                                            D3DX11_IMAGE_INFO* pSrcInfo, HRESULT* pHResult);

// Writes a 1D, 2D or 3D texture to a file: DDS keeps every array slice, cube face and mip level
// in the texture's format; PNG, JPEG and BMP take the first slice's top level as 8-bit colour.
HRESULT WINAPI D3DX11SaveTextureToFileA(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                        D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCSTR pDestFile);
HRESULT WINAPI D3DX11SaveTextureToFileW(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                        D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCWSTR pDestFile);

// How D3DX11LoadTextureFromTexture copies: the regions of the first level (null: whole), the
// first level and slice of each texture and how many (D3DX11_DEFAULT: as many as both have),
// and the filters for resizing and for the levels the source lacks.
struct D3DX11_TEXTURE_LOAD_INFO {
    D3D11_BOX* pSrcBox;
    D3D11_BOX* pDstBox;
    UINT SrcFirstMip;
    UINT DstFirstMip;
    UINT NumMips;
    UINT SrcFirstElement;
    UINT DstFirstElement;
    UINT NumElements;
    UINT Filter;
    UINT MipFilter;

    D3DX11_TEXTURE_LOAD_INFO()
        : pSrcBox(NULL), pDstBox(NULL), SrcFirstMip(0), DstFirstMip(0), NumMips(D3DX11_DEFAULT), SrcFirstElement(0),
          DstFirstElement(0), NumElements(D3DX11_DEFAULT), Filter(D3DX11_DEFAULT), MipFilter(D3DX11_DEFAULT)
    {
    }
};

// Resizes and converts pSrcTexture's slices and levels into pDstTexture's (default or staging
// usage), as the loader filters images.
HRESULT WINAPI D3DX11LoadTextureFromTexture(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                            D3DX11_TEXTURE_LOAD_INFO* pLoadInfo, ID3D11Resource* pDstTexture);

// The bytes such a file would hold, in a blob; Flags is reserved (0).
HRESULT WINAPI D3DX11SaveTextureToMemory(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                         D3DX11_IMAGE_FILE_FORMAT DestFormat, ID3D10Blob** ppDestBuf, UINT Flags);

#ifdef UNICODE
#define D3DX11CreateShaderResourceViewFromFile D3DX11CreateShaderResourceViewFromFileW
#define D3DX11CreateTextureFromFile D3DX11CreateTextureFromFileW
#define D3DX11GetImageInfoFromFile D3DX11GetImageInfoFromFileW
#define D3DX11SaveTextureToFile D3DX11SaveTextureToFileW
#else
#define D3DX11CreateShaderResourceViewFromFile D3DX11CreateShaderResourceViewFromFileA
#define D3DX11CreateTextureFromFile D3DX11CreateTextureFromFileA
#define D3DX11GetImageInfoFromFile D3DX11GetImageInfoFromFileA
#define D3DX11SaveTextureToFile D3DX11SaveTextureToFileA
#endif
