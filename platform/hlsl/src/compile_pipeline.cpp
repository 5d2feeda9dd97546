// HLSL -> SPIR-V through shaderc, with the checks and the reflection that make the result
// Direct3D-like byte code. This runs in the compile server; one shaderc compiler stays alive
// there, since creating one is slow.
#include "compile_pipeline.h"

#include <shaderc/shaderc.h>
#include <spirv_cross/spirv.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "comparison_clones.h"
#include "comparison_gathers.h"
#include "buffer_arrays.h"
#include "compile_limits.h"
#include "constant_declarations.h"
#include "hlsl/glsl_translation.h"
#include "hlsl/shader_layout.h"
#include "declared_inputs.h"
#include "geometry_streams.h"
#include "hlsl_packing.h"
#include "implicit_registers.h"
#include "include_resolver.h"
#include "interface_lowering.h"
#include "profile.h"
#include "raw_buffer_sizes.h"
#include "reflection.h"
#include "resource_declarations.h"
#include "resource_slots.h"
#include "shader_model_check.h"
#include "source_text.h"
#include "spirv_module.h"

namespace hlsl {
namespace {

struct CompilerDeleter {
    void operator()(shaderc_compiler* compiler) const { shaderc_compiler_release(compiler); }
};
struct OptionsDeleter {
    void operator()(shaderc_compile_options* options) const { shaderc_compile_options_release(options); }
};
struct ResultDeleter {
    void operator()(shaderc_compilation_result* result) const { shaderc_result_release(result); }
};

shaderc_compiler_t SharedCompiler()
{
    static const std::unique_ptr<shaderc_compiler, CompilerDeleter> compiler(shaderc_compiler_initialize());
    return compiler.get();
}

shaderc_shader_kind KindOf(Stage stage)
{
    switch (stage) {
    case Stage::Vertex: return shaderc_vertex_shader;
    case Stage::Pixel: return shaderc_fragment_shader;
    case Stage::Geometry: return shaderc_geometry_shader;
    case Stage::Hull: return shaderc_tess_control_shader;
    case Stage::Compute: return shaderc_compute_shader;
    case Stage::Domain: break;
    }
    return shaderc_tess_evaluation_shader;
}

// shaderc's options for one run, with the include session they point to.
struct RunOptions {
    std::unique_ptr<IncludeSession> includes;
    std::unique_ptr<shaderc_compile_options, OptionsDeleter> options;
    shaderc_compile_options_t get() const { return options.get(); }
};

RunOptions MakeOptions(const std::vector<Define>& defines, IncludeHandler* includes, bool lineMarkers,
                       const CompileOptions& compile)
{
    static FileSearchIncludes search;
    RunOptions run;
    run.includes = std::make_unique<IncludeSession>(includes ? *includes
                                                    : compile.searchIncludesNextToFile
                                                        ? static_cast<IncludeHandler&>(search)
                                                        : *RefusingIncludes());
    run.options.reset(shaderc_compile_options_initialize());
    shaderc_compile_options_t o = run.options.get();
    shaderc_compile_options_set_source_language(o, shaderc_source_language_hlsl);
    shaderc_compile_options_set_target_env(o, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_0);
    shaderc_compile_options_set_hlsl_io_mapping(o, true);
    shaderc_compile_options_set_hlsl_offsets(o, true);
    shaderc_compile_options_set_hlsl_functionality1(o, true);
    shaderc_compile_options_set_auto_map_locations(o, true);
    shaderc_compile_options_set_auto_bind_uniforms(o, true);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_texture, kTextureBindingBase);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_sampler, kSamplerBindingBase);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_unordered_access_view,
                                             kUnorderedAccessBindingBase);
    if (lineMarkers)
        shaderc_compile_options_set_generate_debug_info(o);
    if (compile.warningsAreErrors)
        shaderc_compile_options_set_warnings_as_errors(o);
    for (const Define& define : defines)
        shaderc_compile_options_add_macro_definition(o, define.name.data(), define.name.size(), define.value.data(),
                                                     define.value.size());
    run.includes->Install(o);
    return run;
}

