#include "compile_flags.h"

#include <d3dcompiler.h>

#include <string>

namespace d3dcompiler {

HRESULT ReadCompileFlags(const char* function, UINT flags1, hlsl::CompileOptions& options)
{
    struct Exclusive {
        UINT first;
        UINT second;
        const char* names;
    };
    static constexpr Exclusive kExclusive[] = {
        {D3DCOMPILE_PACK_MATRIX_ROW_MAJOR, D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR,
         "D3DCOMPILE_PACK_MATRIX_ROW_MAJOR and D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR"},
        {D3DCOMPILE_AVOID_FLOW_CONTROL, D3DCOMPILE_PREFER_FLOW_CONTROL,
         "D3DCOMPILE_AVOID_FLOW_CONTROL and D3DCOMPILE_PREFER_FLOW_CONTROL"},
        {D3DCOMPILE_ENABLE_STRICTNESS, D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY,
         "D3DCOMPILE_ENABLE_STRICTNESS and D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY"},
    };
    for (const Exclusive& pair : kExclusive) {
        if ((flags1 & pair.first) && (flags1 & pair.second)) {
            OutputDebugStringA(
                (std::string(function) + ": Flags1 sets both " + pair.names + ", which exclude each other\n").c_str());
            return E_INVALIDARG;
        }
    }
    options = hlsl::CompileOptions();
    if (flags1 & D3DCOMPILE_PACK_MATRIX_ROW_MAJOR)
        options.matrixPacking = hlsl::MatrixPacking::RowMajor;
    if (flags1 & D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR)
        options.matrixPacking = hlsl::MatrixPacking::ColumnMajor;
    options.warningsAreErrors = (flags1 & D3DCOMPILE_WARNINGS_ARE_ERRORS) != 0;
    options.strict = (flags1 & D3DCOMPILE_ENABLE_STRICTNESS) != 0;
    return S_OK;
}

} // namespace d3dcompiler
