// HLSL -> SPIR-V through shaderc, with the checks and the reflection that make the result
// Direct3D-like byte code. One shaderc compiler stays alive for the process: creating one costs
// about 20 ms. With a warm one the demo's two shaders take about 4 ms in shaderc and about
// 12 ms in all, with the contained run, the declared-input pass, reflection and translation.
#include "hlsl/bytecode.h"

#include <shaderc/shaderc.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "contained_run.h"
#include "declared_inputs.h"
#include "hlsl_packing.h"
#include "include_resolver.h"
#include "profile.h"
#include "reflection.h"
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

std::unique_ptr<shaderc_compile_options, OptionsDeleter> MakeOptions(const std::vector<Define>& defines,
                                                                    IncludeHandler* includes, bool lineMarkers)
{
    std::unique_ptr<shaderc_compile_options, OptionsDeleter> options(shaderc_compile_options_initialize());
    shaderc_compile_options_t o = options.get();
    shaderc_compile_options_set_source_language(o, shaderc_source_language_hlsl);
    shaderc_compile_options_set_target_env(o, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_0);
    shaderc_compile_options_set_hlsl_io_mapping(o, true);
    shaderc_compile_options_set_hlsl_offsets(o, true);
    shaderc_compile_options_set_hlsl_functionality1(o, true);
    shaderc_compile_options_set_auto_map_locations(o, true);
    shaderc_compile_options_set_auto_bind_uniforms(o, true);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_texture, kTextureBindingBase);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_sampler, kSamplerBindingBase);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_unordered_access_view, kUnorderedAccessBindingBase);
    if (lineMarkers)
        shaderc_compile_options_set_generate_debug_info(o);
    for (const Define& define : defines)
        shaderc_compile_options_add_macro_definition(o, define.name.data(), define.name.size(), define.value.data(),
                                                     define.value.size());
    InstallIncludeResolver(o, includes);
    return options;
}

// One shaderc run in this process; false when it failed, with its messages (also warnings on
// success).
bool RunShadercHere(shaderc_compiler_t compiler, std::string_view source, const std::string& sourceName,
                const std::string& entryPoint, Stage stage, const std::vector<Define>& defines,
                IncludeHandler* includes, bool lineMarkers, std::string& messages, std::vector<uint32_t>& spirv)
{
    const auto options = MakeOptions(defines, includes, lineMarkers);
    const std::unique_ptr<shaderc_compilation_result, ResultDeleter> compiled(shaderc_compile_into_spv(
        compiler, source.data(), source.size(), KindOf(stage), sourceName.c_str(), entryPoint.c_str(), options.get()));
    messages = shaderc_result_get_error_message(compiled.get());
    if (shaderc_result_get_compilation_status(compiled.get()) != shaderc_compilation_status_success) {
        // glslang reports a missing entry point only as a link warning.
        if (messages.find("Entry point not found") != std::string::npos)
            messages += sourceName + ": error: entry point '" + entryPoint + "' not found\n";
        else if (messages.find("error") == std::string::npos)
            messages += sourceName + ": error: compilation failed\n";
        return false;
    }
    const auto* words = reinterpret_cast<const uint32_t*>(shaderc_result_get_bytes(compiled.get()));
    spirv.assign(words, words + shaderc_result_get_length(compiled.get()) / sizeof(uint32_t));
    return true;
}

// How long one shaderc run may take; the longest real shaders here take a few tens of ms.
constexpr int kCompileTimeoutSeconds = 20;

// A run's outcome as bytes: success, the messages' length, the messages, the SPIR-V words.
std::vector<uint8_t> EncodeRun(bool succeeded, const std::string& messages, const std::vector<uint32_t>& spirv)
{
    const uint32_t length = static_cast<uint32_t>(messages.size());
    const size_t header = 1 + sizeof(length);
    std::vector<uint8_t> bytes(header + messages.size() + spirv.size() * sizeof(uint32_t));
    bytes[0] = succeeded ? 1 : 0;
    std::memcpy(bytes.data() + 1, &length, sizeof(length));
    if (!messages.empty())
        std::memcpy(bytes.data() + header, messages.data(), messages.size());
    if (!spirv.empty())
        std::memcpy(bytes.data() + header + messages.size(), spirv.data(), spirv.size() * sizeof(uint32_t));
    return bytes;
}

