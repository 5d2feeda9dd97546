// Feeds arbitrary bytes to the HLSL compiler as a shader source. Whatever the text, the
// compile ends with success and byte code that survives its own serialised form, or with a
// failure and a message; never a crash or a hang.
//
// The first byte picks the profile and the entry point; the rest is the source.

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"

#include "compile_server.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
struct Target {
    const char* profile;
    const char* entryPoint;
};
const Target kTargets[] = {{"vs_5_0", "VSMain"}, {"ps_5_0", "PSMain"}, {"gs_5_0", "GSMain"}, {"hs_5_0", "HSMain"},
                           {"ds_5_0", "DSMain"}, {"vs_4_0", "VSMain"}, {"ps_4_0", "PSMain"}, {"vs_5_0", "main"}};
} // namespace

// Units are compiled once each: keeping them in the shader cache would only fill it. The
// compiles run in the uninstrumented server program built beside the fuzzer.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("VELMORA_SHADER_CACHE", "0", 1);
    hlsl::UseServerProgram(VELMORA_HLSL_SERVER_PROGRAM);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Target& target = kTargets[data[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
    const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);

    const hlsl::CompileResult result = hlsl::CompileSource(source, "fuzz.hlsl", target.entryPoint, target.profile, {});
    if (!result.succeeded) {
        if (result.messages.empty())
            std::abort();
        return 0;
    }
    hlsl::Bytecode again;
    const std::vector<uint8_t> bytes = hlsl::Serialize(result.bytecode);
    if (!hlsl::Deserialize(bytes.data(), bytes.size(), again) || again.spirv != result.bytecode.spirv)
        std::abort();
    return 0;
}
