#include "shaders.h"

#include <algorithm>
#include <string>

#include "class_linkage.h"
#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "gl/class_data_blocks.h"
#include "gl/shader_object.h"

namespace d3d11 {

namespace {

const char* StageName(hlsl::Stage stage)
{
    switch (stage) {
    case hlsl::Stage::Vertex: return "vertex";
    case hlsl::Stage::Pixel: return "pixel";
    case hlsl::Stage::Geometry: return "geometry";
    case hlsl::Stage::Hull: return "hull";
    case hlsl::Stage::Domain: return "domain";
    case hlsl::Stage::Compute: return "compute";
    }
    return "unknown";
}

// Byte code comes from the application: its registers index the context's slot arrays.
bool SlotsInRange(const char* call, const hlsl::GlslShader& glsl)
{
    for (const hlsl::GlslUniformBlock& block : glsl.uniformBlocks) {
        if (!block.classDataSite && block.slot >= D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT) {
            Report("%s: constant buffer register b%u is beyond b%d", call, block.slot,
                   D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT - 1);
            return false;
        }
    }
    for (const hlsl::GlslSampler& sampler : glsl.samplers) {
        if (gl::IsClassMember(sampler.textureSlot, sampler.samplerSlot))
            continue; // bound from the class instances' slots
        if (uint64_t {sampler.textureSlot} + sampler.arraySize > D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT ||
            sampler.samplerSlot >= D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT) {
            Report("%s: texture register t%u (of an array of %u) or sampler register s%d is beyond the slots a "
                   "stage has",
                   call, sampler.textureSlot, sampler.arraySize, sampler.samplerSlot);
            return false;
        }
    }
    for (const hlsl::GlslStorageBlock& block : glsl.storageBlocks) {
        if (block.slot >= D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT) {
            Report("%s: buffer register t%u is beyond t%d", call, block.slot,
                   D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT - 1);
            return false;
        }
    }
    return true;
}

} // namespace

ShaderCode::~ShaderCode()
{
    glDeleteShader(mShader);
    for (const auto& [slots, variant] : mVariants)
        glDeleteShader(variant->shader);
}

const ShaderCode::Variant* ShaderCode::VariantFor(const char* call, hlsl::Stage stage,
                                                  const std::vector<uint32_t>& slots)
{
    const std::lock_guard lock(mVariantsMutex);
    const auto found = mVariants.find(slots);
    if (found != mVariants.end())
        return found->second->shader ? found->second.get() : nullptr;
    auto variant = std::make_unique<Variant>();
    variant->id = NextObjectId();
    variant->glsl = mGlsl;
    // SPIRV-Cross gives each specialisation constant a macro that a definition before it sets.
    std::string definitions;
    for (const hlsl::InterfaceVariable& variable : mBytecode.linkage.variables) {
        for (uint32_t element = 0; element < std::max(variable.elements, 1u); ++element)
            definitions += "#define SPIRV_CROSS_CONSTANT_ID_" + std::to_string(variable.firstConstant + element) + " " +
                           std::to_string(slots[variable.firstSlot + element]) + "u\n";
    }
    const size_t afterVersion = variant->glsl.source.find('\n') + 1;
    variant->glsl.source.insert(afterVersion, definitions);
    hlsl::KeepBoundClassData(variant->glsl, slots);
    std::string log;
    variant->shader = gl::CompileShader(stage, variant->glsl.source, log);
    if (!variant->shader)
        Report("%s: the driver rejected the shader specialised for its class instances: %s", call, log.c_str());
    const Variant* result = variant->shader ? variant.get() : nullptr;
    mVariants.emplace(slots, std::move(variant));
    return result;
}

std::vector<uint64_t> ShaderCode::VariantIds() const
{
    const std::lock_guard lock(mVariantsMutex);
    std::vector<uint64_t> ids;
    for (const auto& [slots, variant] : mVariants)
        ids.push_back(variant->id);
    return ids;
}

HRESULT ShaderCode::Compile(const char* call, hlsl::Stage stage, const void* bytecode, SIZE_T length,
                            std::unique_ptr<ShaderCode>& code, uint32_t rasterizedStream)
{
    hlsl::Bytecode parsed;
    if (!bytecode || length == 0 || !hlsl::Deserialize(bytecode, length, parsed)) {
        Report("%s: the byte code is not valid shader byte code", call);
        return E_INVALIDARG;
    }
    if (parsed.stage != stage) {
        Report("%s: the byte code is a %s shader (%s), not a %s shader", call, StageName(parsed.stage),
               parsed.profile.c_str(), StageName(stage));
        return E_INVALIDARG;
    }
    hlsl::GlslShader glsl;
    std::string error;
    const bool translated = rasterizedStream
                                ? hlsl::TranslateGeometryRasterizingStream(parsed, rasterizedStream, glsl, error)
                                : hlsl::TranslateToGlsl(parsed, glsl, error);
    if (!translated) {
        Report("%s: the shader cannot be translated for this device: %s", call, error.c_str());
        return E_INVALIDARG;
    }
    if (!SlotsInRange(call, glsl))
        return E_INVALIDARG;
    std::string log;
    const GLuint shader = gl::CompileShader(stage, glsl.source, log);
    if (!shader) {
        Report("%s: the driver rejected the translated shader: %s", call, log.c_str());
        return E_FAIL;
    }
    code = std::make_unique<ShaderCode>(std::move(parsed), std::move(glsl), shader);
    return S_OK;
}

template <typename Interface, hlsl::Stage kStage>
HRESULT Shader<Interface, kStage>::Create(Device& device, const char* call, const char* interfaceName,
                                          const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                          Shader** shader)
{
    ClassLinkage* checkedLinkage = nullptr;
    if (FAILED(CheckClassLinkage(call, device, linkage, &checkedLinkage)))
        return E_INVALIDARG;
    const GlScope glScope(device);
    std::unique_ptr<ShaderCode> code;
    const HRESULT compiled = ShaderCode::Compile(call, kStage, bytecode, length, code);
    if (FAILED(compiled))
        return compiled;
    if (checkedLinkage) {
        if (!checkedLinkage->Gather(code->Bytecode().linkage))
            return E_OUTOFMEMORY;
        code->SetLinkageId(checkedLinkage->Id());
    }
    *shader = new Shader(device, interfaceName, std::move(code));
    return S_OK;
}

template <typename Interface, hlsl::Stage kStage>
Shader<Interface, kStage>::~Shader()
{
    const GlScope glScope(this->mDevice);
    this->mDevice.ForgetObject(this->Id());
    for (uint64_t variant : mCode->VariantIds())
        this->mDevice.ForgetObject(variant);
    mCode.reset(); // its GL shader goes while the scope's context is current
}

template class Shader<ID3D11VertexShader, hlsl::Stage::Vertex>;
template class Shader<ID3D11PixelShader, hlsl::Stage::Pixel>;
template class Shader<ID3D11GeometryShader, hlsl::Stage::Geometry>;
template class Shader<ID3D11HullShader, hlsl::Stage::Hull>;
template class Shader<ID3D11DomainShader, hlsl::Stage::Domain>;
template class Shader<ID3D11ComputeShader, hlsl::Stage::Compute>;

} // namespace d3d11
