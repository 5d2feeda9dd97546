// The two halves of every texture call: the image bytes decoded into a texture's contents with
// the load information applied (on the caller's thread, or a pump's processing thread), and the
// texture, or a view of it, made on the device from those contents.
#pragma once

#include <d3dx11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "load_info.h"

namespace d3dx11 {

// function and name (where the bytes came from) appear in the debugger line of a failure.
HRESULT PrepareTexture(const char* function, const uint8_t* data, size_t size, const std::string& name,
                       const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, TextureContents& contents);

// The texture (1D for a 1D image, 3D for a volume), or with ppView a view of it (the view keeps
// the texture alive) in place of the texture.
HRESULT CreateTexture(ID3D11Device* pDevice, const TextureContents& contents, ID3D11Resource** ppTexture,
                      ID3D11ShaderResourceView** ppView);

// A whole image file (or shader source) of at most maxBytes, failures as Windows' loader gives
// them: D3D11_ERROR_FILE_NOT_FOUND for what cannot be opened as a file.
HRESULT ReadSourceFile(const char* function, const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

} // namespace d3dx11
