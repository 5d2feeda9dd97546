// The parts of our byte code that Direct3D's blob-part calls name. A signature part is byte code
// of the same form that keeps the signatures and an empty SPIR-V module: input layouts accept
// it as they accept the whole shader, and no shader can be made from it.
#include <d3dcompiler.h>

#include <spirv_cross/spirv.h>

#include <new>
#include <string>

#include "blob.h"
#include "hlsl/bytecode.h"

namespace {

void Report(const std::string& text)
{
    OutputDebugStringA(("D3DGetBlobPart: " + text + "\n").c_str());
}

} // namespace

HRESULT WINAPI D3DGetBlobPart(LPCVOID pSrcData, SIZE_T SrcDataSize, D3D_BLOB_PART Part, UINT Flags, ID3DBlob** ppPart)
{
    if (!ppPart) {
        Report("ppPart is required");
        return E_INVALIDARG;
    }
    *ppPart = nullptr;
    if (Flags != 0) {
        Report("Flags " + std::to_string(Flags) + " must be 0");
        return E_INVALIDARG;
    }
    try {
        hlsl::Bytecode shader;
        if (!pSrcData || !hlsl::Deserialize(pSrcData, SrcDataSize, shader)) {
            Report("pSrcData is not compiled byte code");
            return E_INVALIDARG;
        }
        hlsl::Bytecode part;
        part.stage = shader.stage;
        part.profile = shader.profile;
        part.entryPoint = shader.entryPoint;
        part.spirv = {SpvMagicNumber, 0x00010000u, 0, 1, 0};
        switch (Part) {
        case D3D_BLOB_INPUT_SIGNATURE_BLOB: part.inputs = shader.inputs; break;
        case D3D_BLOB_OUTPUT_SIGNATURE_BLOB: part.outputs = shader.outputs; break;
        case D3D_BLOB_INPUT_AND_OUTPUT_SIGNATURE_BLOB:
        case D3D_BLOB_ALL_SIGNATURE_BLOB:
            part.inputs = shader.inputs;
            part.outputs = shader.outputs;
            break;
        default:
            // Patch-constant signatures, debug information, PDBs, private data, root signatures
            // and the rest are not in our byte code.
            Report("the byte code has no part " + std::to_string(static_cast<int>(Part)));
            return E_FAIL;
        }
        *ppPart = d3dcompiler::CreateBlob(hlsl::Serialize(part));
    } catch (const std::bad_alloc&) {
        *ppPart = nullptr;
    }
    return *ppPart ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI D3DGetInputSignatureBlob(LPCVOID pSrcData, SIZE_T SrcDataSize, ID3DBlob** ppSignatureBlob)
{
    return D3DGetBlobPart(pSrcData, SrcDataSize, D3D_BLOB_INPUT_SIGNATURE_BLOB, 0, ppSignatureBlob);
}

HRESULT WINAPI D3DGetOutputSignatureBlob(LPCVOID pSrcData, SIZE_T SrcDataSize, ID3DBlob** ppSignatureBlob)
{
    return D3DGetBlobPart(pSrcData, SrcDataSize, D3D_BLOB_OUTPUT_SIGNATURE_BLOB, 0, ppSignatureBlob);
}

HRESULT WINAPI D3DGetInputAndOutputSignatureBlob(LPCVOID pSrcData, SIZE_T SrcDataSize, ID3DBlob** ppSignatureBlob)
{
    return D3DGetBlobPart(pSrcData, SrcDataSize, D3D_BLOB_INPUT_AND_OUTPUT_SIGNATURE_BLOB, 0, ppSignatureBlob);
}
