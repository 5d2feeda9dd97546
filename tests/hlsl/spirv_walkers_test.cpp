// The compiler's own SPIR-V passes meet only shaderc's output, but must not hang or over-read
// on a damaged module either.
#include <gtest/gtest.h>

#include <spirv_cross/spirv.h>

#include "hlsl_packing.h"
#include "spirv_module.h"

namespace {

uint32_t Op(SpvOp opcode, uint32_t wordCount)
{
    return wordCount << 16 | opcode;
}

std::vector<uint32_t> Header()
{
    return {SpvMagicNumber, 0x10000, 0, 100, 0};
}

TEST(HlslPacking, StructContainingItselfEnds)
{
    std::vector<uint32_t> words = Header();
    words.insert(words.end(), {Op(SpvOpDecorate, 3), 1, SpvDecorationBlock});
    words.insert(words.end(), {Op(SpvOpMemberDecorate, 5), 1, 0, SpvDecorationOffset, 4});
    words.insert(words.end(), {Op(SpvOpTypeStruct, 3), 1, 1});
    hlsl::ApplyHlslPacking(words);
    EXPECT_EQ(words[5 + 3 + 4], 0u); // the member's offset, laid out once
}

TEST(HlslPacking, ArrayOfItselfEnds)
{
    std::vector<uint32_t> words = Header();
    words.insert(words.end(), {Op(SpvOpDecorate, 3), 1, SpvDecorationBlock});
    words.insert(words.end(), {Op(SpvOpTypeArray, 4), 2, 2, 3});
    words.insert(words.end(), {Op(SpvOpTypeStruct, 3), 1, 2});
    hlsl::ApplyHlslPacking(words);
    SUCCEED();
}

TEST(SpirvModule, TruncatedInstructionsAreRefused)
{
    std::vector<uint32_t> words = Header();
    words.insert(words.end(), {Op(SpvOpTypeStruct, 9), 1});
    EXPECT_FALSE(hlsl::ForEachInstruction(words, [](const hlsl::SpirvInstruction&) {}));
    words.back() = 0;
    words.insert(words.end() - 1, Op(SpvOpNop, 0));
    EXPECT_FALSE(hlsl::ForEachInstruction(words, [](const hlsl::SpirvInstruction&) {}));
    // A module that cannot be walked is returned as it is.
    EXPECT_EQ(hlsl::StripDebugInfo(words), words);
}

} // namespace
