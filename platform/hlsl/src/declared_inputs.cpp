#include "declared_inputs.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/optimizer.hpp>

#include <cstring>
#include <memory>

#include "comparison_gathers.h"
#include "constant_declarations.h"
#include "glslang_messages.h"
#include "reflection.h"
#include "resource_slots.h"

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
    case shaderc_compute_shader: return EShLangCompute;
    default: break;
    }
    return EShLangTessEvaluation;
}

// Includes and macros resolved by shaderc itself, so that glslang reads what shaderc compiles.
// False also when preprocessing said anything.
bool Preprocess(shaderc_compiler_t compiler, shaderc_compile_options_t options, std::string_view source,
                const std::string& sourceName, const std::string& entryPoint, shaderc_shader_kind kind,
                std::string& text)
{
    const std::unique_ptr<shaderc_compilation_result, ResultDeleter> result(shaderc_compile_into_preprocessed_text(
        compiler, source.data(), source.size(), kind, sourceName.c_str(), entryPoint.c_str(), options));
    if (shaderc_result_get_compilation_status(result.get()) != shaderc_compilation_status_success)
        return false;
    text.assign(shaderc_result_get_bytes(result.get()), shaderc_result_get_length(result.get()));
    return shaderc_result_get_num_warnings(result.get()) == 0;
}

// glslang as shaderc drives it for the compile pipeline's options, up to SPIR-V, without the
// legalisation passes; errors cascade, as in shaderc's messages. quiet is false when glslang said
// anything; parseLog holds what it said when it refused to parse.
bool CompileWithoutLegalisation(const std::string& text, const std::string& sourceName, const std::string& entryPoint,
                                shaderc_shader_kind kind, bool lineMarkers, std::vector<uint32_t>& spirv, bool& quiet,
                                std::string& parseLog)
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
    shader.setAutoMapBindings(true);
    shader.setShiftBinding(glslang::EResTexture, kTextureBindingBase);
    shader.setShiftBinding(glslang::EResSampler, kSamplerBindingBase);
    shader.setShiftBinding(glslang::EResUav, kUnorderedAccessBindingBase);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgCascadingErrors | EShMsgHlslOffsets);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        parseLog = shader.getInfoLog();
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO())
        return false;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    options.generateDebugInfo = lineMarkers;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    quiet = std::strlen(shader.getInfoLog()) == 0 && std::strlen(program.getInfoLog()) == 0 &&
            logger.getAllMessages().empty();
    return !spirv.empty();
}

// What shaderc runs on HLSL after glslang: the legalisation passes, with the validator settings
// it gives them. False (with nothing said) when the module does not pass.
bool Legalise(const std::vector<uint32_t>& spirv, std::vector<uint32_t>& legal)
{
    spvtools::ValidatorOptions validation;
    validation.SetSkipBlockLayout(true);
    validation.SetRelaxLogicalPointer(true);
    validation.SetBeforeHlslLegalization(true);
    spvtools::OptimizerOptions options;
    options.set_validator_options(validation);
    options.set_run_validator(true);
    spvtools::Optimizer optimizer(SPV_ENV_VULKAN_1_0);
    bool quiet = true;
    optimizer.SetMessageConsumer(
        [&quiet](spv_message_level_t, const char*, const spv_position_t&, const char*) { quiet = false; });
    optimizer.RegisterLegalizationPasses();
    return optimizer.Run(spirv.data(), spirv.size(), &legal, options) && quiet && !legal.empty();
}

} // namespace

DeclaredCompile CompileDeclaringInputs(shaderc_compiler_t compiler, shaderc_compile_options_t options, bool hasDefines,
                                       bool warningsAreErrors, std::string_view source, const std::string& sourceName,
                                       const std::string& entryPoint, shaderc_shader_kind kind)
{
    DeclaredCompile compiled;
    // Without a directive or a define, the source reads to glslang as shaderc's preprocessed text
    // of it does (glslang's own preprocessor drops the comments in both).
    std::string text;
    bool preprocessedQuietly = true;
    const bool asGiven = source.find('#') == std::string_view::npos && !hasDefines;
    if (asGiven)
        text = source;
    else
        preprocessedQuietly = Preprocess(compiler, options, source, sourceName, entryPoint, kind, text);
    if (text.empty())
        return compiled;
    compiled.text = text;
    BlankConstantInitialisers(text); // those of included files too
    std::vector<uint32_t> unlegalised;
    bool quiet = false;
    std::string parseLog;
    if (!CompileWithoutLegalisation(text, sourceName, entryPoint, kind, false, unlegalised, quiet, parseLog)) {
        if (asGiven && !parseLog.empty()) {
            const FormattedMessages formatted = FormatGlslangLog(parseLog, sourceName, warningsAreErrors);
            compiled.refused = formatted.hasErrors;
            compiled.messages = formatted.text;
        }
        return compiled;
    }
    compiled.inputsFound = ReflectInputs(unlegalised, compiled.inputs);
    const bool gathers = DropComparisonGatherBias(unlegalised);
    if (preprocessedQuietly && quiet) {
        if (!Legalise(unlegalised, compiled.spirv))
            compiled.spirv.clear();
    } else if (gathers && !Legalise(unlegalised, compiled.gatherSpirv)) {
        compiled.gatherSpirv.clear();
    }
    return compiled;
}

std::vector<uint32_t> CompileWithLineMarkers(shaderc_compiler_t compiler, shaderc_compile_options_t options,
                                             bool hasDefines, std::string_view source, const std::string& sourceName,
                                             const std::string& entryPoint, shaderc_shader_kind kind)
{
    std::string text;
    if (source.find('#') == std::string_view::npos && !hasDefines)
        text = source;
    else
        Preprocess(compiler, options, source, sourceName, entryPoint, kind, text);
    std::vector<uint32_t> unlegalised;
    std::vector<uint32_t> legal;
    bool quiet = false;
    std::string parseLog;
    if (text.empty() ||
        !CompileWithoutLegalisation(text, sourceName, entryPoint, kind, true, unlegalised, quiet, parseLog))
        return {};
    DropComparisonGatherBias(unlegalised);
    if (!Legalise(unlegalised, legal))
        return {};
    return legal;
}

} // namespace hlsl
