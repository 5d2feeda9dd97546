// The loaders and processors behind the calls that take a thread pump, and the queueing of one
// work item. function names the call in the debugger lines of failures.
#pragma once

#include <d3dx11.h>

#include <cstdint>
#include <string>

namespace d3dx11 {

// Each throws std::bad_alloc when it cannot be made.
ID3DX11DataLoader* NewFileLoader(const char* function, const std::string& path, uint64_t maxBytes);
ID3DX11DataLoader* NewMemoryLoader(const void* data, size_t size);
ID3DX11DataProcessor* NewTextureProcessor(const char* function, ID3D11Device* device,
                                          const D3DX11_IMAGE_LOAD_INFO* loadInfo, bool view);
ID3DX11DataProcessor* NewInfoProcessor(const char* function, D3DX11_IMAGE_INFO* info);
ID3DX11DataProcessor* NewCompilerProcessor(const char* fileName, const D3D10_SHADER_MACRO* defines,
                                           ID3DInclude* include, const char* functionName, const char* profile,
                                           UINT flags1, UINT flags2, ID3D10Blob** shader, ID3D10Blob** errors);

// Adds the item to the pump; when that fails, loader and processor are destroyed. Either may be
// null (not made for want of memory): then both are destroyed and E_OUTOFMEMORY returned.
HRESULT QueueWorkItem(ID3DX11ThreadPump* pump, ID3DX11DataLoader* loader, ID3DX11DataProcessor* processor,
                      HRESULT* pHResult, void** ppDeviceObject);

} // namespace d3dx11
