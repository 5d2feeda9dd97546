#include "std140_layout.h"

#include <algorithm>

namespace hlsl {
namespace {

constexpr unsigned kVec4Bytes = 16;

unsigned RoundUp(unsigned value, unsigned multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

unsigned ArrayLength(spvc_type type)
{
    unsigned length = 1;
    for (unsigned d = 0; d < spvc_type_get_num_array_dimensions(type); ++d)
        length *= spvc_type_get_array_dimension(type, d);
    return length;
}

class Std140Check {
public:
    explicit Std140Check(spvc_compiler compiler) : mCompiler(compiler) {}

    // The block's members fit std140 with explicit offsets; fills the std140 size of the struct.
    bool StructFits(spvc_type_id structId, unsigned& size)
    {
        const spvc_type type = spvc_compiler_get_type_handle(mCompiler, structId);
        unsigned end = 0;
        for (unsigned i = 0; i < spvc_type_get_num_member_types(type); ++i) {
            const spvc_type_id memberId = spvc_type_get_member_type(type, i);
            const unsigned offset = spvc_compiler_get_member_decoration(mCompiler, structId, i, SpvDecorationOffset);
            unsigned alignment = 0;
            unsigned memberSize = 0;
            if (!MemberFits(structId, i, memberId, alignment, memberSize))
                return false;
            if (offset % alignment != 0 || offset < end)
                return false;
            end = offset + memberSize;
        }
        size = RoundUp(end, kVec4Bytes);
        return true;
    }

private:
    bool MemberFits(spvc_type_id structId, unsigned index, spvc_type_id memberId, unsigned& alignment, unsigned& size)
    {
        const spvc_type type = spvc_compiler_get_type_handle(mCompiler, memberId);
        unsigned elementAlignment = 0;
        unsigned elementSize = 0;
        if (spvc_type_get_basetype(type) == SPVC_BASETYPE_STRUCT) {
            if (!StructFits(spvc_type_get_base_type_id(type), elementSize))
                return false;
            elementAlignment = kVec4Bytes;
        } else if (spvc_type_get_columns(type) > 1) {
            if (!MatrixFits(structId, index, type, elementSize))
                return false;
            elementAlignment = kVec4Bytes;
        } else {
            const unsigned scalar = spvc_type_get_bit_width(type) / 8;
            const unsigned components = spvc_type_get_vector_size(type);
            elementAlignment = scalar * (components == 1 ? 1 : components == 2 ? 2 : 4);
            elementSize = scalar * components;
        }

        if (spvc_type_get_num_array_dimensions(type) == 0) {
            alignment = elementAlignment;
            size = elementSize;
            return true;
        }
        // std140 arrays: elements aligned and strided to whole vec4s.
        const unsigned stride = spvc_compiler_get_decoration(mCompiler, memberId, SpvDecorationArrayStride);
        if (stride != RoundUp(std::max(elementSize, elementAlignment), kVec4Bytes))
            return false;
        alignment = kVec4Bytes;
        size = stride * ArrayLength(type);
        return true;
    }

    // HLSL constant buffers give every matrix column (or row, for row_major) a whole register,
    // std140's stride too; the matrix ends after its last one.
    bool MatrixFits(spvc_type_id structId, unsigned index, spvc_type type, unsigned& size)
    {
        if (spvc_type_get_bit_width(type) != 32)
            return false;
        const bool rowMajor = spvc_compiler_has_member_decoration(mCompiler, structId, index, SpvDecorationRowMajor);
        size = kVec4Bytes * (rowMajor ? spvc_type_get_vector_size(type) : spvc_type_get_columns(type));
        return true;
    }

    spvc_compiler mCompiler;
};

} // namespace

bool IsExpressibleAsStd140(spvc_compiler compiler, spvc_type_id blockType)
{
    unsigned size = 0;
    return Std140Check(compiler).StructFits(blockType, size);
}

std::string FirstNonFloatMember(spvc_compiler compiler, spvc_type_id blockType)
{
    const spvc_type type = spvc_compiler_get_type_handle(compiler, blockType);
    for (unsigned i = 0; i < spvc_type_get_num_member_types(type); ++i) {
        const spvc_type member = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, i));
        const std::string name = spvc_compiler_get_member_name(compiler, blockType, i);
        if (spvc_type_get_basetype(member) == SPVC_BASETYPE_STRUCT) {
            const std::string inner = FirstNonFloatMember(compiler, spvc_type_get_base_type_id(member));
            if (!inner.empty())
                return name + "." + inner;
        } else if (spvc_type_get_basetype(member) != SPVC_BASETYPE_FP32) {
            return name;
        }
    }
    return {};
}

} // namespace hlsl
