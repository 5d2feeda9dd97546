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

// A storage block that is not one runtime array, as structured and byte-address buffers are.
bool IsTextureBuffer(spvc_compiler compiler, const spvc_reflected_resource& resource)
{
    const spvc_type block = spvc_compiler_get_type_handle(compiler, resource.base_type_id);
    const unsigned members = spvc_type_get_num_member_types(block);
    if (members != 1)
        return members > 1;
    // SPIRV-Cross gives a runtime array the size 0.
    const spvc_type only = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(block, 0));
    return spvc_type_get_num_array_dimensions(only) != 1 || spvc_type_get_array_dimension(only, 0) != 0;
}

// SPIRV-Cross names the members the module's code reaches.
void MarkUsed(spvc_compiler compiler, spvc_variable_id id, std::vector<VariableLayout>& variables)
{
    const spvc_buffer_range* ranges = nullptr;
    size_t count = 0;
    if (spvc_compiler_get_active_buffer_ranges(compiler, id, &ranges, &count) != SPVC_SUCCESS)
        return;
    for (size_t i = 0; i < count; ++i)
        if (ranges[i].index < variables.size())
            variables[ranges[i].index].used = true;
}

uint32_t WholeRegisters(spvc_compiler compiler, spvc_type_id block)
{
    size_t size = 0;
    spvc_compiler_get_declared_struct_size(compiler, spvc_compiler_get_type_handle(compiler, block), &size);
    return static_cast<uint32_t>((size + kRegisterBytes - 1) / kRegisterBytes * kRegisterBytes);
}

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
    LayoutReader reader(compiler);
    // tbuffers are storage blocks of named members at t# registers; Direct3D lists them among
    // the constant buffers.
    for (const spvc_resource_type type : {SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, SPVC_RESOURCE_TYPE_STORAGE_BUFFER}) {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
        const ResourceKind kind = type == SPVC_RESOURCE_TYPE_UNIFORM_BUFFER ? ResourceKind::ConstantBuffer
                                                                            : ResourceKind::Texture;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            if (KindOfBinding(binding) != kind ||
                (kind == ResourceKind::Texture && !IsTextureBuffer(compiler, list[i])) ||
                IsCreatedInstanceResource(list[i].name))
                continue;
            ConstantBufferLayout buffer;
            buffer.textureBuffer = kind == ResourceKind::Texture;
            buffer.slot = SlotOfBinding(binding);
            buffer.variables = reader.Members(list[i].base_type_id);
            MarkUsed(compiler, list[i].id, buffer.variables);
            for (const ResourceBinding& resource : bytecode.resources)
                if (resource.kind == kind && resource.slot == buffer.slot) {
                    buffer.name = resource.name;
                    buffer.size = buffer.textureBuffer ? WholeRegisters(compiler, list[i].base_type_id)
                                                       : resource.byteSize;
                    buffer.explicitRegister = resource.declaration.explicitRegister;
                }
            layout.constantBuffers.push_back(std::move(buffer));
        }
    }
    if (bytecode.stage == Stage::Compute)
        for (unsigned axis = 0; axis < 3; ++axis)
            layout.threadGroup[axis] = spvc_compiler_get_execution_mode_argument_by_index(
                compiler, SpvExecutionModeLocalSize, axis);
    return true;
}

} // namespace hlsl
