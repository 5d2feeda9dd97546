#include "reflection.h"

#include <algorithm>
#include <cctype>

#include "resource_slots.h"
#include "spirv_cross_context.h"

namespace hlsl {
namespace {

struct SlotLimit {
    char registerLetter;
    uint32_t count;
};

// Direct3D 11's slot counts per stage: constant buffers, shader resources, samplers, UAVs.
SlotLimit LimitOf(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::ConstantBuffer: return {'b', 14};
    case ResourceKind::Texture: return {'t', 128};
    case ResourceKind::Sampler: return {'s', 16};
    case ResourceKind::UnorderedAccess: break;
    }
    return {'u', 8};
}

ComponentType ComponentTypeOf(spvc_basetype base)
{
    switch (base) {
    case SPVC_BASETYPE_FP32: return ComponentType::Float32;
    case SPVC_BASETYPE_INT32: return ComponentType::SInt32;
    case SPVC_BASETYPE_UINT32:
    case SPVC_BASETYPE_BOOLEAN: return ComponentType::UInt32;
    default: return ComponentType::Unknown;
    }
}

// "TEXCOORD12" -> ("TEXCOORD", 12); a semantic without digits has index 0.
void SplitSemantic(const std::string& semantic, SignatureElement& element)
{
    size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
        --digits;
    element.semanticName = semantic.substr(0, digits);
    for (char& c : element.semanticName)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string index = semantic.substr(digits);
    element.semanticIndex = index.empty() || index.size() > 9 ? 0 : static_cast<uint32_t>(std::stoul(index));
}

void AddSignatureElements(spvc_compiler compiler, const spvc_reflected_resource& resource, bool builtIn,
                          std::vector<SignatureElement>& elements)
{
    const char* semantic = spvc_compiler_get_decoration_string(compiler, resource.id, SpvDecorationHlslSemanticGOOGLE);
    if (!semantic || !*semantic)
        return;
    const spvc_type type = spvc_compiler_get_type_handle(compiler, resource.base_type_id);
    SignatureElement element;
    SplitSemantic(semantic, element);
    element.componentType = ComponentTypeOf(spvc_type_get_basetype(type));
    const unsigned vectorSize = std::clamp(spvc_type_get_vector_size(type), 1u, 4u);
    element.mask = static_cast<uint8_t>((1u << vectorSize) - 1);
    element.systemValue = builtIn || element.semanticName.rfind("SV_", 0) == 0;
    element.registerIndex = builtIn ? 0 : spvc_compiler_get_decoration(compiler, resource.id, SpvDecorationLocation);
    element.stream = static_cast<uint8_t>(spvc_compiler_get_decoration(compiler, resource.id, SpvDecorationStream));
    // A matrix takes one register per column, each with the next semantic index.
    const unsigned columns = std::max(1u, spvc_type_get_columns(type));
    for (unsigned column = 0; column < columns; ++column) {
        elements.push_back(element);
        ++element.semanticIndex;
        ++element.registerIndex;
    }
}

void ReflectSignature(spvc_compiler compiler, spvc_resources resources, spvc_resource_type locationType,
                      spvc_builtin_resource_type builtInType, std::vector<SignatureElement>& elements)
{
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, locationType, &list, &count);
    for (size_t i = 0; i < count; ++i)
        AddSignatureElements(compiler, list[i], false, elements);
    std::stable_sort(elements.begin(), elements.end(), [](const SignatureElement& a, const SignatureElement& b) {
        return a.registerIndex < b.registerIndex;
    });

    const spvc_reflected_builtin_resource* builtIns = nullptr;
    spvc_resources_get_builtin_resource_list_for_type(resources, builtInType, &builtIns, &count);
    for (size_t i = 0; i < count; ++i)
        AddSignatureElements(compiler, builtIns[i].resource, true, elements);
}

