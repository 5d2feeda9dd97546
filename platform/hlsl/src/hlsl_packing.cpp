#include "hlsl_packing.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include <spirv_cross/spirv.h>

#include "spirv_module.h"

namespace hlsl {
namespace {

constexpr uint32_t kRegisterBytes = 16;

uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

struct Type {
    uint32_t opcode = 0;
    uint32_t scalarBytes = 0; // scalars
    uint32_t element = 0; // vectors: component; matrices: column; arrays: element
    uint32_t count = 0; // vectors: components; matrices: columns; arrays: length
    std::vector<uint32_t> members; // structs
};

class Packer {
public:
    Packer(std::vector<uint32_t>& spirv, const std::vector<ConstantDeclaration>& constants) : mSpirv(spirv)
    {
        for (const ConstantDeclaration& constant : constants)
            if (constant.packOffset)
                mPlaced[constant.name] = constant.offset;
    }

    void Run()
    {
        const uint32_t* base = mSpirv.data();
        ForEachInstruction(mSpirv,
                           [&](const SpirvInstruction& in) { Collect(in, static_cast<size_t>(in.words - base)); });
        for (uint32_t block : mBlocks)
            if (TypeOf(block).opcode == SpvOpTypeStruct)
                LayOutStruct(block);
    }

private:
    void Collect(const SpirvInstruction& in, size_t at)
    {
        Type type;
        type.opcode = in.opcode;
        switch (in.opcode) {
        case SpvOpTypeBool: type.scalarBytes = 4; break;
        case SpvOpTypeInt:
        case SpvOpTypeFloat: type.scalarBytes = in.Operand(1) / 8; break;
        case SpvOpTypeVector:
        case SpvOpTypeMatrix:
            type.element = in.Operand(1);
            type.count = in.Operand(2);
            break;
        case SpvOpTypeArray:
            type.element = in.Operand(1);
            type.count = mConstants.count(in.Operand(2)) ? mConstants[in.Operand(2)] : 1;
            break;
        case SpvOpTypeStruct:
            if (in.operandCount >= 1)
                type.members.assign(in.words + 2, in.words + in.wordCount);
            break;
        case SpvOpConstant: mConstants[in.Operand(1)] = in.Operand(2); return;
        case SpvOpDecorate:
            if (in.Operand(1) == SpvDecorationBlock)
                mBlocks.insert(in.Operand(0));
            return;
        case SpvOpMemberName:
            if (!mPlaced.empty())
                mMemberNames[{in.Operand(0), in.Operand(1)}] = in.LiteralString(2);
            return;
        case SpvOpMemberDecorate:
            if (in.Operand(2) == SpvDecorationOffset && in.operandCount >= 4)
                mOffsetWords[{in.Operand(0), in.Operand(1)}] = at + 4;
            else if (in.Operand(2) == SpvDecorationRowMajor)
                mRowMajor.insert({in.Operand(0), in.Operand(1)});
            return;
        default: return;
        }
        mTypes[in.Operand(0)] = type;
    }

    // Never inserts, so references stay valid while layouts recurse.
    const Type& TypeOf(uint32_t id) const
    {
        static const Type kUnknown;
        const auto found = mTypes.find(id);
        return found != mTypes.end() ? found->second : kUnknown;
    }

    // HLSL's size of a value: the last register of an array or matrix is not padded.
    uint32_t SizeOf(uint32_t typeId, bool rowMajor, int depth = 0)
    {
        // Arrays nest a few levels in real shaders; damaged input may nest without end.
        constexpr int kMaxNesting = 32;
        if (depth > kMaxNesting)
            return 0;
        const Type& type = TypeOf(typeId);
        switch (type.opcode) {
        case SpvOpTypeVector: return type.count * TypeOf(type.element).scalarBytes;
        case SpvOpTypeMatrix: {
            const Type& column = TypeOf(type.element);
            const uint32_t scalar = TypeOf(column.element).scalarBytes;
            // Stored as vectors of its columns, or of its rows when row-major.
            const uint32_t vectors = rowMajor ? column.count : type.count;
            const uint32_t vectorBytes = (rowMajor ? type.count : column.count) * scalar;
            return kRegisterBytes * (vectors - 1) + vectorBytes;
        }
        case SpvOpTypeArray: {
            const uint32_t element = SizeOf(type.element, rowMajor, depth + 1);
            return RoundUp(element, kRegisterBytes) * (type.count - 1) + element;
        }
        case SpvOpTypeStruct: return LayOutStruct(typeId);
        default: return type.scalarBytes;
        }
    }

    uint32_t LayOutStruct(uint32_t structId)
    {
        const auto done = mStructSizes.find(structId);
        if (done != mStructSizes.end())
            return done->second;
        // Valid SPIR-V has no struct that contains itself; damaged input must not recurse forever.
        mStructSizes[structId] = 0;
        const std::vector<uint32_t> members = TypeOf(structId).members;
        uint32_t cursor = 0;
        uint32_t end = 0;
        for (uint32_t i = 0; i < members.size(); ++i) {
            const Type& type = TypeOf(members[i]);
            const bool scalarOrVector = type.opcode != SpvOpTypeMatrix && type.opcode != SpvOpTypeArray &&
                                        type.opcode != SpvOpTypeStruct;
            const uint32_t size = SizeOf(members[i], mRowMajor.count({structId, i}) > 0);
            uint32_t start = cursor;
            // Arrays, matrices and structs start a register; a vector never straddles one.
            if (!scalarOrVector || start % kRegisterBytes + size > kRegisterBytes)
                start = RoundUp(start, kRegisterBytes);
            if (const auto name = mMemberNames.find({structId, i});
                name != mMemberNames.end() && mBlocks.count(structId))
                if (const auto placed = mPlaced.find(name->second); placed != mPlaced.end())
                    start = placed->second;
            const auto offsetWord = mOffsetWords.find({structId, i});
            if (offsetWord != mOffsetWords.end())
                mSpirv[offsetWord->second] = start;
            cursor = start + size;
            // A struct makes the next member start a new register.
            if (type.opcode == SpvOpTypeStruct)
                cursor = RoundUp(cursor, kRegisterBytes);
            end = std::max(end, cursor);
        }
        mStructSizes[structId] = end;
        return end;
    }

    std::vector<uint32_t>& mSpirv;
    std::unordered_map<uint32_t, Type> mTypes;
    std::unordered_map<uint32_t, uint32_t> mConstants;
    std::unordered_map<uint32_t, uint32_t> mStructSizes;
    std::set<uint32_t> mBlocks;
    std::set<std::pair<uint32_t, uint32_t>> mRowMajor;
    std::map<std::pair<uint32_t, uint32_t>, size_t> mOffsetWords;
    std::map<std::string, uint32_t> mPlaced; // packoffset's bytes by variable name
    std::map<std::pair<uint32_t, uint32_t>, std::string> mMemberNames; // of block members, when some are placed
};

} // namespace

void ApplyHlslPacking(std::vector<uint32_t>& spirv, const std::vector<ConstantDeclaration>& constants)
{
    Packer(spirv, constants).Run();
}

} // namespace hlsl
