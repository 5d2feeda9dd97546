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
constexpr uint32_t kSamplerSlots = 16;

// One instruction, with where its id operands (not its result) lie within it.
struct Parsed {
    size_t at = 0; // word offset in the module
    uint32_t wordCount = 0;
    uint32_t opcode = 0;
    uint32_t typeId = 0; // of the result; 0 without one
    uint32_t resultId = 0;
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
        Parsed parsed {static_cast<size_t>(instruction->words - s->begin),
                       instruction->num_words,
                       instruction->opcode,
                       instruction->type_id,
                       instruction->result_id,
                       {}};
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

// A read of an element chosen by a value the shader computes: the load of the sampler, the
// sampled images made with it and the image instructions reading those, each of which becomes
// one copy per element, the result chosen by the index afterwards.
struct ComputedRead {
    uint32_t array = 0;
    uint32_t index = 0; // the id of the index value
};

// The module's sampler arrays (by variable) and the reads of their elements (by access chain).
struct SamplerArrays {
    std::map<uint32_t, SamplerArray> arrays;
    std::map<uint32_t, Element> chains;
    std::map<uint32_t, ComputedRead> computedChains;
    std::map<uint32_t, uint32_t> computedLoads; // loaded sampler -> its chain
    std::map<uint32_t, uint32_t> computedSampledImages; // sampled image -> the loaded sampler
    std::map<uint32_t, uint32_t> computedImageReads; // image instruction result -> the sampled image
    std::map<uint32_t, std::vector<uint32_t>> copies; // an id above -> its copy per element
    uint32_t pointerToSampler = 0; // the type of an element's variable
    uint32_t samplerType = 0;
};

bool IsAccessChain(uint32_t opcode)
{
    return opcode == SpvOpAccessChain || opcode == SpvOpInBoundsAccessChain;
}

// The instructions that read a sampled image as their first operand and give a scalar or a
// vector, which a selection can choose among.
bool IsImageRead(uint32_t opcode)
{
    switch (opcode) {
    case SpvOpImageSampleImplicitLod:
    case SpvOpImageSampleExplicitLod:
    case SpvOpImageSampleDrefImplicitLod:
    case SpvOpImageSampleDrefExplicitLod:
    case SpvOpImageSampleProjImplicitLod:
    case SpvOpImageSampleProjExplicitLod:
    case SpvOpImageSampleProjDrefImplicitLod:
    case SpvOpImageSampleProjDrefExplicitLod:
    case SpvOpImageGather:
    case SpvOpImageDrefGather:
    case SpvOpImageQueryLod: return true;
    default: return false;
    }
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
        else if (instruction.opcode == SpvOpTypeSampler)
            found.samplerType = words[1];
    }
    for (const Parsed& instruction : instructions) {
        if (instruction.opcode != SpvOpName)
            continue;
        const auto array = found.arrays.find(spirv[instruction.at + 1]);
        if (array != found.arrays.end())
            array->second.name = NameAt(&spirv[instruction.at], instruction.wordCount);
    }
}

// Element reads by constant index name their element; the others read every element, and
// their loads, sampled images and image reads are followed to where they are copied.
void FindElementReads(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions,
                      const std::map<uint32_t, uint32_t>& constants, SamplerArrays& found)
{
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        if (IsAccessChain(instruction.opcode) && found.arrays.count(words[3]) && instruction.wordCount == 5) {
            SamplerArray& array = found.arrays[words[3]];
            found.pointerToSampler = words[1];
            const auto constant = constants.find(words[4]);
            if (constant != constants.end() && constant->second < array.length) {
                found.chains[words[2]] = {words[3], constant->second};
                array.elements[constant->second] = 0;
                continue;
            }
            // Direct3D 11 has 16 sampler slots; an array of unknown length cannot be chosen in.
            if (array.length == 0 || array.length > kSamplerSlots)
                continue;
            found.computedChains[words[2]] = {words[3], words[4]};
            for (uint32_t index = 0; index < array.length; ++index)
                array.elements[index] = 0;
        } else if (instruction.opcode == SpvOpLoad && found.computedChains.count(words[3])) {
            found.computedLoads[words[2]] = words[3];
        } else if (instruction.opcode == SpvOpSampledImage && found.computedLoads.count(words[4])) {
            found.computedSampledImages[words[2]] = words[4];
        } else if (IsImageRead(instruction.opcode) && found.computedSampledImages.count(words[3])) {
            found.computedImageReads[words[2]] = words[3];
        }
    }
}

