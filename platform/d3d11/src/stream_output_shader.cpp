// CreateGeometryShaderWithStreamOutput: the declaration's checks, then a geometry shader that
// carries it. Given a vertex or domain shader's byte code, the object only names what that
// stage writes; the program cache then captures the bound stage itself, as Direct3D streams the
// earlier stage's output when no geometry shader runs.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "class_linkage.h"
#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "shaders.h"

namespace d3d11 {

namespace {

constexpr const char* kCall = "CreateGeometryShaderWithStreamOutput";

std::string UpperCase(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

const hlsl::SignatureElement* FindOutput(const hlsl::Bytecode& bytecode, const std::string& name, UINT index,
                                         UINT stream)
{
    for (const hlsl::SignatureElement& output : bytecode.outputs) {
        if (output.semanticName == name && output.semanticIndex == index && output.stream == stream)
            return &output;
    }
    return nullptr;
}

HRESULT ValidateEntry(const hlsl::Bytecode& bytecode, UINT i, const D3D11_SO_DECLARATION_ENTRY& entry,
                      gl::StreamOutputEntry& resolved)
{
    if (entry.Stream >= D3D11_SO_STREAM_COUNT || entry.OutputSlot >= D3D11_SO_BUFFER_SLOT_COUNT) {
        Report("%s: pSODeclaration[%u] has Stream %u and OutputSlot %u; each is below %d", kCall, i, entry.Stream,
               entry.OutputSlot, D3D11_SO_STREAM_COUNT);
        return E_INVALIDARG;
    }
    resolved.stream = entry.Stream;
    resolved.outputSlot = entry.OutputSlot;
    resolved.componentCount = entry.ComponentCount;
    if (!entry.SemanticName) { // a gap: any number of components
        if (entry.ComponentCount == 0) {
            Report("%s: pSODeclaration[%u] is a gap of 0 components", kCall, i);
            return E_INVALIDARG;
        }
        return S_OK;
    }
    if (entry.ComponentCount == 0 || entry.StartComponent + entry.ComponentCount > 4) {
        Report("%s: pSODeclaration[%u] (%s%u) has StartComponent %u and ComponentCount %u; the components lie "
               "within one four-component register",
               kCall, i, entry.SemanticName, entry.SemanticIndex, entry.StartComponent, entry.ComponentCount);
        return E_INVALIDARG;
    }
    resolved.semanticName = UpperCase(entry.SemanticName);
    resolved.semanticIndex = entry.SemanticIndex;
    resolved.startComponent = entry.StartComponent;
    const hlsl::SignatureElement* output = FindOutput(bytecode, resolved.semanticName, entry.SemanticIndex,
                                                      entry.Stream);
    if (!output) {
        Report("%s: pSODeclaration[%u] names %s%u, which the shader does not write to stream %u", kCall, i,
               entry.SemanticName, entry.SemanticIndex, entry.Stream);
        return E_INVALIDARG;
    }
    const UINT wanted = ((1u << entry.ComponentCount) - 1) << entry.StartComponent;
    if ((wanted & output->mask) != wanted) {
        Report("%s: pSODeclaration[%u] takes components %u to %u of %s%u, which the shader does not write", kCall, i,
               entry.StartComponent, entry.StartComponent + entry.ComponentCount - 1, entry.SemanticName,
               entry.SemanticIndex);
        return E_INVALIDARG;
    }
    return S_OK;
}

// The strides given, or each slot's packed size when none are; each slot holds one stream.
HRESULT ResolveStrides(const UINT* strides, UINT stridesCount, gl::StreamOutputDeclaration& declaration)
{
    std::array<UINT, D3D11_SO_BUFFER_SLOT_COUNT> components {};
    std::array<int, D3D11_SO_BUFFER_SLOT_COUNT> streams {-1, -1, -1, -1};
    for (const gl::StreamOutputEntry& entry : declaration.entries) {
        components[entry.outputSlot] += entry.componentCount;
        if (streams[entry.outputSlot] >= 0 && streams[entry.outputSlot] != static_cast<int>(entry.stream)) {
            Report("%s: OutputSlot %u receives streams %d and %u; a slot takes one stream", kCall, entry.outputSlot,
                   streams[entry.outputSlot], entry.stream);
            return E_INVALIDARG;
        }
        streams[entry.outputSlot] = static_cast<int>(entry.stream);
        declaration.streams[entry.outputSlot] = entry.stream;
    }
    for (UINT slot = 0; slot < D3D11_SO_BUFFER_SLOT_COUNT; ++slot) {
        const UINT packed = components[slot] * 4;
        if (packed == 0)
            continue;
        if (stridesCount == 0) {
            declaration.strides[slot] = packed;
            continue;
        }
        if (slot >= stridesCount) {
            Report("%s: OutputSlot %u is written but NumStrides is %u", kCall, slot, stridesCount);
            return E_INVALIDARG;
        }
        const UINT stride = strides[slot];
        if (stride < packed || stride % 4 != 0 || stride > D3D11_SO_BUFFER_MAX_STRIDE_IN_BYTES) {
            Report("%s: pBufferStrides[%u] is %u; slot %u needs a multiple of 4 from %u to %d bytes", kCall, slot,
                   stride, slot, packed, D3D11_SO_BUFFER_MAX_STRIDE_IN_BYTES);
            return E_INVALIDARG;
        }
        declaration.strides[slot] = stride;
    }
    return S_OK;
}

HRESULT ValidateDeclaration(const hlsl::Bytecode& bytecode, const D3D11_SO_DECLARATION_ENTRY* entries, UINT entryCount,
                            const UINT* strides, UINT strideCount, UINT rasterizedStream,
                            gl::StreamOutputDeclaration& declaration)
{
    if (entryCount > D3D11_SO_STREAM_COUNT * D3D11_SO_OUTPUT_COMPONENT_COUNT || (entryCount > 0 && !entries)) {
        Report("%s: NumEntries is %u with pSODeclaration %s; at most %d entries, and a declaration when any", kCall,
               entryCount, entries ? "given" : "null", D3D11_SO_STREAM_COUNT * D3D11_SO_OUTPUT_COMPONENT_COUNT);
        return E_INVALIDARG;
    }
    if (strideCount > D3D11_SO_BUFFER_SLOT_COUNT || (strideCount > 0 && !strides)) {
        Report("%s: NumStrides is %u with pBufferStrides %s; at most %d strides, and an array when any", kCall,
               strideCount, strides ? "given" : "null", D3D11_SO_BUFFER_SLOT_COUNT);
        return E_INVALIDARG;
    }
    if (rasterizedStream >= D3D11_SO_STREAM_COUNT && rasterizedStream != D3D11_SO_NO_RASTERIZED_STREAM) {
        Report("%s: RasterizedStream %u is neither a stream below %d nor D3D11_SO_NO_RASTERIZED_STREAM", kCall,
               rasterizedStream, D3D11_SO_STREAM_COUNT);
        return E_INVALIDARG;
    }
    declaration.entries.resize(entryCount);
    for (UINT i = 0; i < entryCount; ++i) {
        const HRESULT valid = ValidateEntry(bytecode, i, entries[i], declaration.entries[i]);
        if (FAILED(valid))
            return valid;
    }
    // GL rasterizes its stream 0, which carries a geometry shader's rasterized stream.
    declaration.rasterizes = rasterizedStream == 0 || hlsl::WritesStream(bytecode, rasterizedStream);
    declaration.swappedStream = rasterizedStream != 0 && declaration.rasterizes ? rasterizedStream : 0;
    return ResolveStrides(strides, strideCount, declaration);
}

HRESULT MakeCode(const void* bytecode, SIZE_T length, UINT rasterizedStream, std::unique_ptr<ShaderCode>& code)
{
    hlsl::Bytecode parsed;
    if (!bytecode || length == 0 || !hlsl::Deserialize(bytecode, length, parsed)) {
        Report("%s: the byte code is not valid shader byte code", kCall);
        return E_INVALIDARG;
    }
    if (parsed.stage == hlsl::Stage::Geometry) {
        const bool swaps = rasterizedStream > 0 && rasterizedStream < D3D11_SO_STREAM_COUNT &&
                           hlsl::WritesStream(parsed, rasterizedStream);
        return ShaderCode::Compile(kCall, hlsl::Stage::Geometry, bytecode, length, code, swaps ? rasterizedStream : 0);
    }
    if (parsed.stage != hlsl::Stage::Vertex && parsed.stage != hlsl::Stage::Domain) {
        Report("%s: the byte code is a %s shader; stream output takes a geometry, vertex or domain shader", kCall,
               parsed.profile.c_str());
        return E_INVALIDARG;
    }
    code = std::make_unique<ShaderCode>(std::move(parsed), hlsl::GlslShader {}, 0);
    return S_OK;
}

} // namespace

HRESULT Device::CreateGeometryShaderWithStreamOutput(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                     const D3D11_SO_DECLARATION_ENTRY* pSODeclaration, UINT NumEntries,
                                                     const UINT* pBufferStrides, UINT NumStrides, UINT RasterizedStream,
                                                     ID3D11ClassLinkage* pClassLinkage,
                                                     ID3D11GeometryShader** ppGeometryShader)
{
    ClassLinkage* linkage = nullptr;
    if (FAILED(CheckClassLinkage(kCall, *this, pClassLinkage, &linkage)))
        return E_INVALIDARG;
    const GlScope glScope(*this);
    std::unique_ptr<ShaderCode> code;
    const HRESULT compiled = MakeCode(pShaderBytecode, BytecodeLength, RasterizedStream, code);
    if (FAILED(compiled))
        return compiled;
    if (linkage) {
        if (!linkage->Gather(code->Bytecode().linkage))
            return E_OUTOFMEMORY;
        code->SetLinkageId(linkage->Id());
    }
    auto declaration = std::make_unique<gl::StreamOutputDeclaration>();
    const HRESULT valid = ValidateDeclaration(code->Bytecode(), pSODeclaration, NumEntries, pBufferStrides, NumStrides,
                                              RasterizedStream, *declaration);
    if (FAILED(valid))
        return valid;
    if (!ppGeometryShader)
        return S_FALSE;
    code->SetStreamOutput(std::move(declaration));
    *ppGeometryShader = GeometryShader::Adopt(*this, "ID3D11GeometryShader", std::move(code));
    return S_OK;
}

} // namespace d3d11