// One shaderc run; false when it failed, with its messages (also warnings on success).
// The messages of a failed compile, with the error a caller looks for stated when glslang's
// messages leave it out.
void CompleteFailureMessages(const std::string& sourceName, const std::string& entryPoint, std::string& messages)
{
    // glslang reports a missing entry point only as a link warning.
    if (messages.find("Entry point not found") != std::string::npos)
        messages += sourceName + ": error: entry point '" + entryPoint + "' not found\n";
    else if (messages.find("error") == std::string::npos)
        messages += sourceName + ": error: compilation failed\n";
}

bool RunShadercHere(shaderc_compiler_t compiler, std::string_view source, const std::string& sourceName,
                    const std::string& entryPoint, Stage stage, const std::vector<Define>& defines,
                    IncludeHandler* includes, const CompileOptions& compile, bool lineMarkers, std::string& messages,
                    std::vector<uint32_t>& spirv)
{
    const auto options = MakeOptions(defines, includes, lineMarkers, compile);
    const std::unique_ptr<shaderc_compilation_result, ResultDeleter> compiled(shaderc_compile_into_spv(
        compiler, source.data(), source.size(), KindOf(stage), sourceName.c_str(), entryPoint.c_str(), options.get()));
    messages = shaderc_result_get_error_message(compiled.get());
    if (shaderc_result_get_compilation_status(compiled.get()) != shaderc_compilation_status_success) {
        CompleteFailureMessages(sourceName, entryPoint, messages);
        return false;
    }
    const auto* words = reinterpret_cast<const uint32_t*>(shaderc_result_get_bytes(compiled.get()));
    spirv.assign(words, words + shaderc_result_get_length(compiled.get()) / sizeof(uint32_t));
    return true;
}

// The module again with line markers, for messages that name lines: glslang's own run when
// shaderc's refuses the module (a comparison gather's Bias operand).
bool CompileWithLines(shaderc_compiler_t compiler, std::string_view source, const std::string& sourceName,
                      const std::string& entryPoint, Stage stage, const std::vector<Define>& defines,
                      IncludeHandler* includes, const CompileOptions& compile, std::vector<uint32_t>& withLines)
{
    std::string ignored;
    if (RunShadercHere(compiler, source, sourceName, entryPoint, stage, defines, includes, compile, true, ignored,
                       withLines))
        return true;
    withLines = CompileWithLineMarkers(compiler, MakeOptions(defines, includes, true, compile).get(), !defines.empty(),
                                       source, sourceName, entryPoint, KindOf(stage));
    return !withLines.empty();
}

CompileResult Failure(const std::string& messages)
{
    CompileResult result;
    result.messages = messages;
    return result;
}

// The source as glslang reads it: without a byte order mark, and with the matrix packing the
// flags ask for stated first (a #line keeps the lines of the messages).
std::string SourceText(const std::string& source, const CompileOptions& options)
{
    const std::string_view text = WithoutByteOrderMark(source);
    switch (options.matrixPacking) {
    case MatrixPacking::Default: break;
    case MatrixPacking::RowMajor: return "#pragma pack_matrix(row_major)\n#line 1\n" + std::string(text);
    case MatrixPacking::ColumnMajor: return "#pragma pack_matrix(column_major)\n#line 1\n" + std::string(text);
    }
    return std::string(text);
}

// Direct3D 9 semantics that strict compiles refuse, with their replacements.
std::string FindLegacySemantics(const Bytecode& bytecode, const std::string& sourceName)
{
    struct Legacy {
        Stage stage;
        bool output;
        const char* name;
        const char* replacement;
    };
    static constexpr Legacy kLegacy[] = {
        {Stage::Pixel, true, "COLOR", "SV_Target"},
        {Stage::Pixel, true, "DEPTH", "SV_Depth"},
        {Stage::Pixel, false, "VPOS", "SV_Position"},
        {Stage::Pixel, false, "VFACE", "SV_IsFrontFace"},
    };
    std::string messages;
    for (const Legacy& legacy : kLegacy) {
        if (legacy.stage != bytecode.stage)
            continue;
        for (const SignatureElement& element : legacy.output ? bytecode.outputs : bytecode.inputs)
            if (!element.systemValue && element.semanticName == legacy.name)
                messages += sourceName + ": error: '" + bytecode.entryPoint + "' uses the Direct3D 9 semantic " +
                            legacy.name + ", which strict compiles refuse; use " + legacy.replacement + "\n";
    }
    return messages;
}