std::string IndexedByComputedValue(const SamplerArray& array)
{
    return "the sampler array '" + array.name + "' is indexed by a value the shader computes";
}

// The arrays may appear only in their names, decorations and element reads; an element read
// by constant index only in its load (and names or decorations, which go); one read by a
// computed index only through its load, the sampled images made with it and the image reads
// of those.
bool CheckUses(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions, const SamplerArrays& found,
               std::string& error)
{
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        const bool elementRead = IsAccessChain(instruction.opcode) &&
                                 (found.chains.count(words[2]) || found.computedChains.count(words[2]));
        for (uint32_t word : instruction.idWords) {
            const uint32_t id = words[word];
            const bool annotation = (instruction.opcode == SpvOpName || instruction.opcode == SpvOpDecorate) &&
                                    word == 1;
            const bool arrayUse = found.arrays.count(id) && !(annotation || (elementRead && word == 3));
            const bool elementUse = (found.chains.count(id) || found.computedChains.count(id)) &&
                                    !(annotation || (instruction.opcode == SpvOpLoad && word == 3));
            if (arrayUse || elementUse) {
                const uint32_t array = arrayUse                 ? id
                                       : found.chains.count(id) ? found.chains.at(id).array
                                                                : found.computedChains.at(id).array;
                error = "the sampler array '" + found.arrays.at(array).name +
                        "' is used other than by reading its elements, which GLSL cannot express: it has no "
                        "arrays of separate samplers";
                return false;
            }
            const auto load = found.computedLoads.find(id);
            const auto sampledImage = found.computedSampledImages.find(id);
            if ((load != found.computedLoads.end() && !(instruction.opcode == SpvOpSampledImage && word == 4)) ||
                (sampledImage != found.computedSampledImages.end() &&
                 !(found.computedImageReads.count(instruction.resultId) && word == 3))) {
                const uint32_t chain = load != found.computedLoads.end() ? load->second
                                                                         : found.computedLoads.at(sampledImage->second);
                error = IndexedByComputedValue(found.arrays.at(found.computedChains.at(chain).array)) +
                        " and the element is used other than to sample a texture, so it cannot be chosen among "
                        "samplers of their own (GLSL has no arrays of separate samplers)";
                return false;
            }
        }
    }
    return true;
}

// The ids the rewrite adds: copies per element, the types and constants the selections need.
struct Added {
    uint32_t boolType = 0;
    std::map<uint32_t, uint32_t> boolVectors; // component count -> type
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> constants; // (type, value) -> constant
    std::vector<uint32_t> declarations; // the instructions declaring the new ones
};

// What the selection among an image read's copies needs from the module: the type of each id
// and the component count of each vector type, and the types and constants it already has.
struct ModuleTypes {
    std::map<uint32_t, uint32_t> typeOf; // result id -> type id
    std::map<uint32_t, uint32_t> vectorSizes; // vector type -> component count
};

uint32_t AddId(uint32_t& bound)
{
    return bound++;
}

uint32_t BoolType(Added& added, uint32_t& bound)
{
    if (added.boolType == 0) {
        added.boolType = AddId(bound);
        added.declarations.insert(added.declarations.end(), {(2u << 16) | SpvOpTypeBool, added.boolType});
    }
    return added.boolType;
}