bool ReflectResources(spvc_compiler compiler, spvc_resources resources, std::vector<ResourceBinding>& bindings,
                      std::string& error)
{
    static constexpr spvc_resource_type kTypes[] = {
        SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS,
        SPVC_RESOURCE_TYPE_STORAGE_IMAGE,  SPVC_RESOURCE_TYPE_STORAGE_BUFFER,
    };
    for (spvc_resource_type type : kTypes) {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            ResourceBinding resource;
            resource.kind = KindOfBinding(binding);
            resource.slot = SlotOfBinding(binding);
            resource.name = list[i].name;
            // A tbuffer's variable has no name of its own: Direct3D names it after its block.
            if (const char* variable = spvc_compiler_get_name(compiler, list[i].id); !variable || !*variable)
                resource.name = spvc_compiler_get_name(compiler, list[i].base_type_id);
            if (!CounterOwner(resource.name).empty())
                continue; // a buffer's hidden counter, part of its register
            if (IsCreatedInstanceResource(resource.name))
                continue; // created class instances' data and resources, which the application places
            // A texture read with and without a comparison sampler: two variables, one register.
            if (std::any_of(bindings.begin(), bindings.end(), [&resource](const ResourceBinding& other) {
                    return other.kind == resource.kind && other.slot == resource.slot && other.name == resource.name;
                }))
                continue;
            if (spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationDescriptorSet) != 0) {
                error = "'" + resource.name +
                        "' is in a register space other than space0; spaces need shader model 5.1";
                return false;
            }
            const SlotLimit limit = LimitOf(resource.kind);
            if (resource.slot >= limit.count) {
                error = "register " + std::string(1, limit.registerLetter) + std::to_string(resource.slot) + " of '" +
                        resource.name + "' is out of range (" + limit.registerLetter + "0 to " + limit.registerLetter +
                        std::to_string(limit.count - 1) + ")";
                return false;
            }
            if (type == SPVC_RESOURCE_TYPE_UNIFORM_BUFFER) {
                size_t size = 0;
                spvc_compiler_get_declared_struct_size(
                    compiler, spvc_compiler_get_type_handle(compiler, list[i].base_type_id), &size);
                // Constant buffers occupy whole registers of 16 bytes, 4096 of them at most.
                constexpr size_t kMaxConstantBufferBytes = 4096 * 16;
                if (size > kMaxConstantBufferBytes) {
                    error = "constant buffer '" + resource.name + "' takes " + std::to_string(size) +
                            " bytes, more than the 65536 Direct3D 11 allows";
                    return false;
                }
                resource.byteSize = static_cast<uint32_t>((size + 15) / 16 * 16);
            }
            bindings.push_back(resource);
        }
    }
    std::stable_sort(bindings.begin(), bindings.end(), [](const ResourceBinding& a, const ResourceBinding& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.slot < b.slot;
    });
    return true;
}

} // namespace

bool Reflect(Bytecode& bytecode, std::string& error)
{
    SpirvCrossContext context;
    spvc_compiler compiler = context.CreateCompiler(bytecode.spirv, SPVC_BACKEND_NONE);
    spvc_resources resources = nullptr;
    if (!compiler || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
        error = "cannot reflect the compiled shader: " + context.Error();
        return false;
    }
    bytecode.inputs.clear();
    bytecode.outputs.clear();
    bytecode.resources.clear();
    ReflectSignature(compiler, resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, SPVC_BUILTIN_RESOURCE_TYPE_STAGE_INPUT,
                     bytecode.inputs);
    ReflectSignature(compiler, resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, SPVC_BUILTIN_RESOURCE_TYPE_STAGE_OUTPUT,
                     bytecode.outputs);
    return ReflectResources(compiler, resources, bytecode.resources, error);
}

bool ReflectInputs(const std::vector<uint32_t>& spirv, std::vector<SignatureElement>& inputs)
{
    SpirvCrossContext context;
    spvc_compiler compiler = context.CreateCompiler(spirv, SPVC_BACKEND_NONE);
    spvc_resources resources = nullptr;
    if (!compiler || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS)
        return false;
    std::vector<SignatureElement> reflected;
    ReflectSignature(compiler, resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, SPVC_BUILTIN_RESOURCE_TYPE_STAGE_INPUT,
                     reflected);
    inputs = std::move(reflected);
    return true;
}

} // namespace hlsl