// Direct3D gives slots only to the interface variables the entry point calls through: those
// whose specialisation constants the compiled module still has (legalisation removes the rest).
void KeepCalledInterfaces(const std::vector<uint32_t>& spirv, ClassLinkageTable& linkage)
{
    if (linkage.variables.empty())
        return;
    std::vector<uint32_t> constants;
    ForEachInstruction(spirv, [&](const SpirvInstruction& in) {
        if (in.opcode == SpvOpDecorate && in.Operand(1) == SpvDecorationSpecId)
            constants.push_back(in.Operand(2));
    });
    std::vector<InterfaceVariable> called;
    linkage.slotCount = 0;
    for (InterfaceVariable& variable : linkage.variables) {
        if (std::find(constants.begin(), constants.end(), variable.firstConstant) == constants.end())
            continue;
        variable.firstSlot = linkage.slotCount;
        linkage.slotCount += std::max(variable.elements, 1u);
        called.push_back(std::move(variable));
    }
    linkage.variables = std::move(called);
}

// Where each class instance the source declares lies: its constant buffer and byte offset.
bool LocateClassInstances(Bytecode& bytecode, std::string& error)
{
    if (bytecode.linkage.instances.empty())
        return true;
    ShaderLayout layout;
    if (!ReflectLayout(bytecode, layout, error))
        return false;
    for (ClassInstanceSite& site : bytecode.linkage.instances) {
        for (const ConstantBufferLayout& buffer : layout.constantBuffers) {
            for (const VariableLayout& variable : buffer.variables) {
                if (site.variable.empty() || variable.name != site.variable)
                    continue;
                // Array elements of a structure each start on a 16-byte register.
                uint32_t elementSize = 0;
                for (const VariableLayout& member : variable.type.front().members)
                    elementSize = std::max(elementSize, member.offset + member.size);
                site.constantBuffer = buffer.slot;
                site.offset = variable.offset + site.element * ((elementSize + 15) / 16 * 16);
            }
        }
        // Its texture and sampler members follow the registers of its first of each.
        for (const ResourceBinding& resource : bytecode.resources) {
            if (site.variable.empty() || resource.name.rfind(ClassResourcePrefix(site.variable, site.element), 0) != 0)
                continue;
            const std::string suffix = resource.name.substr(ClassResourcePrefix(site.variable, site.element).size());
            if (suffix == "_t0" && resource.kind == ResourceKind::Texture)
                site.textureRegister = resource.slot;
            else if (suffix == "_s0" && resource.kind == ResourceKind::Sampler)
                site.samplerRegister = resource.slot;
        }
    }
    return true;
}

// The text whose declarations tell what the SPIR-V loses: the text glslang read; without it (a
// domain shader, a failed preprocessing, constants' initialisers blanked from it), the source when nothing would change it, else
// shaderc's preprocessed text of it.
std::string DeclarationText(std::string glslangText, const std::string& source, const std::string& sourceName,
                            const std::vector<Define>& defines, IncludeHandler* includes, const CompileOptions& options)
{
    if (!glslangText.empty())
        return glslangText;
    if (source.find('#') == std::string::npos && defines.empty())
        return source;
    return PreprocessHere(source, sourceName, defines, includes, options).text;
}

} // namespace

