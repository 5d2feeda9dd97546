#include "sampler_arrays.h"

#include <spirv-tools/libspirv.h>
#include <spirv_cross/spirv.h>

#include <map>
#include <set>
#include <utility>

namespace hlsl {
namespace {

constexpr size_t kHeaderWords = 5;
constexpr size_t kBoundWord = 3;

// One instruction, with where its id operands (not its result) lie within it.
struct Parsed {
    size_t at = 0; // word offset in the module
    uint32_t wordCount = 0;
    uint32_t opcode = 0;
    std::vector<uint32_t> idWords; // offsets within the instruction
};

bool IsIdOperand(spv_operand_type_t type)
{
    return type == SPV_OPERAND_TYPE_ID || type == SPV_OPERAND_TYPE_TYPE_ID ||
           type == SPV_OPERAND_TYPE_MEMORY_SEMANTICS_ID || type == SPV_OPERAND_TYPE_SCOPE_ID;
}

bool Parse(const std::vector<uint32_t>& spirv, std::vector<Parsed>& instructions)
{
    spv_context context = spvContextCreate(SPV_ENV_VULKAN_1_0);
    if (!context)
        return false;
    struct State {
        const uint32_t* begin;
        std::vector<Parsed>* out;
    } state {spirv.data(), &instructions};
    const auto visit = [](void* data, const spv_parsed_instruction_t* instruction) -> spv_result_t {
        auto* s = static_cast<State*>(data);
        Parsed parsed {
            static_cast<size_t>(instruction->words - s->begin), instruction->num_words, instruction->opcode, {}};
        for (uint16_t i = 0; i < instruction->num_operands; ++i) {
            if (IsIdOperand(instruction->operands[i].type))
                parsed.idWords.push_back(instruction->operands[i].offset);
        }
        s->out->push_back(std::move(parsed));
        return SPV_SUCCESS;
    };
    const spv_result_t result = spvBinaryParse(context, &state, spirv.data(), spirv.size(), nullptr, visit, nullptr);
    spvContextDestroy(context);
    return result == SPV_SUCCESS;
}

std::vector<uint32_t> NameInstruction(uint32_t target, const std::string& name)
{
    std::vector<uint32_t> words {0, target};
    for (size_t i = 0; i <= name.size(); i += 4) {
        uint32_t word = 0;
        for (size_t byte = 0; byte < 4 && i + byte < name.size(); ++byte)
            word |= static_cast<uint32_t>(static_cast<unsigned char>(name[i + byte])) << (8 * byte);
        words.push_back(word);
    }
    words[0] = (static_cast<uint32_t>(words.size()) << 16) | SpvOpName;
    return words;
}

std::string NameAt(const uint32_t* words, uint32_t wordCount)
{
    std::string name;
    for (uint32_t i = 2; i < wordCount; ++i) {
        for (int byte = 0; byte < 4; ++byte) {
            const char c = static_cast<char>(words[i] >> (8 * byte));
            if (c == '\0')
                return name;
            name += c;
        }
    }
    return name;
}

struct SamplerArray {
    uint32_t length = 0;
    std::string name;
    std::map<uint32_t, uint32_t> elements; // index read -> its new variable
};

struct Element {
    uint32_t array = 0;
    uint32_t index = 0;
};

// The module's sampler arrays (by variable) and the reads of their elements (by access chain).
struct SamplerArrays {
    std::map<uint32_t, SamplerArray> arrays;
    std::map<uint32_t, Element> chains;
    uint32_t pointerToSampler = 0; // the type of an element's variable
};

bool IsAccessChain(uint32_t opcode)
{
    return opcode == SpvOpAccessChain || opcode == SpvOpInBoundsAccessChain;
}

// The types of arrays of samplers (id -> length id), from a cheap walk: most shaders have none.
std::map<uint32_t, uint32_t> SamplerArrayTypes(const std::vector<uint32_t>& spirv)
{
    std::set<uint32_t> samplerTypes;
    std::map<uint32_t, uint32_t> arrayTypes;
    for (size_t at = kHeaderWords; at < spirv.size();) {
        const uint32_t* words = &spirv[at];
        const uint32_t wordCount = words[0] >> 16;
        if (wordCount == 0 || wordCount > spirv.size() - at)
            return {}; // SPIRV-Cross reports the malformed module
        const uint32_t opcode = words[0] & 0xFFFF;
        if (opcode == SpvOpTypeSampler && wordCount >= 2)
            samplerTypes.insert(words[1]);
        else if (opcode == SpvOpTypeArray && wordCount >= 4 && samplerTypes.count(words[2]))
            arrayTypes[words[1]] = words[3];
        at += wordCount;
    }
    return arrayTypes;
}

void FindArrays(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions,
                const std::map<uint32_t, uint32_t>& arrayTypes, std::map<uint32_t, uint32_t>& constants,
                SamplerArrays& found)
{
    std::map<uint32_t, uint32_t> arrayPointers; // pointer type -> array type
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        if (instruction.opcode == SpvOpConstant && instruction.wordCount == 4)
            constants[words[2]] = words[3];
        else if (instruction.opcode == SpvOpTypePointer && words[2] == SpvStorageClassUniformConstant &&
                 arrayTypes.count(words[3]))
            arrayPointers[words[1]] = words[3];
        else if (instruction.opcode == SpvOpVariable && arrayPointers.count(words[1]))
            found.arrays[words[2]].length = constants[arrayTypes.at(arrayPointers[words[1]])];
    }
    for (const Parsed& instruction : instructions) {
        if (instruction.opcode != SpvOpName)
            continue;
        const auto array = found.arrays.find(spirv[instruction.at + 1]);
        if (array != found.arrays.end())
            array->second.name = NameAt(&spirv[instruction.at], instruction.wordCount);
    }
}

bool FindElementReads(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions,
                      const std::map<uint32_t, uint32_t>& constants, SamplerArrays& found, std::string& error)
{
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        if (!IsAccessChain(instruction.opcode) || !found.arrays.count(words[3]))
            continue;
        SamplerArray& array = found.arrays[words[3]];
        const auto constant = constants.find(instruction.wordCount == 5 ? words[4] : 0);
        if (constant == constants.end() || constant->second >= array.length) {
            error = "the sampler array '" + array.name +
                    "' is indexed by a value the shader computes (a variable, or a loop not marked "
                    "[unroll]): GLSL has no arrays of separate samplers, so each element read becomes a sampler of "
                    "its own, which needs a constant index";
            return false;
        }
        found.chains[words[2]] = {words[3], constant->second};
        array.elements[constant->second] = 0;
        found.pointerToSampler = words[1];
    }
    return true;
}

