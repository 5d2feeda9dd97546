#include "comparison_gathers.h"

#include <spirv_cross/spirv.h>

#include <cstddef>

namespace hlsl {
namespace {

// OpImageDrefGather: result type, result, sampled image, coordinate, reference, then the
// optional image-operands mask and its operands, Bias's first.
constexpr uint32_t kMaskWord = 6;

} // namespace

bool DropComparisonGatherBias(std::vector<uint32_t>& spirv)
{
    constexpr std::size_t kHeaderWords = 5;
    if (spirv.size() < kHeaderWords)
        return false;
    bool dropped = false;
    std::vector<uint32_t> out(spirv.begin(), spirv.begin() + kHeaderWords);
    out.reserve(spirv.size());
    for (std::size_t at = kHeaderWords; at < spirv.size();) {
        const uint32_t wordCount = spirv[at] >> SpvWordCountShift;
        if (wordCount == 0 || at + wordCount > spirv.size())
            return false;
        const uint32_t opcode = spirv[at] & SpvOpCodeMask;
        const uint32_t* words = &spirv[at];
        if (opcode == SpvOpImageDrefGather && wordCount > kMaskWord + 1 &&
            (words[kMaskWord] & SpvImageOperandsBiasMask)) {
            const uint32_t mask = words[kMaskWord] & ~uint32_t(SpvImageOperandsBiasMask);
            const bool keepMask = mask != 0;
            const uint32_t newCount = wordCount - 1 - (keepMask ? 0 : 1);
            out.push_back((newCount << SpvWordCountShift) | opcode);
            out.insert(out.end(), words + 1, words + kMaskWord);
            if (keepMask)
                out.push_back(mask);
            out.insert(out.end(), words + kMaskWord + 2, words + wordCount);
            dropped = true;
        } else {
            out.insert(out.end(), words, words + wordCount);
        }
        at += wordCount;
    }
    if (dropped)
        spirv = std::move(out);
    return dropped;
}

bool WithoutGatherBiasRefusal(std::string& messages)
{
    // shaderc ends its messages with the optimiser's refusal and the instruction refused.
    const size_t refusal = messages.find("shaderc: internal error: compilation succeeded but failed to optimize: "
                                         "Image Operand Bias can only be used with ImplicitLod opcodes");
    if (refusal == std::string::npos || messages.find(": error:") < refusal)
        return false;
    messages.erase(refusal);
    return true;
}

} // namespace hlsl
