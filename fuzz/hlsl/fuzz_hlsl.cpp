// Feeds arbitrary bytes to the HLSL compiler as a shader source. Whatever the text, the
// compile ends with success and byte code that survives its own serialised form, or with a
// failure and a message; never a crash or a hang.
//
// The first byte picks the stage's profile; the entry point is "main".

#include "hlsl/bytecode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
    const char* const kProfiles[] = {"vs_5_0", "ps_5_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_4_0", "ps_4_0", "gs_4_1"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* profile = kProfiles[data[0] % (sizeof(kProfiles) / sizeof(kProfiles[0]))];
    const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);

    const hlsl::CompileResult result = hlsl::CompileSource(source, "fuzz.hlsl", "main", profile, {});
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
