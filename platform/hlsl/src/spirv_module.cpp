#include "spirv_module.h"

#include <spirv_cross/spirv.h>

namespace hlsl {
namespace {

constexpr size_t kHeaderWords = 5;

bool IsDebugOnly(uint32_t opcode)
{
    switch (opcode) {
    case SpvOpSourceContinued:
    case SpvOpSource:
    case SpvOpSourceExtension:
    case SpvOpString:
    case SpvOpLine:
    case SpvOpNoLine:
    case SpvOpModuleProcessed: return true;
    default: return false;
    }
}

} // namespace

std::string SpirvInstruction::LiteralString(uint32_t index) const
{
    std::string text;
    for (uint32_t i = index; i < operandCount; ++i) {
        for (int byte = 0; byte < 4; ++byte) {
            const char c = static_cast<char>(Operand(i) >> (8 * byte));
            if (c == '\0')
                return text;
            text += c;
        }
    }
    return text;
}

bool ForEachInstruction(const std::vector<uint32_t>& words, const std::function<void(const SpirvInstruction&)>& visit)
{
    if (words.size() < kHeaderWords || words[0] != SpvMagicNumber)
        return false;
    size_t at = kHeaderWords;
    while (at < words.size()) {
        const uint32_t wordCount = words[at] >> 16;
        if (wordCount == 0 || wordCount > words.size() - at)
            return false;
        visit(SpirvInstruction {&words[at], wordCount, words[at] & 0xFFFF, wordCount - 1});
        at += wordCount;
    }
    return true;
}

void SetBindings(std::vector<uint32_t>& words, const std::map<uint32_t, uint32_t>& bindings)
{
    std::vector<std::pair<size_t, uint32_t>> patches; // word -> binding
    ForEachInstruction(words, [&](const SpirvInstruction& instruction) {
        if (instruction.opcode != SpvOpDecorate || instruction.Operand(1) != SpvDecorationBinding)
            return;
        if (const auto found = bindings.find(instruction.Operand(0)); found != bindings.end())
            patches.emplace_back(static_cast<size_t>(instruction.words + 3 - words.data()), found->second);
    });
    for (const auto& [word, binding] : patches)
        words[word] = binding;
}

std::vector<uint32_t> StripDebugInfo(const std::vector<uint32_t>& words)
{
    if (words.size() < kHeaderWords)
        return words;
    std::vector<uint32_t> stripped(words.begin(), words.begin() + kHeaderWords);
    stripped.reserve(words.size());
    const bool wellFormed = ForEachInstruction(words, [&](const SpirvInstruction& instruction) {
        if (IsDebugOnly(instruction.opcode))
            return;
        stripped.insert(stripped.end(), instruction.words, instruction.words + instruction.wordCount);
    });
    return wellFormed ? stripped : words;
}

} // namespace hlsl
