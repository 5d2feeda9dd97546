// The compiler parses each source once, with glslang, and legalises the module itself, where
// shaderc would parse it a second time: the module it gives must be the one shaderc gives for
// the same source and settings, word for word but for the generator's name (and the debug
// instructions, which the byte code never keeps).
#include <gtest/gtest.h>
#include <shaderc/shaderc.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hlsl/compiler.h"
#include "hlsl_packing.h"
#include "resource_slots.h"
#include "spirv_module.h"
#include "test_paths.h"

namespace {

// One source compiled by both sides. The profile goes to the compiler under test and the kind to
// shaderc, and nothing checks one against the other, so a new case must name the same stage in
// both, as "vs_4_0" and shaderc_vertex_shader do.
struct EquivalenceCase {
    const char* name;
    std::string path;
    const char* entryPoint;
    const char* profile;
    shaderc_shader_kind kind;
    std::vector<hlsl::Define> defines = {}; // a define sends the source through shaderc's preprocessor first
    // Reaches shaderc alone: the equivalence test hands CompileFile no such setting, so its cases
    // leave this false. The refused sources below set it for both sides.
    bool warningsAreErrors = false;
};

// Binary mode keeps the line endings as they are on disk. A file that can't be opened gives an
// empty string, not an error, so the caller has to check for that.
std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// shaderc's own compile with the settings the compiler documents, and what the compiler does
// to every module after it.
std::vector<uint32_t> ShadercModule(const std::string& source, const EquivalenceCase& c, std::string& messages)
{
    // Each shaderc handle is held with its own release function, so the early return on a failed
    // compile frees them too. They go in reverse order: result, options, compiler.
    const std::unique_ptr<shaderc_compiler, void (*)(shaderc_compiler_t)> compiler(shaderc_compiler_initialize(),
                                                                                   shaderc_compiler_release);
    const std::unique_ptr<shaderc_compile_options, void (*)(shaderc_compile_options_t)> options(
        shaderc_compile_options_initialize(), shaderc_compile_options_release);
    shaderc_compile_options_t o = options.get();
    shaderc_compile_options_set_source_language(o, shaderc_source_language_hlsl);
    shaderc_compile_options_set_target_env(o, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_0);
    shaderc_compile_options_set_hlsl_io_mapping(o, true);
    shaderc_compile_options_set_hlsl_offsets(o, true);
    shaderc_compile_options_set_hlsl_functionality1(o, true);
    shaderc_compile_options_set_auto_map_locations(o, true);
    shaderc_compile_options_set_auto_bind_uniforms(o, true);
    // HLSL numbers t, s and u registers separately, while a Vulkan descriptor set has one run of
    // binding numbers. For HLSL, shaderc adds the base to the register number, so t3 lands at
    // kTextureBindingBase + 3 and can't be taken for s3.
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_texture, hlsl::kTextureBindingBase);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_sampler, hlsl::kSamplerBindingBase);
    shaderc_compile_options_set_binding_base(o, shaderc_uniform_kind_unordered_access_view,
                                             hlsl::kUnorderedAccessBindingBase);
    if (c.warningsAreErrors)
        shaderc_compile_options_set_warnings_as_errors(o);
    for (const hlsl::Define& define : c.defines)
        shaderc_compile_options_add_macro_definition(o, define.name.data(), define.name.size(), define.value.data(),
                                                     define.value.size());
    // The text comes from source, so the path is no more than a name here, the one shaderc puts in
    // front of its messages. That lets a caller pass the name of a file that doesn't exist.
    const std::unique_ptr<shaderc_compilation_result, void (*)(shaderc_compilation_result_t)> result(
        shaderc_compile_into_spv(compiler.get(), source.data(), source.size(), c.kind, c.path.c_str(), c.entryPoint, o),
        shaderc_result_release);
    // Copied before the status is looked at, so that a refused compile still hands back its text,
    // and copied at all because the characters belong to the result, which is released on return.
    messages = shaderc_result_get_error_message(result.get());
    // An empty module means that shaderc refused the source; both tests rely on this, one to rule
    // it out and the other to require it.
    if (shaderc_result_get_compilation_status(result.get()) != shaderc_compilation_status_success)
        return {};
    // The length is in bytes, so dividing by 4 gives the count of words: 80 bytes are 20 words.
    const auto* words = reinterpret_cast<const uint32_t*>(shaderc_result_get_bytes(result.get()));
    std::vector<uint32_t> module = hlsl::StripDebugInfo(
        std::vector<uint32_t>(words, words + shaderc_result_get_length(result.get()) / 4));
    hlsl::ApplyHlslPacking(module);
    return module;
}

class ShadercEquivalence : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(ShadercEquivalence, GivesShadercsModule)
{
    const EquivalenceCase& c = GetParam();
    const std::string source = FileText(c.path);
    // Stops here with the path when the file is missing or empty. The demo shaders have relative
    // paths, so this is also where a run from the wrong working directory shows.
    ASSERT_FALSE(source.empty()) << c.path;
    const hlsl::CompileResult ours = hlsl::CompileFile(c.path, c.entryPoint, c.profile, c.defines);
    ASSERT_TRUE(ours.succeeded) << ours.messages;
    // A compile that succeeds with a warning fails this check, but the modules are still compared.
    EXPECT_EQ(ours.messages, "");
    std::string messages;
    const std::vector<uint32_t> theirs = ShadercModule(source, c, messages);
    ASSERT_FALSE(theirs.empty()) << messages;
    // The SPIR-V header is magic number, version, generator, bound and schema, so the generator is
    // at index 2.
    constexpr size_t kGeneratorWord = 2;
    // Must come before the loop, which uses one index for both modules.
    ASSERT_EQ(ours.bytecode.spirv.size(), theirs.size());
    // A module shaderc made names shaderc as its generator: the compiler's own run made this one.
    EXPECT_NE(ours.bytecode.spirv[kGeneratorWord], theirs[kGeneratorWord]);
    for (size_t i = 0; i < theirs.size(); ++i) {
        if (i != kGeneratorWord) {
            // Stops at the first word that differs, since one changed instruction could make a
            // great many later words differ as well.
            ASSERT_EQ(ours.bytecode.spirv[i], theirs[i]) << "word " << i;
        }
    }
}

