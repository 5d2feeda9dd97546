// One SPIRV-Cross context with its error text; it frees every compiler made from it.
#pragma once

#include <spirv_cross/spirv_cross_c.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

class SpirvCrossContext {
public:
    SpirvCrossContext() { spvc_context_create(&mContext); }
    ~SpirvCrossContext() { spvc_context_destroy(mContext); }
    SpirvCrossContext(const SpirvCrossContext&) = delete;
    SpirvCrossContext& operator=(const SpirvCrossContext&) = delete;

    // A compiler for the module, or null with Error() telling why.
    spvc_compiler CreateCompiler(const std::vector<uint32_t>& spirv, spvc_backend backend)
    {
        spvc_parsed_ir ir = nullptr;
        spvc_compiler compiler = nullptr;
        if (!mContext || spvc_context_parse_spirv(mContext, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
            spvc_context_create_compiler(mContext, backend, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
                SPVC_SUCCESS)
            return nullptr;
        return compiler;
    }

    std::string Error() const
    {
        return mContext ? spvc_context_get_last_error_string(mContext) : "cannot create a SPIRV-Cross context";
    }

private:
    spvc_context mContext = nullptr;
};

} // namespace hlsl
