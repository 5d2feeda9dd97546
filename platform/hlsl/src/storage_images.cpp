#include "storage_images.h"

#include <spirv_cross/spirv.h>

#include <map>
#include <set>

#include "spirv_module.h"

namespace hlsl {
namespace {

constexpr uint32_t kStorageImage = 2; // OpTypeImage's Sampled operand for images used without a sampler

} // namespace

StoreOnlyImages MakeStoreOnlyImagesFormatless(const std::vector<uint32_t>& spirv)
{
    std::map<uint32_t, size_t> imageTypes; // storage image type id -> word offset of its format
    std::map<uint32_t, uint32_t> pointerTypes; // pointer type id -> image type id
    std::map<uint32_t, uint32_t> variableTypes; // variable id -> image type id
    std::map<uint32_t, uint32_t> loads; // loaded id -> variable id
    std::set<uint32_t> readVariables;
    const uint32_t* first = spirv.data();
    ForEachInstruction(spirv, [&](const SpirvInstruction& in) {
        switch (in.opcode) {
        case SpvOpTypeImage:
            if (in.Operand(6) == kStorageImage && in.operandCount > 7)
                imageTypes[in.Operand(0)] = static_cast<size_t>(in.words + 1 + 7 - first);
            break;
        case SpvOpTypePointer:
            if (imageTypes.count(in.Operand(2)))
                pointerTypes[in.Operand(0)] = in.Operand(2);
            break;
        case SpvOpVariable:
            if (pointerTypes.count(in.Operand(0)))
                variableTypes[in.Operand(1)] = pointerTypes[in.Operand(0)];
            break;
        case SpvOpLoad:
            if (variableTypes.count(in.Operand(2)))
                loads[in.Operand(1)] = in.Operand(2);
            break;
        case SpvOpImageRead:
        case SpvOpImageSparseRead:
            if (loads.count(in.Operand(2)))
                readVariables.insert(loads[in.Operand(2)]);
            break;
        case SpvOpImageTexelPointer: // atomics
            if (variableTypes.count(in.Operand(2)))
                readVariables.insert(in.Operand(2));
            break;
        default: break;
        }
    });
    StoreOnlyImages result {spirv, {}};
    std::set<uint32_t> readTypes;
    for (uint32_t variable : readVariables)
        readTypes.insert(variableTypes[variable]);
    for (const auto& [variable, type] : variableTypes) {
        if (!readVariables.count(variable))
            result.variables.push_back(variable);
    }
    for (const auto& [type, formatWord] : imageTypes) {
        if (!readTypes.count(type))
            result.spirv[formatWord] = SpvImageFormatUnknown;
    }
    return result;
}

} // namespace hlsl
