// HLSL compilation into byte code blobs, from a file or from memory. Flags1 takes the
// D3D10_SHADER_* (D3DCOMPILE_*) flags, Flags2 the effect flags. pInclude, when given, opens every
// #include; without it a file is looked for next to the one that includes it. With a pump, a
// compile from a file is queued on it (its blobs and *pHResult are written when its device work
// item is processed); the loaders and processors below are the parts of such work items.
#pragma once

#include <d3d11.h>

#include "d3dx11core.h"
#include "d3dx11tex.h"

HRESULT WINAPI D3DX11CompileFromFileA(LPCSTR pSrcFile, CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                      LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                      HRESULT* pHResult);

HRESULT WINAPI D3DX11CompileFromFileW(LPCWSTR pSrcFile, CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                      LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                      HRESULT* pHResult);

#ifdef UNICODE
#define D3DX11CompileFromFile D3DX11CompileFromFileW
#else
#define D3DX11CompileFromFile D3DX11CompileFromFileA
#endif

HRESULT WINAPI D3DX11CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                       CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                       LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                       ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                       HRESULT* pHResult);

// Loaders of a work item's bytes: a file's, or a copy of bytes in memory.
HRESULT WINAPI D3DX11CreateAsyncFileLoaderA(LPCSTR pFileName, ID3DX11DataLoader** ppDataLoader);
HRESULT WINAPI D3DX11CreateAsyncFileLoaderW(LPCWSTR pFileName, ID3DX11DataLoader** ppDataLoader);
HRESULT WINAPI D3DX11CreateAsyncMemoryLoader(LPCVOID pData, SIZE_T cbData, ID3DX11DataLoader** ppDataLoader);

#ifdef UNICODE
#define D3DX11CreateAsyncFileLoader D3DX11CreateAsyncFileLoaderW
#else
#define D3DX11CreateAsyncFileLoader D3DX11CreateAsyncFileLoaderA
#endif

// Processors of image bytes into a texture or a shader-resource view on pDevice (the device
// object is the ID3D11Resource* or ID3D11ShaderResourceView*), or into *pImageInfo.
HRESULT WINAPI D3DX11CreateAsyncTextureProcessor(ID3D11Device* pDevice, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                                 ID3DX11DataProcessor** ppDataProcessor);
HRESULT WINAPI D3DX11CreateAsyncShaderResourceViewProcessor(ID3D11Device* pDevice, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                                            ID3DX11DataProcessor** ppDataProcessor);
HRESULT WINAPI D3DX11CreateAsyncTextureInfoProcessor(D3DX11_IMAGE_INFO* pImageInfo,
                                                     ID3DX11DataProcessor** ppDataProcessor);

// A processor compiling HLSL source bytes named pFileName; *ppCompiledShader and *ppErrorBuffer
// are written when its device object is made (the device object, when asked for, is the shader
// blob too, with its own reference).
HRESULT WINAPI D3DX11CreateAsyncCompilerProcessor(LPCSTR pFileName, CONST D3D10_SHADER_MACRO* pDefines,
                                                  LPD3D10INCLUDE pInclude, LPCSTR pFunctionName, LPCSTR pProfile,
                                                  UINT Flags1, UINT Flags2, ID3D10Blob** ppCompiledShader,
                                                  ID3D10Blob** ppErrorBuffer, ID3DX11DataProcessor** ppDataProcessor);