uint32_t BoolVector(Added& added, uint32_t size, uint32_t& bound)
{
    const uint32_t component = BoolType(added, bound);
    uint32_t& type = added.boolVectors[size];
    if (type == 0) {
        type = AddId(bound);
        added.declarations.insert(added.declarations.end(), {(4u << 16) | SpvOpTypeVector, type, component, size});
    }
    return type;
}

uint32_t Constant(Added& added, uint32_t type, uint32_t value, uint32_t& bound)
{
    uint32_t& constant = added.constants[{type, value}];
    if (constant == 0) {
        constant = AddId(bound);
        added.declarations.insert(added.declarations.end(), {(4u << 16) | SpvOpConstant, type, constant, value});
    }
    return constant;
}

// The copies of an image read, then `result` = the copy of the element the index names (the
// first element's when it names none).
void AppendSelection(const Parsed& read, const uint32_t* words, const std::vector<uint32_t>& copies,
                     const std::vector<uint32_t>& sampledImages, uint32_t index, const ModuleTypes& types, Added& added,
                     uint32_t& bound, std::vector<uint32_t>& out)
{
    for (size_t element = 0; element < copies.size(); ++element) {
        std::vector<uint32_t> copy(words, words + read.wordCount);
        copy[2] = copies[element];
        copy[3] = sampledImages[element];
        out.insert(out.end(), copy.begin(), copy.end());
    }
    const auto typed = types.typeOf.find(index);
    const uint32_t indexType = typed != types.typeOf.end() ? typed->second : 0;
    const auto vector = types.vectorSizes.find(read.typeId);
    uint32_t chosen = copies[0];
    for (size_t element = 1; element < copies.size(); ++element) {
        const uint32_t value = Constant(added, indexType, static_cast<uint32_t>(element), bound);
        uint32_t condition = AddId(bound);
        out.insert(out.end(), {(5u << 16) | SpvOpIEqual, BoolType(added, bound), condition, index, value});
        // SPIR-V 1.0 selects among vectors with a vector of conditions.
        if (vector != types.vectorSizes.end()) {
            const uint32_t scalar = condition;
            condition = AddId(bound);
            out.insert(out.end(), {((3u + vector->second) << 16) | SpvOpCompositeConstruct,
                                   BoolVector(added, vector->second, bound), condition});
            out.insert(out.end(), vector->second, scalar);
        }
        const uint32_t selected = element + 1 == copies.size() ? read.resultId : AddId(bound);
        out.insert(out.end(), {(6u << 16) | SpvOpSelect, read.typeId, selected, condition, copies[element], chosen});
        chosen = selected;
    }
}

ModuleTypes ReadTypes(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions, Added& added)
{
    ModuleTypes types;
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        if (instruction.typeId != 0)
            types.typeOf[instruction.resultId] = instruction.typeId;
        if (instruction.opcode == SpvOpTypeVector && words[3] >= 2 && words[3] <= 4) // others are malformed
            types.vectorSizes[words[1]] = words[3];
        else if (instruction.opcode == SpvOpTypeBool)
            added.boolType = words[1];
        else if (instruction.opcode == SpvOpConstant && instruction.wordCount == 4)
            added.constants[{words[1], words[3]}] = words[2];
    }
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        if (instruction.opcode == SpvOpTypeVector && added.boolType != 0 && words[2] == added.boolType)
            added.boolVectors[words[3]] = words[1];
    }
    return types;
}

