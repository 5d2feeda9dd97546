#include "hlsl/shader_layout.h"

#include <spirv_cross/spirv.h>

#include <algorithm>

#include "resource_slots.h"
#include "spirv_cross_context.h"

namespace hlsl {
namespace {

constexpr uint32_t kRegisterBytes = 16;

class LayoutReader {
public:
    explicit LayoutReader(spvc_compiler compiler) : mCompiler(compiler) {}

    // The members of a structure type, with their offsets, sizes and types.
    std::vector<VariableLayout> Members(spvc_type_id structId)
    {
        const spvc_type structure = spvc_compiler_get_type_handle(mCompiler, structId);
        std::vector<VariableLayout> members;
        const unsigned count = spvc_type_get_num_member_types(structure);
        for (unsigned i = 0; i < count; ++i) {
            VariableLayout member;
            const char* name = spvc_compiler_get_member_name(mCompiler, structId, i);
            member.name = name ? name : "";
            unsigned offset = 0;
            spvc_compiler_type_struct_member_offset(mCompiler, structure, i, &offset);
            member.offset = offset;
            unsigned stride = 0;
            const spvc_type_id typeId = spvc_type_get_member_type(structure, i);
            const spvc_type type = spvc_compiler_get_type_handle(mCompiler, typeId);
            if (spvc_type_get_num_array_dimensions(type) > 0)
                spvc_compiler_type_struct_member_array_stride(mCompiler, structure, i, &stride);
            // glslang keeps HLSL's row and column counts swapped in SPIR-V, and marks HLSL's
            // column-major matrices RowMajor.
            const bool hlslColumnMajor = spvc_compiler_has_member_decoration(mCompiler, structId, i,
                                                                             SpvDecorationRowMajor) == SPVC_TRUE;
            member.type.push_back(Type(typeId, hlslColumnMajor));
            member.size = Size(member.type[0], stride);
            members.push_back(std::move(member));
        }
        return members;
    }

private:
    TypeLayout Type(spvc_type_id typeId, bool hlslColumnMajor)
    {
        const spvc_type type = spvc_compiler_get_type_handle(mCompiler, typeId);
        TypeLayout layout;
        if (spvc_type_get_num_array_dimensions(type) > 0)
            layout.elements = spvc_type_get_array_dimension(type, 0);
        switch (spvc_type_get_basetype(type)) {
        case SPVC_BASETYPE_BOOLEAN: layout.base = TypeLayout::Base::Bool; break;
        case SPVC_BASETYPE_INT32: layout.base = TypeLayout::Base::Int; break;
        case SPVC_BASETYPE_UINT32: layout.base = TypeLayout::Base::UInt; break;
        case SPVC_BASETYPE_FP64: layout.base = TypeLayout::Base::Double; break;
        case SPVC_BASETYPE_STRUCT: {
            layout.typeClass = TypeLayout::Class::Structure;
            const spvc_type_id structId = spvc_type_get_base_type_id(type);
            const char* name = spvc_compiler_get_name(mCompiler, structId);
            layout.name = name ? name : "";
            layout.members = Members(structId);
            layout.columns = 0;
            for (const VariableLayout& member : layout.members)
                layout.columns += member.type[0].columns * member.type[0].rows * std::max(1u, member.type[0].elements);
            return layout;
        }
        default: break;
        }
        const unsigned vectorSize = spvc_type_get_vector_size(type);
        const unsigned spirvColumns = spvc_type_get_columns(type);
        if (spirvColumns > 1) {
            layout.typeClass = hlslColumnMajor ? TypeLayout::Class::MatrixColumns : TypeLayout::Class::MatrixRows;
            layout.rows = spirvColumns;
            layout.columns = vectorSize;
        } else {
            layout.typeClass = vectorSize > 1 ? TypeLayout::Class::Vector : TypeLayout::Class::Scalar;
            layout.columns = vectorSize;
        }
        static const char* const kBaseNames[] = {"bool", "int", "uint", "float", "double"};
        layout.name = kBaseNames[static_cast<int>(layout.base)];
        if (layout.typeClass == TypeLayout::Class::Vector)
            layout.name += std::to_string(layout.columns);
        if (layout.typeClass == TypeLayout::Class::MatrixRows || layout.typeClass == TypeLayout::Class::MatrixColumns)
            layout.name += std::to_string(layout.rows) + "x" + std::to_string(layout.columns);
        return layout;
    }

    // HLSL's packing: every array element and every matrix row (row-major) or column
    // (column-major) starts a register; the last one ends at its last component.
    static uint32_t Size(const TypeLayout& type, uint32_t stride)
    {
        uint32_t one = 0;
        const uint32_t scalar = type.base == TypeLayout::Base::Double ? 8 : 4;
        switch (type.typeClass) {
        case TypeLayout::Class::Scalar:
        case TypeLayout::Class::Vector: one = type.columns * scalar; break;
        case TypeLayout::Class::MatrixRows: one = (type.rows - 1) * kRegisterBytes + type.columns * scalar; break;
        case TypeLayout::Class::MatrixColumns: one = (type.columns - 1) * kRegisterBytes + type.rows * scalar; break;
        case TypeLayout::Class::Structure:
            for (const VariableLayout& member : type.members)
                one = std::max(one, member.offset + member.size);
            break;
        }
        if (type.elements == 0)
            return one;
        const uint32_t step = stride ? stride : (one + kRegisterBytes - 1) / kRegisterBytes * kRegisterBytes;
        return (type.elements - 1) * step + one;
    }

    spvc_compiler mCompiler;
};

} // namespace

bool ReflectLayout(const Bytecode& bytecode, ShaderLayout& layout, std::string& error)
{
    SpirvCrossContext context;
    spvc_compiler compiler = context.CreateCompiler(bytecode.spirv, SPVC_BACKEND_NONE);
    spvc_resources resources = nullptr;
    if (!compiler || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
        error = "cannot reflect the byte code: " + context.Error();
        return false;
    }
    layout = ShaderLayout();
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    LayoutReader reader(compiler);
    for (size_t i = 0; i < count; ++i) {
        ConstantBufferLayout buffer;
        buffer.name = list[i].name;
        buffer.slot = SlotOfBinding(spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding));
        buffer.variables = reader.Members(list[i].base_type_id);
        // SPIRV-Cross names the members the module's code reaches.
        const spvc_buffer_range* ranges = nullptr;
        size_t rangeCount = 0;
        if (spvc_compiler_get_active_buffer_ranges(compiler, list[i].id, &ranges, &rangeCount) == SPVC_SUCCESS)
            for (size_t range = 0; range < rangeCount; ++range)
                if (ranges[range].index < buffer.variables.size())
                    buffer.variables[ranges[range].index].used = true;
        for (const ResourceBinding& resource : bytecode.resources)
            if (resource.kind == ResourceKind::ConstantBuffer && resource.slot == buffer.slot) {
                buffer.size = resource.byteSize;
                buffer.explicitRegister = resource.declaration.explicitRegister;
            }
        layout.constantBuffers.push_back(std::move(buffer));
    }
    if (bytecode.stage == Stage::Compute)
        for (unsigned axis = 0; axis < 3; ++axis)
            layout.threadGroup[axis] = spvc_compiler_get_execution_mode_argument_by_index(
                compiler, SpvExecutionModeLocalSize, axis);
    return true;
}

} // namespace hlsl