CompileResult CompileHere(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                          const std::string& profileName, const std::vector<Define>& defines, IncludeHandler* includes,
                          const CompileOptions& options)
{
    std::string error;
    const std::optional<Profile> profile = ParseProfile(profileName, error);
    if (!profile)
        return Failure(sourceName + ": error: " + error + "\n");
    shaderc_compiler_t compiler = SharedCompiler();
    if (!compiler)
        return Failure(sourceName + ": error: the HLSL compiler cannot start\n");

    // Interfaces and the classes implementing them may come from included files: a source with
    // includes is rewritten after the preprocessor when its text declares interfaces.
    const std::string_view raw = WithoutByteOrderMark(source);
    std::string withIncludes;
    if (raw.find("#include") != std::string_view::npos) {
        PreprocessResult included = PreprocessHere(std::string(raw), sourceName, defines, includes, options);
        if (included.succeeded && included.text.find("interface") != std::string::npos)
            withIncludes = std::move(included.text);
    }
    LoweredSource lowered;
    std::string loweringMessages;
    if (!LowerInterfaces(withIncludes.empty() ? raw : std::string_view(withIncludes), sourceName, lowered,
                         loweringMessages))
        return Failure(loweringMessages);
    if (lowered.linkage.slotCount > 0 && profile->major < 5)
        return Failure(sourceName + ": error: interface variables need shader model 5 (dynamic linkage); '" +
                       profileName + "' is model " + std::to_string(profile->major) + "." +
                       std::to_string(profile->minor) + "\n");
    LoweredBufferArrays bufferArrays;
    if (!LowerBufferArrays(lowered.text, sourceName, bufferArrays, loweringMessages))
        return Failure(loweringMessages);
    std::string text = SourceText(bufferArrays.text, options);
    bool separateStreams = false;
    if (profile->stage == Stage::Geometry && MayHaveSeveralStreams(text)) {
        const PreprocessResult preprocessed = PreprocessHere(text, sourceName, defines, includes, options);
        if (!preprocessed.succeeded)
            return Failure(preprocessed.messages);
        StreamRewrite streams = MergeStreamParameters(preprocessed.text, entryPoint, profile->major >= 5);
        if (!streams.error.empty())
            return Failure(sourceName + ": error: " + streams.error + "\n");
        if (streams.rewritten) {
            text = std::move(streams.source);
            separateStreams = true;
        }
    }
    // Unread inputs stay in the signature, as in Direct3D's, but for a domain shader: its declared
    // patch constants would join its control-point inputs, where Direct3D has them apart. The run
    // that finds them also gives the compiled module when glslang has nothing to say, or the
    // messages when it refuses the source; otherwise shaderc compiles the source itself.
    // The initialisers of constants go to reflection alone, so the declaration scan reads the
    // source as written.
    const bool initialisersBlanked = BlankConstantInitialisers(text);
    DeclaredCompile declared;
    if (profile->stage != Stage::Domain)
        declared = CompileDeclaringInputs(compiler, MakeOptions(defines, includes, false, options).get(),
                                          !defines.empty(), options.warningsAreErrors, text, sourceName, entryPoint,
                                          KindOf(profile->stage));
    CompileResult result;
    if (declared.refused) {
        result.messages = std::move(declared.messages);
        CompleteFailureMessages(sourceName, entryPoint, result.messages);
        return result;
    }
    std::vector<uint32_t> spirv = std::move(declared.spirv);
    if (spirv.empty() && !RunShadercHere(compiler, text, sourceName, entryPoint, profile->stage, defines, includes,
                                         options, false, result.messages, spirv)) {
        // shaderc's own run refuses a comparison gather's Bias operand: beside that refusal its
        // messages are the warnings that sent the compile to it.
        if (declared.gatherSpirv.empty() || !WithoutGatherBiasRefusal(result.messages))
            return result;
        spirv = std::move(declared.gatherSpirv);
    }
    BuiltInStreams builtInStreams;
    if (separateStreams && !SeparateStreams(spirv, builtInStreams, error))
        return Failure(sourceName + ": error: " + error + "\n");
    // Line markers cost time on every compile, so the module is compiled again with them only
    // when the shader-model check has something to report and needs the lines.
    std::vector<std::string> beyondProfile = FindConstructsBeyondProfile(spirv, *profile, profileName, sourceName);
    if (!beyondProfile.empty()) {
        std::vector<uint32_t> withLines;
        if (CompileWithLines(compiler, text, sourceName, entryPoint, profile->stage, defines, includes, options,
                             withLines))
            beyondProfile = FindConstructsBeyondProfile(withLines, *profile, profileName, sourceName);
        for (const std::string& line : beyondProfile)
            result.messages += line + "\n";
        return result;
    }

    result.bytecode.stage = profile->stage;
    result.bytecode.profile = profileName;
    result.bytecode.entryPoint = entryPoint;
    const std::string declarationText = DeclarationText(initialisersBlanked ? std::string() : std::move(declared.text),
                                                        bufferArrays.text, sourceName, defines, includes, options);
    result.bytecode.constants = ScanConstantDeclarations(declarationText);
    result.bytecode.spirv = StripDebugInfo(spirv);
    ApplyHlslPacking(result.bytecode.spirv, result.bytecode.constants);
    result.bytecode.linkage = std::move(lowered.linkage);
    KeepCalledInterfaces(result.bytecode.spirv, result.bytecode.linkage);
    const ResourceDeclarations declarations = ScanResourceDeclarations(declarationText);
    CountRawBufferBytes(result.bytecode.spirv, declarations);
    if (!RestoreComparisonCloneBindings(result.bytecode.spirv) ||
        !SeparateImplicitRegisters(result.bytecode.spirv, declarations, bufferArrays.arrays) ||
        !Reflect(result.bytecode, error) || !LocateClassInstances(result.bytecode, error)) {
        result.messages += sourceName + ": error: " + (error.empty() ? "cannot reflect the compiled shader" : error) +
                           "\n";
        result.bytecode = Bytecode();
        return result;
    }
    AssignBuiltInStreams(builtInStreams, result.bytecode.outputs);
    ApplyResourceDeclarations(declarations, result.bytecode.resources);
    JoinBufferArrayElements(bufferArrays.arrays, result.bytecode.resources);
    std::vector<std::string> overLimits = FindLimitsExceeded(spirv, result.bytecode.resources, sourceName);
    if (!overLimits.empty()) {
        std::vector<uint32_t> withLines;
        if (CompileWithLines(compiler, text, sourceName, entryPoint, profile->stage, defines, includes, options,
                             withLines))
            overLimits = FindLimitsExceeded(withLines, result.bytecode.resources, sourceName);
        for (const std::string& line : overLimits)
            result.messages += line + "\n";
        result.bytecode = Bytecode();
        return result;
    }
    // Translating now puts what GL cannot express among the compiler's messages, where the
    // author looks, instead of failing later at shader creation.
    GlslShader glsl;
    if (!TranslateToGlsl(result.bytecode, glsl, error)) {
        result.messages += sourceName + ": error: " + error + "\n";
        result.bytecode = Bytecode();
        return result;
    }
    if (declared.inputsFound)
        result.bytecode.inputs = std::move(declared.inputs);
    if (options.strict) {
        const std::string legacy = FindLegacySemantics(result.bytecode, sourceName);
        if (!legacy.empty()) {
            result.messages += legacy;
            result.bytecode = Bytecode();
            return result;
        }
    }
    result.succeeded = true;
    return result;
}