// The lambda makes each case's name part of the test's name, so names must be unique and hold just
// letters, digits and underscores. PreprocessedForADefine is DemoPixel again with one macro added,
// which leaves the macro as the sole difference between the two.
INSTANTIATE_TEST_SUITE_P(
    Shaders, ShadercEquivalence,
    ::testing::Values(
        EquivalenceCase {"DemoVertex", "framework/Shaders/DirectionalLight.hlsl", "VSMain", "vs_4_0",
                         shaderc_vertex_shader},
        EquivalenceCase {"DemoPixel", "framework/Shaders/DirectionalLight.hlsl", "PSMain", "ps_4_0",
                         shaderc_fragment_shader},
        EquivalenceCase {"Vertex", HlslTestData("stages.hlsl"), "VSMain", "vs_5_0", shaderc_vertex_shader},
        EquivalenceCase {"Pixel", HlslTestData("stages.hlsl"), "PSMain", "ps_5_0", shaderc_fragment_shader},
        EquivalenceCase {"Geometry", HlslTestData("stages.hlsl"), "GSMain", "gs_5_0", shaderc_geometry_shader},
        EquivalenceCase {"Hull", HlslTestData("stages.hlsl"), "HSMain", "hs_5_0", shaderc_tess_control_shader},
        EquivalenceCase {"Compute", HlslTestData("stages.hlsl"), "CSMain", "cs_5_0", shaderc_compute_shader},
        EquivalenceCase {"PreprocessedForADefine",
                         "framework/Shaders/DirectionalLight.hlsl",
                         "PSMain",
                         "ps_4_0",
                         shaderc_fragment_shader,
                         {{"UNUSED_NAME", "1"}}}),
    [](const ::testing::TestParamInfo<EquivalenceCase>& param) { return std::string(param.param.name); });

// A source glslang refuses is parsed once too: its messages must be the ones shaderc gives, line
// for line, so that the error blob reads as it always has.
struct RefusedCase {
    const char* name;
    // The source text itself, not a path. It is passed on as a C string, so a zero byte would end
    // it early.
    const char* source;
    const char* entryPoint;
    const char* profile;
    shaderc_shader_kind kind;
    bool warningsAreErrors = false;
};

class ShadercMessages : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ShadercMessages, GivesShadercsMessages)
{
    const RefusedCase& c = GetParam();
    // Both sides get the same name because it appears in the messages, which are compared whole.
    const std::string name = "refused.hlsl";
    hlsl::CompileOptions options;
    options.warningsAreErrors = c.warningsAreErrors;
    const hlsl::CompileResult ours = hlsl::CompileSource(c.source, name, c.entryPoint, c.profile, {}, nullptr, options);
    ASSERT_FALSE(ours.succeeded);
    std::string theirs;
    // ShadercModule takes its settings as an EquivalenceCase. The path field holds the made-up
    // name, and no file is opened for it.
    EquivalenceCase shaderc {c.name, name, c.entryPoint, c.profile, c.kind, {}, c.warningsAreErrors};
    ASSERT_TRUE(ShadercModule(c.source, shaderc, theirs).empty());
    // Without this, two empty strings would count as equal messages and the test would pass having
    // compared nothing.
    ASSERT_NE(theirs.find("error"), std::string::npos) << theirs;
    EXPECT_EQ(ours.messages, theirs);
}

// UndeclaredName and WarningsAreErrors share one source, whose fourth line uses a name declared
// nowhere, so they differ in the flag alone. BrokenStruct has two mistakes close together: a
// missing semicolon and then a member with no name.
INSTANTIATE_TEST_SUITE_P(
    Sources, ShadercMessages,
    ::testing::Values(
        // The parse goes on past the first error, and later errors name other lines.
        RefusedCase {"UndeclaredName",
                     "float4 PSMain() : SV_Target\n{\n    float4 c = 1;\n    return c * brightness;\n}\n", "PSMain",
                     "ps_5_0", shaderc_fragment_shader},
        RefusedCase {"BytesThatAreNoToken", "float4 \xff\xfe PSMain() : SV_Target\n{ return 1; }\n", "PSMain", "ps_5_0",
                     shaderc_fragment_shader},
        RefusedCase {"BrokenStruct", "struct S\n{\n    float3 p : POSITION\n    float3 ;\n};\n", "VSMain", "vs_5_0",
                     shaderc_vertex_shader},
        RefusedCase {"UnknownType", "cbuffer B { float9 x; };\nfloat4 VSMain() : SV_Position { return x; }\n", "VSMain",
                     "vs_4_0", shaderc_vertex_shader},
        RefusedCase {"WarningsAreErrors",
                     "float4 PSMain() : SV_Target\n{\n    float4 c = 1;\n    return c * brightness;\n}\n", "PSMain",
                     "ps_5_0", shaderc_fragment_shader, true}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

} // namespace
