#include "compile_limits.h"

#include <spirv_cross/spirv.h>

#include <unordered_map>

#include "spirv_module.h"

namespace hlsl {
namespace {

constexpr uint64_t kTempRegisters = 4096; // D3D11_COMMONSHADER_TEMP_REGISTER_COUNT
constexpr uint32_t kConstantBufferBytes = 4096 * 16; // D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT constants

struct Location {
    uint32_t file = 0; // OpString id; 0 when no line is known
    uint32_t line = 0;
};

struct Temporary {
    uint32_t id = 0;
    uint64_t registers = 0;
    bool indexable = false; // an array: Direct3D keeps it in x# registers
    Location location;
};

// Registers of 4 components each that a value of a type takes: a vector or scalar one, a
// matrix one per column, arrays and structures the sum of their parts. Saturates far above
// any limit instead of overflowing.
class RegisterCounter {
public:
    void Visit(const SpirvInstruction& in)
    {
        switch (in.opcode) {
        case SpvOpTypeBool:
        case SpvOpTypeInt:
        case SpvOpTypeFloat:
        case SpvOpTypeVector: mRegisters[in.Operand(0)] = 1; break;
        case SpvOpTypeMatrix: mRegisters[in.Operand(0)] = in.Operand(2); break;
        case SpvOpConstant: mConstants[in.Operand(1)] = in.Operand(2); break;
        case SpvOpTypeArray:
            mRegisters[in.Operand(0)] = Saturated(Registers(in.Operand(1)) * mConstants[in.Operand(2)]);
            mArrays[in.Operand(0)] = true;
            break;
        case SpvOpTypeStruct: {
            uint64_t sum = 0;
            for (uint32_t i = 1; i < in.operandCount; ++i)
                sum = Saturated(sum + Registers(in.Operand(i)));
            mRegisters[in.Operand(0)] = sum;
            break;
        }
        case SpvOpTypePointer: mPointees[in.Operand(0)] = in.Operand(2); break;
        default: break;
        }
    }

    uint64_t PointeeRegisters(uint32_t pointerType) const { return Registers(Pointee(pointerType)); }
    bool PointeeIsArray(uint32_t pointerType) const { return mArrays.count(Pointee(pointerType)) != 0; }

private:
    static uint64_t Saturated(uint64_t value) { return value > (uint64_t(1) << 40) ? uint64_t(1) << 40 : value; }
    uint32_t Pointee(uint32_t pointerType) const
    {
        const auto found = mPointees.find(pointerType);
        return found == mPointees.end() ? 0 : found->second;
    }
    uint64_t Registers(uint32_t type) const
    {
        const auto found = mRegisters.find(type);
        return found == mRegisters.end() ? 0 : found->second;
    }

    std::unordered_map<uint32_t, uint64_t> mRegisters;
    std::unordered_map<uint32_t, uint32_t> mConstants;
    std::unordered_map<uint32_t, uint32_t> mPointees;
    std::unordered_map<uint32_t, bool> mArrays;
};

} // namespace

std::vector<std::string> FindLimitsExceeded(const std::vector<uint32_t>& spirv,
                                            const std::vector<ResourceBinding>& resources,
                                            const std::string& sourceName)
{
    RegisterCounter counter;
    std::unordered_map<uint32_t, std::string> names;
    std::unordered_map<uint32_t, std::string> strings;
    std::vector<Temporary> temporaries;
    std::unordered_map<uint32_t, size_t> temporaryIndex;
    Location current;
    // A module-scope variable carries no line of its own: its first use gives one.
    const auto used = [&](uint32_t pointer) {
        const auto found = temporaryIndex.find(pointer);
        if (found != temporaryIndex.end() && temporaries[found->second].location.line == 0)
            temporaries[found->second].location = current;
    };
    ForEachInstruction(spirv, [&](const SpirvInstruction& in) {
        counter.Visit(in);
        switch (in.opcode) {
        case SpvOpString: strings[in.Operand(0)] = in.LiteralString(1); break;
        case SpvOpName: names[in.Operand(0)] = in.LiteralString(1); break;
        case SpvOpLine: current = {in.Operand(0), in.Operand(1)}; break;
        case SpvOpNoLine:
        case SpvOpFunctionEnd: current = {}; break;
        case SpvOpVariable:
            if (in.Operand(2) == SpvStorageClassPrivate || in.Operand(2) == SpvStorageClassFunction) {
                temporaryIndex[in.Operand(1)] = temporaries.size();
                temporaries.push_back({in.Operand(1), counter.PointeeRegisters(in.Operand(0)),
                                       counter.PointeeIsArray(in.Operand(0)), current});
            }
            break;
        case SpvOpAccessChain:
        case SpvOpInBoundsAccessChain:
        case SpvOpLoad: used(in.Operand(2)); break;
        case SpvOpStore: used(in.Operand(0)); break;
        default: break;
        }
    });

    const auto where = [&](const Location& location) {
        const auto file = strings.find(location.file);
        if (location.line == 0 || file == strings.end())
            return sourceName;
        return file->second + ":" + std::to_string(location.line);
    };
    std::vector<std::string> errors;
    uint64_t total = 0;
    const Temporary* largest = nullptr;
    for (const Temporary& temporary : temporaries) {
        total += temporary.registers;
        if (!largest || temporary.registers > largest->registers)
            largest = &temporary;
        if (temporary.indexable && temporary.registers > kTempRegisters)
            errors.push_back(where(temporary.location) + ": error: the array '" + names[temporary.id] + "' needs " +
                             std::to_string(temporary.registers) +
                             " indexable temporary registers; Direct3D 11 allows " + std::to_string(kTempRegisters));
    }
    if (errors.empty() && largest && total > kTempRegisters)
        errors.push_back(where(largest->location) + ": error: the shader needs " + std::to_string(total) +
                         " temporary registers ('" + names[largest->id] + "' takes " +
                         std::to_string(largest->registers) + "); Direct3D 11 allows " +
                         std::to_string(kTempRegisters));
    for (const ResourceBinding& resource : resources)
        if (resource.kind == ResourceKind::ConstantBuffer && resource.byteSize > kConstantBufferBytes)
            errors.push_back(sourceName + ": error: the constant buffer '" + resource.name + "' is " +
                             std::to_string(resource.byteSize) + " bytes; Direct3D 11 allows " +
                             std::to_string(kConstantBufferBytes) + " (4096 constants)");
    return errors;
}

} // namespace hlsl