// The arrays may appear only in their names, decorations and element reads; an element only
// in its load (and names or decorations, which go).
bool CheckUses(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions, const SamplerArrays& found,
               std::string& error)
{
    for (const Parsed& instruction : instructions) {
        const bool elementRead = IsAccessChain(instruction.opcode) && found.chains.count(spirv[instruction.at + 2]);
        for (uint32_t word : instruction.idWords) {
            const uint32_t id = spirv[instruction.at + word];
            const bool annotation = (instruction.opcode == SpvOpName || instruction.opcode == SpvOpDecorate) &&
                                    word == 1;
            const bool arrayUse = found.arrays.count(id) && !(annotation || (elementRead && word == 3));
            const bool elementUse = found.chains.count(id) &&
                                    !(annotation || (instruction.opcode == SpvOpLoad && word == 3));
            if (arrayUse || elementUse) {
                const uint32_t array = arrayUse ? id : found.chains.at(id).array;
                error = "the sampler array '" + found.arrays.at(array).name +
                        "' is used other than by reading its elements, which GLSL cannot express: it has no "
                        "arrays of separate samplers";
                return false;
            }
        }
    }
    return true;
}

// Each element read gets a variable of its own, named and decorated as the array with the
// element's binding, declared before the first function; its loads read that variable.
std::vector<uint32_t> Rewrite(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions,
                              SamplerArrays& found)
{
    uint32_t bound = spirv[kBoundWord];
    for (auto& [variable, array] : found.arrays) {
        for (auto& [index, id] : array.elements)
            id = bound++;
    }
    std::vector<uint32_t> split(spirv.begin(), spirv.begin() + kHeaderWords);
    split[kBoundWord] = bound;
    bool declared = false;
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        std::vector<uint32_t> copy(words, words + instruction.wordCount);
        const bool annotation = instruction.opcode == SpvOpName || instruction.opcode == SpvOpDecorate;
        const auto array = found.arrays.find(annotation ? words[1] : 0);
        if (annotation && found.chains.count(words[1]))
            continue;
        if (instruction.opcode == SpvOpName && array != found.arrays.end()) {
            for (const auto& [index, id] : array->second.elements) {
                const std::vector<uint32_t> name = NameInstruction(id,
                                                                   array->second.name + "_" + std::to_string(index));
                split.insert(split.end(), name.begin(), name.end());
            }
            continue;
        }
        if (instruction.opcode == SpvOpDecorate && array != found.arrays.end()) {
            for (const auto& [index, id] : array->second.elements) {
                copy[1] = id;
                if (words[2] == SpvDecorationBinding && instruction.wordCount == 4)
                    copy[3] = words[3] + index;
                split.insert(split.end(), copy.begin(), copy.end());
            }
            continue;
        }
        if ((instruction.opcode == SpvOpVariable && found.arrays.count(words[2])) ||
            (IsAccessChain(instruction.opcode) && found.chains.count(words[2])))
            continue;
        if (instruction.opcode == SpvOpLoad && found.chains.count(words[3])) {
            const Element& element = found.chains.at(words[3]);
            copy[3] = found.arrays.at(element.array).elements.at(element.index);
        }
        if (instruction.opcode == SpvOpFunction && !declared) {
            for (const auto& [variable, declaredArray] : found.arrays) {
                for (const auto& [index, id] : declaredArray.elements)
                    split.insert(split.end(), {(4u << 16) | SpvOpVariable, found.pointerToSampler, id,
                                               static_cast<uint32_t>(SpvStorageClassUniformConstant)});
            }
            declared = true;
        }
        split.insert(split.end(), copy.begin(), copy.end());
    }
    return split;
}

} // namespace

bool SplitSamplerArrays(std::vector<uint32_t>& spirv, std::string& error)
{
    const std::map<uint32_t, uint32_t> arrayTypes = SamplerArrayTypes(spirv);
    if (arrayTypes.empty())
        return true;
    std::vector<Parsed> instructions;
    if (!Parse(spirv, instructions)) {
        error = "cannot read the shader's SPIR-V to split its sampler arrays";
        return false;
    }
    std::map<uint32_t, uint32_t> constants;
    SamplerArrays found;
    FindArrays(spirv, instructions, arrayTypes, constants, found);
    if (!FindElementReads(spirv, instructions, constants, found, error) ||
        !CheckUses(spirv, instructions, found, error))
        return false;
    spirv = Rewrite(spirv, instructions, found);
    return true;
}

} // namespace hlsl