// Each element read gets a variable of its own, named and decorated as the array with the
// element's binding, declared before the first function; its loads read that variable. A
// read by computed index loads every element, samples with each, and selects the result: the
// samples stay where the shader takes them, so implicit derivatives see the same neighbours
// as the shader's own sample would.
std::vector<uint32_t> Rewrite(const std::vector<uint32_t>& spirv, const std::vector<Parsed>& instructions,
                              SamplerArrays& found)
{
    uint32_t bound = spirv[kBoundWord];
    for (auto& [variable, array] : found.arrays) {
        for (auto& [index, id] : array.elements)
            id = AddId(bound);
    }
    Added added;
    const ModuleTypes types = ReadTypes(spirv, instructions, added);
    const auto copiesOf = [&](uint32_t id, uint32_t length) -> std::vector<uint32_t>& {
        std::vector<uint32_t>& copies = found.copies[id];
        while (copies.size() < length)
            copies.push_back(AddId(bound));
        return copies;
    };
    const auto chainOfImage = [&](uint32_t sampledImage) -> const ComputedRead& {
        return found.computedChains.at(found.computedLoads.at(found.computedSampledImages.at(sampledImage)));
    };
    std::vector<uint32_t> split(spirv.begin(), spirv.begin() + kHeaderWords);
    size_t declarationsAt = 0;
    for (const Parsed& instruction : instructions) {
        const uint32_t* words = &spirv[instruction.at];
        std::vector<uint32_t> copy(words, words + instruction.wordCount);
        const bool annotation = instruction.opcode == SpvOpName || instruction.opcode == SpvOpDecorate;
        const auto array = found.arrays.find(annotation ? words[1] : 0);
        if (annotation && (found.chains.count(words[1]) || found.computedChains.count(words[1])))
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
            (IsAccessChain(instruction.opcode) &&
             (found.chains.count(words[2]) || found.computedChains.count(words[2]))))
            continue;
        if (instruction.opcode == SpvOpLoad && found.chains.count(words[3])) {
            const Element& element = found.chains.at(words[3]);
            copy[3] = found.arrays.at(element.array).elements.at(element.index);
        }
        if (instruction.opcode == SpvOpLoad && found.computedChains.count(words[3])) {
            const SamplerArray& read = found.arrays.at(found.computedChains.at(words[3]).array);
            const std::vector<uint32_t>& loads = copiesOf(words[2], read.length);
            for (const auto& [index, variable] : read.elements)
                split.insert(split.end(), {(4u << 16) | SpvOpLoad, words[1], loads[index], variable});
            continue;
        }
        if (instruction.opcode == SpvOpSampledImage && found.computedSampledImages.count(words[2])) {
            const std::vector<uint32_t> loads = found.copies.at(words[4]);
            const std::vector<uint32_t>& images = copiesOf(words[2], static_cast<uint32_t>(loads.size()));
            for (size_t element = 0; element < loads.size(); ++element)
                split.insert(split.end(),
                             {(5u << 16) | SpvOpSampledImage, words[1], images[element], words[3], loads[element]});
            continue;
        }
        if (found.computedImageReads.count(instruction.resultId) && IsImageRead(instruction.opcode)) {
            const std::vector<uint32_t> images = found.copies.at(words[3]);
            const std::vector<uint32_t> reads = copiesOf(words[2], static_cast<uint32_t>(images.size()));
            AppendSelection(instruction, words, reads, images, chainOfImage(words[3]).index, types, added, bound,
                            split);
            continue;
        }
        if (instruction.opcode == SpvOpFunction && declarationsAt == 0) {
            for (const auto& [variable, declaredArray] : found.arrays) {
                for (const auto& [index, id] : declaredArray.elements)
                    split.insert(split.end(), {(4u << 16) | SpvOpVariable, found.pointerToSampler, id,
                                               static_cast<uint32_t>(SpvStorageClassUniformConstant)});
            }
            declarationsAt = split.size();
        }
        split.insert(split.end(), copy.begin(), copy.end());
    }
    // The types and constants the selections added go with the element variables.
    split.insert(split.begin() + static_cast<std::ptrdiff_t>(declarationsAt), added.declarations.begin(),
                 added.declarations.end());
    split[kBoundWord] = bound;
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
    FindElementReads(spirv, instructions, constants, found);
    if (!CheckUses(spirv, instructions, found, error))
        return false;
    spirv = Rewrite(spirv, instructions, found);
    return true;
}

} // namespace hlsl
