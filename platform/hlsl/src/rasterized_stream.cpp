#include "rasterized_stream.h"

#include <spirv_cross/spirv.h>

#include <algorithm>
#include <set>
#include <utility>

#include "spirv_module.h"

namespace hlsl {
namespace {

// What the swap reads of a module: integer constants, outputs and their decorations.
struct StreamFacts {
    uint32_t intType = 0; // the first 32-bit integer type, for constants the swap adds
    std::set<uint32_t> intTypes;
    std::map<uint32_t, uint32_t> valueOf; // integer constant -> value
    std::map<uint32_t, uint32_t> constantFor; // value -> integer constant
    std::set<uint32_t> outputs;
    std::map<uint32_t, uint32_t> streamOf;
    std::map<uint32_t, uint32_t> locationOf;
    std::vector<uint32_t> emittedStreams; // the constant of each OpEmitStreamVertex
};

StreamFacts ReadFacts(const std::vector<uint32_t>& spirv)
{
    StreamFacts facts;
    ForEachInstruction(spirv, [&](const SpirvInstruction& in) {
        switch (in.opcode) {
        case SpvOpTypeInt:
            if (in.Operand(1) == 32) {
                facts.intTypes.insert(in.Operand(0));
                if (!facts.intType)
                    facts.intType = in.Operand(0);
            }
            break;
        case SpvOpConstant:
            if (facts.intTypes.count(in.Operand(0)) && in.operandCount == 3) {
                facts.valueOf[in.Operand(1)] = in.Operand(2);
                facts.constantFor.emplace(in.Operand(2), in.Operand(1));
            }
            break;
        case SpvOpVariable:
            if (in.Operand(2) == SpvStorageClassOutput)
                facts.outputs.insert(in.Operand(1));
            break;
        case SpvOpDecorate:
            if (in.Operand(1) == SpvDecorationStream)
                facts.streamOf[in.Operand(0)] = in.Operand(2);
            else if (in.Operand(1) == SpvDecorationLocation)
                facts.locationOf[in.Operand(0)] = in.Operand(2);
            break;
        case SpvOpEmitStreamVertex: facts.emittedStreams.push_back(in.Operand(0)); break;
        default: break;
        }
    });
    return facts;
}

} // namespace

bool EmitsOnStream(const std::vector<uint32_t>& spirv, uint32_t stream)
{
    const StreamFacts facts = ReadFacts(spirv);
    return std::any_of(facts.emittedStreams.begin(), facts.emittedStreams.end(), [&](uint32_t constant) {
        const auto value = facts.valueOf.find(constant);
        return value != facts.valueOf.end() && value->second == stream;
    });
}

void SwapStreamWithZero(std::vector<uint32_t>& spirv, uint32_t stream, std::map<uint32_t, uint32_t>& originalLocations)
{
    StreamFacts facts = ReadFacts(spirv);
    const auto swapped = [&](uint32_t value) { return value == stream ? 0 : value == 0 ? stream : value; };
    // The rasterized stream's outputs first, then the others, each group in location order.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> variables; // (group, old location) -> variable
    for (uint32_t output : facts.outputs) {
        const auto location = facts.locationOf.find(output);
        if (location == facts.locationOf.end())
            continue;
        const auto found = facts.streamOf.find(output);
        const uint32_t group = found != facts.streamOf.end() && found->second == stream ? 0 : 1;
        variables[{group, location->second}] = output;
    }
    std::map<uint32_t, uint32_t> newLocation;
    uint32_t next = 0;
    for (const auto& [key, variable] : variables) {
        newLocation[variable] = next;
        originalLocations[next++] = key.second;
    }
    // Constants for the swapped stream numbers the module does not have.
    std::vector<std::pair<uint32_t, uint32_t>> added; // (id, value)
    for (uint32_t value : {0u, stream}) {
        if (!facts.constantFor.count(value) && facts.intType) {
            facts.constantFor[value] = spirv[3];
            added.emplace_back(spirv[3]++, value);
        }
    }
    std::vector<uint32_t> out(spirv.begin(), spirv.begin() + 5);
    ForEachInstruction(spirv, [&](const SpirvInstruction& in) {
        const size_t first = out.size();
        out.insert(out.end(), in.words, in.words + in.wordCount);
        uint32_t* w = &out[first];
        if (in.opcode == SpvOpDecorate && in.Operand(1) == SpvDecorationStream)
            w[3] = swapped(in.Operand(2));
        else if (in.opcode == SpvOpDecorate && in.Operand(1) == SpvDecorationLocation && newLocation.count(w[1]))
            w[3] = newLocation[w[1]];
        else if ((in.opcode == SpvOpEmitStreamVertex || in.opcode == SpvOpEndStreamPrimitive) &&
                 facts.valueOf.count(in.Operand(0)))
            w[1] = facts.constantFor[swapped(facts.valueOf[in.Operand(0)])];
        if (in.opcode == SpvOpTypeInt && in.Operand(0) == facts.intType) {
            for (const auto& [id, value] : added)
                out.insert(out.end(), {(4u << 16) | SpvOpConstant, facts.intType, id, value});
        }
    });
    spirv = std::move(out);
}

} // namespace hlsl