PreprocessResult PreprocessHere(const std::string& source, const std::string& sourceName,
                                const std::vector<Define>& defines, IncludeHandler* includes,
                                const CompileOptions& options)
{
    PreprocessResult result;
    shaderc_compiler_t compiler = SharedCompiler();
    if (!compiler) {
        result.messages = sourceName + ": error: the HLSL compiler cannot start\n";
        return result;
    }
    const std::string text(WithoutByteOrderMark(source));
    const auto compileOptions = MakeOptions(defines, includes, false, options);
    const std::unique_ptr<shaderc_compilation_result, ResultDeleter> preprocessed(
        shaderc_compile_into_preprocessed_text(compiler, text.data(), text.size(), shaderc_vertex_shader,
                                               sourceName.c_str(), "main", compileOptions.get()));
    result.messages = shaderc_result_get_error_message(preprocessed.get());
    if (shaderc_result_get_compilation_status(preprocessed.get()) != shaderc_compilation_status_success) {
        if (result.messages.find("error") == std::string::npos)
            result.messages += sourceName + ": error: preprocessing failed\n";
        return result;
    }
    result.text.assign(shaderc_result_get_bytes(preprocessed.get()), shaderc_result_get_length(preprocessed.get()));
    result.succeeded = true;
    return result;
}

} // namespace hlsl
