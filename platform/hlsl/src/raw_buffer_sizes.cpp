#include "raw_buffer_sizes.h"

#include <spirv_cross/spirv.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "spirv_module.h"

namespace hlsl {
namespace {

constexpr size_t kHeaderWords = 5;
constexpr size_t kBoundWord = 3;

} // namespace

void CountRawBufferBytes(std::vector<uint32_t>& spirv, const ResourceDeclarations& declarations)
{
    std::set<uint32_t> rawBuffers; // variables
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> constants; // (type, value) -> constant
    bool lengths = false;
    ForEachInstruction(spirv, [&](const SpirvInstruction& in) {
        if (in.opcode == SpvOpName) {
            const auto found = declarations.find(in.LiteralString(1));
            if (found != declarations.end() && found->second.type == DeclaredType::ByteAddressBuffer)
                rawBuffers.insert(in.Operand(0));
        } else if (in.opcode == SpvOpConstant && in.operandCount == 3) {
            constants.emplace(std::make_pair(in.Operand(0), in.Operand(2)), in.Operand(1));
        } else if (in.opcode == SpvOpArrayLength) {
            lengths = true;
        }
    });
    if (rawBuffers.empty() || !lengths || spirv.size() < kHeaderWords)
        return;
    uint32_t bound = spirv[kBoundWord];
    std::vector<uint32_t> added; // constants of 4 the products need, declared before the first function
    const auto four = [&](uint32_t type) {
        uint32_t& constant = constants[{type, 4}];
        if (constant == 0) {
            constant = bound++;
            added.insert(added.end(), {(4u << 16) | SpvOpConstant, type, constant, 4});
        }
        return constant;
    };
    std::vector<uint32_t> rewritten(spirv.begin(), spirv.begin() + kHeaderWords);
    size_t declarationsAt = 0;
    ForEachInstruction(spirv, [&](const SpirvInstruction& in) {
        if (in.opcode == SpvOpFunction && declarationsAt == 0)
            declarationsAt = rewritten.size();
        if (in.opcode != SpvOpArrayLength || in.operandCount != 4 || !rawBuffers.count(in.Operand(2))) {
            rewritten.insert(rewritten.end(), in.words, in.words + in.wordCount);
            return;
        }
        // The words keep the length's id for the bytes, which every use reads.
        const uint32_t type = in.Operand(0);
        const uint32_t words = bound++;
        rewritten.insert(rewritten.end(), {in.words[0], type, words, in.Operand(2), in.Operand(3)});
        rewritten.insert(rewritten.end(), {(5u << 16) | SpvOpIMul, type, in.Operand(1), words, four(type)});
    });
    rewritten.insert(rewritten.begin() + static_cast<std::ptrdiff_t>(declarationsAt), added.begin(), added.end());
    rewritten[kBoundWord] = bound;
    spirv = std::move(rewritten);
}

} // namespace hlsl
