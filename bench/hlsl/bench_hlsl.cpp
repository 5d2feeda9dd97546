// The demo's vertex + pixel shader pair compiled three ways in one run, in alternation: shaderc
// alone in this process (HLSL to SPIR-V with a warm compiler, the floor of any HLSL path
// here), our compiler with the shader cache off (the compile server's whole pipeline), and our
// compiler reading the cache. Prints the medians and the ratios against the goals.
#include <shaderc/shaderc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hlsl/compiler.h"

namespace {

constexpr const char* kShaderPath = "framework/Shaders/DirectionalLight.hlsl";
constexpr int kRounds = 40;
constexpr double kUncachedGoal = 1.3; // at most this many times shaderc alone
constexpr double kCachedGoalMs = 1.0;

std::string FileText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool ShadercAlone(shaderc_compiler_t compiler, const std::string& source, shaderc_shader_kind kind, const char* entry)
{
    shaderc_compile_options_t options = shaderc_compile_options_initialize();
    shaderc_compile_options_set_source_language(options, shaderc_source_language_hlsl);
    shaderc_compile_options_set_target_env(options, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_0);
    shaderc_compile_options_set_hlsl_io_mapping(options, true);
    shaderc_compile_options_set_hlsl_functionality1(options, true);
    shaderc_compile_options_set_auto_map_locations(options, true);
    shaderc_compile_options_set_auto_bind_uniforms(options, true);
    shaderc_compilation_result_t result = shaderc_compile_into_spv(compiler, source.data(), source.size(), kind,
                                                                   kShaderPath, entry, options);
    const bool ok = shaderc_result_get_compilation_status(result) == shaderc_compilation_status_success;
    shaderc_result_release(result);
    shaderc_compile_options_release(options);
    return ok;
}

bool Ours(const std::string& source)
{
    return hlsl::CompileSource(source, kShaderPath, "VSMain", "vs_4_0", {}).succeeded &&
           hlsl::CompileSource(source, kShaderPath, "PSMain", "ps_4_0", {}).succeeded;
}

double Milliseconds(const std::function<bool()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    if (!work()) {
        std::fprintf(stderr, "bench_hlsl: a compile of %s failed\n", kShaderPath);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    const std::string source = FileText(kShaderPath);
    char home[] = "/tmp/bench_hlsl_XXXXXX";
    if (source.empty() || !mkdtemp(home)) {
        std::fprintf(stderr, "bench_hlsl: cannot read %s or make a cache folder\n", kShaderPath);
        return 1;
    }
    setenv("XDG_CACHE_HOME", home, 1);
    shaderc_compiler_t compiler = shaderc_compiler_initialize();
    const auto alone = [&] {
        return ShadercAlone(compiler, source, shaderc_vertex_shader, "VSMain") &&
               ShadercAlone(compiler, source, shaderc_fragment_shader, "PSMain");
    };
    const auto uncached = [&] {
        setenv("VELMORA_SHADER_CACHE", "0", 1);
        const bool ok = Ours(source);
        unsetenv("VELMORA_SHADER_CACHE");
        return ok;
    };
    const auto cached = [&] { return Ours(source); };
    // Warm: shaderc's built-in symbols, the compile server, and the cache entry.
    Milliseconds(alone);
    Milliseconds(uncached);
    Milliseconds(cached);

    std::vector<double> aloneMs;
    std::vector<double> uncachedMs;
    std::vector<double> cachedMs;
    for (int round = 0; round < kRounds; ++round) {
        aloneMs.push_back(Milliseconds(alone));
        uncachedMs.push_back(Milliseconds(uncached));
        cachedMs.push_back(Milliseconds(cached));
    }
    shaderc_compiler_release(compiler);
    const double floor = Median(aloneMs);
    const double ours = Median(uncachedMs);
    const double read = Median(cachedMs);
    std::printf("vertex + pixel pair of %s, median of %d:\n", kShaderPath, kRounds);
    std::printf("  shaderc alone, in process:  %7.2f ms\n", floor);
    std::printf("  ours, uncached (server):    %7.2f ms  %.2fx shaderc (goal <= %.1fx)\n", ours, ours / floor,
                kUncachedGoal);
    std::printf("  ours, from the cache:       %7.2f ms  (goal < %.1f ms)\n", read, kCachedGoalMs);
    const std::string remove = std::string("rm -rf ") + home;
    return std::system(remove.c_str()) == 0 ? 0 : 1;
}