// One shaderc run in a child process: glslang crashes on some malformed sources, and a crash
// or a hang there becomes a failed compile with a message. A caller's include handler has to
// be called in the caller's process, so with one the run stays here.
bool RunShaderc(shaderc_compiler_t compiler, std::string_view source, const std::string& sourceName,
                const std::string& entryPoint, Stage stage, const std::vector<Define>& defines,
                IncludeHandler* includes, bool lineMarkers, std::string& messages, std::vector<uint32_t>& spirv)
{
    if (includes)
        return RunShadercHere(compiler, source, sourceName, entryPoint, stage, defines, includes, lineMarkers,
                              messages, spirv);
    // glslang builds each stage's built-in symbols once per process and keeps them: built here
    // first, every child finds them made instead of spending some 20 ms on them again.
    static bool warmed[5] = {};
    if (!warmed[static_cast<int>(stage)]) {
        std::string ignoredMessages;
        std::vector<uint32_t> ignoredSpirv;
        RunShadercHere(compiler, "", "warm-up", "main", stage, {}, nullptr, false, ignoredMessages, ignoredSpirv);
        warmed[static_cast<int>(stage)] = true;
    }
    const auto work = [&] {
        std::string childMessages;
        std::vector<uint32_t> childSpirv;
        const bool succeeded = RunShadercHere(compiler, source, sourceName, entryPoint, stage, defines, nullptr,
                                              lineMarkers, childMessages, childSpirv);
        return EncodeRun(succeeded, childMessages, childSpirv);
    };
    ContainedRun run = RunContained(work, kCompileTimeoutSeconds);
    // A fork copies only the calling thread. A lock that another thread (the GL driver's) held at
    // that moment stays taken in the child; AddressSanitizer's allocation records have such a lock,
    // and a child can wait on it for ever. That wait does not come again; a source that hangs the
    // compiler does.
    if (run.timedOut)
        run = RunContained(work, kCompileTimeoutSeconds);
    if (!run.finished) {
        messages = sourceName + ": error: the HLSL compiler " + run.failure + " on this source\n";
        return false;
    }
    uint32_t length = 0;
    const size_t header = 1 + sizeof(length);
    if (run.output.size() >= header)
        std::memcpy(&length, run.output.data() + 1, sizeof(length));
    if (run.output.size() < header || length > run.output.size() - header) {
        messages = sourceName + ": error: the HLSL compiler ended without a result\n";
        return false;
    }
    messages.assign(reinterpret_cast<const char*>(run.output.data()) + header, length);
    const size_t spirvBytes = run.output.size() - header - length;
    spirv.resize(spirvBytes / sizeof(uint32_t));
    if (!spirv.empty())
        std::memcpy(spirv.data(), run.output.data() + header + length, spirv.size() * sizeof(uint32_t));
    return run.output[0] == 1;
}

CompileResult Failure(const std::string& messages)
{
    CompileResult result;
    result.messages = messages;
    return result;
}

} // namespace

CompileResult CompileSource(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                            const std::string& profileName, const std::vector<Define>& defines,
                            IncludeHandler* includes)
{
    std::string error;
    const std::optional<Profile> profile = ParseProfile(profileName, error);
    if (!profile)
        return Failure(sourceName + ": error: " + error + "\n");
    shaderc_compiler_t compiler = SharedCompiler();
    if (!compiler)
        return Failure(sourceName + ": error: the HLSL compiler cannot start\n");

    const std::string_view text = WithoutByteOrderMark(source);
    CompileResult result;
    std::vector<uint32_t> spirv;
    if (!RunShaderc(compiler, text, sourceName, entryPoint, profile->stage, defines, includes, false, result.messages,
                    spirv))
        return result;
    // Line markers cost time on every compile, so the module is compiled again with them only
    // when the shader-model check has something to report and needs the lines.
    std::vector<std::string> beyondProfile = FindConstructsBeyondProfile(spirv, *profile, profileName, sourceName);
    if (!beyondProfile.empty()) {
        std::string ignored;
        std::vector<uint32_t> withLines;
        if (RunShaderc(compiler, text, sourceName, entryPoint, profile->stage, defines, includes, true, ignored,
                       withLines))
            beyondProfile = FindConstructsBeyondProfile(withLines, *profile, profileName, sourceName);
        for (const std::string& line : beyondProfile)
            result.messages += line + "\n";
        return result;
    }

    result.bytecode.stage = profile->stage;
    result.bytecode.profile = profileName;
    result.bytecode.entryPoint = entryPoint;
    result.bytecode.spirv = StripDebugInfo(spirv);
    ApplyHlslPacking(result.bytecode.spirv);
    // Translating now puts what GL cannot express among the compiler's messages, where the
    // author looks, instead of failing later at shader creation.
    GlslShader glsl;
    if (!Reflect(result.bytecode, error) || !TranslateToGlsl(result.bytecode, glsl, error)) {
        result.messages += sourceName + ": error: " + error + "\n";
        result.bytecode = Bytecode();
        return result;
    }
    // Unread inputs stay in the signature, as in Direct3D's, but for a domain shader: its declared
    // patch constants would join its control-point inputs, where Direct3D has them apart.
    if (profile->stage != Stage::Domain)
        ReflectDeclaredInputs(compiler, MakeOptions(defines, includes, false).get(), text, sourceName, entryPoint,
                              KindOf(profile->stage), result.bytecode.inputs);
    result.succeeded = true;
    return result;
}

CompileResult CompileFile(const std::string& path, const std::string& entryPoint, const std::string& profile,
                          const std::vector<Define>& defines, IncludeHandler* includes)
{
    std::ifstream file(ToPortablePath(path), std::ios::binary);
    if (!file) {
        CompileResult result = Failure(path + ": error: cannot open the file\n");
        result.sourceMissing = true;
        return result;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return CompileSource(text.str(), path, entryPoint, profile, defines, includes);
}

} // namespace hlsl
