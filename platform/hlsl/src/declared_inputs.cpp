#include "declared_inputs.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <memory>

#include "reflection.h"

namespace hlsl {
namespace {

struct ResultDeleter {
    void operator()(shaderc_compilation_result* result) const { shaderc_result_release(result); }
};

EShLanguage LanguageOf(shaderc_shader_kind kind)
{
    switch (kind) {
    case shaderc_vertex_shader: return EShLangVertex;
    case shaderc_fragment_shader: return EShLangFragment;
    case shaderc_geometry_shader: return EShLangGeometry;
    case shaderc_tess_control_shader: return EShLangTessControl;
    default: break;
    }
    return EShLangTessEvaluation;
}

// Includes and macros resolved by shaderc itself, so that glslang reads what shaderc compiled.
bool Preprocess(shaderc_compiler_t compiler, shaderc_compile_options_t options, std::string_view source,
                const std::string& sourceName, const std::string& entryPoint, shaderc_shader_kind kind,
                std::string& text)
{
    const std::unique_ptr<shaderc_compilation_result, ResultDeleter> result(shaderc_compile_into_preprocessed_text(
        compiler, source.data(), source.size(), kind, sourceName.c_str(), entryPoint.c_str(), options));
    if (shaderc_result_get_compilation_status(result.get()) != shaderc_compilation_status_success)
        return false;
    text.assign(shaderc_result_get_bytes(result.get()), shaderc_result_get_length(result.get()));
    return true;
}

// glslang as shaderc drives it for these options, up to SPIR-V, without the optimiser.
bool CompileWithoutLegalisation(const std::string& text, const std::string& sourceName, const std::string& entryPoint,
                                shaderc_shader_kind kind, std::vector<uint32_t>& spirv)
{
    static const bool initialised = glslang::InitializeProcess();
    if (!initialised)
        return false;
    const EShLanguage language = LanguageOf(kind);
    glslang::TShader shader(language);
    const char* strings[] = {text.c_str()};
    const int lengths[] = {static_cast<int>(text.size())};
    const char* names[] = {sourceName.c_str()};
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    shader.setEntryPoint(entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapLocations(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslOffsets);
    if (!shader.parse(GetDefaultResources(), 100, false, messages))
        return false;
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO())
        return false;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &options);
    return !spirv.empty();
}

} // namespace

bool ReflectDeclaredInputs(shaderc_compiler_t compiler, shaderc_compile_options_t options, std::string_view source,
                           const std::string& sourceName, const std::string& entryPoint, shaderc_shader_kind kind,
                           std::vector<SignatureElement>& inputs)
{
    std::string text;
    std::vector<uint32_t> spirv;
    return Preprocess(compiler, options, source, sourceName, entryPoint, kind, text) &&
           CompileWithoutLegalisation(text, sourceName, entryPoint, kind, spirv) && ReflectInputs(spirv, inputs);
}

} // namespace hlsl
