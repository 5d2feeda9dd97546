// A read-only walk over the instructions of a SPIR-V module, and the removal of the debug
// instructions that only the compiler's own checks need.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hlsl {

struct SpirvInstruction {
    const uint32_t* words = nullptr; // the whole instruction, opcode word first
    uint32_t wordCount = 0;
    uint32_t opcode = 0;
    uint32_t operandCount = 0;

    // Operand index counts from the word after the opcode word; 0 when there is no such word.
    uint32_t Operand(uint32_t index) const { return index < operandCount ? words[1 + index] : 0; }
    // A literal string starting at operand index.
    std::string LiteralString(uint32_t index) const;
};

// Calls visit for each instruction after the header; false if the module is malformed.
bool ForEachInstruction(const std::vector<uint32_t>& words, const std::function<void(const SpirvInstruction&)>& visit);

// Rewrites the Binding decoration of each variable in bindings (variable id -> binding).
void SetBindings(std::vector<uint32_t>& words, const std::map<uint32_t, uint32_t>& bindings);

// The module without source text, file names, line markers and processing notes.
std::vector<uint32_t> StripDebugInfo(const std::vector<uint32_t>& words);

} // namespace hlsl
