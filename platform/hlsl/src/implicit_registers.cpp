#include "implicit_registers.h"

#include <spirv_cross/spirv.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "resource_slots.h"
#include "spirv_cross_context.h"
#include "spirv_module.h"

namespace hlsl {
namespace {

// One resource: the variables glslang made of its declaration (a texture read both with and
// without a comparison sampler has two), the registers it takes and whether they were written.
struct Placed {
    std::vector<std::pair<uint32_t, uint32_t>> variables; // with the register each takes past slot
    ResourceKind kind = ResourceKind::ConstantBuffer;
    uint32_t slot = 0;
    uint32_t count = 1;
    bool explicitRegister = true;
};

bool Overlaps(const Placed& placed, uint32_t slot, uint32_t count)
{
    return uint64_t {slot} < uint64_t {placed.slot} + placed.count && uint64_t {placed.slot} < uint64_t {slot} + count;
}

std::vector<Placed> ReadPlacements(spvc_compiler compiler, spvc_resources resources,
                                   const ResourceDeclarations& declarations,
                                   const std::vector<BufferArray>& bufferArrays)
{
    static constexpr spvc_resource_type kTypes[] = {
        SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS,
        SPVC_RESOURCE_TYPE_STORAGE_IMAGE,  SPVC_RESOURCE_TYPE_STORAGE_BUFFER,
    };
    std::map<std::pair<ResourceKind, std::string>, Placed> byName;
    for (spvc_resource_type type : kTypes) {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            std::string name = list[i].name;
            if (const char* variable = spvc_compiler_get_name(compiler, list[i].id); !variable || !*variable) {
                const char* block = spvc_compiler_get_name(compiler, list[i].base_type_id);
                name = block ? block : "";
            }
            if (!CounterOwner(name).empty())
                continue; // a hidden counter, which the translation moves to its buffer's counter binding
            const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            const std::optional<BufferArrayElement> element = ElementOfBufferArray(bufferArrays, name);
            const uint32_t offset = element ? element->index : 0;
            Placed& placed = byName[{KindOfBinding(binding), element ? element->array->name : name}];
            placed.variables.emplace_back(list[i].id, offset);
            placed.kind = KindOfBinding(binding);
            placed.slot = SlotOfBinding(binding) - std::min(SlotOfBinding(binding), offset);
            const spvc_type declared = spvc_compiler_get_type_handle(compiler, list[i].type_id);
            // Far past every register class, so that a huge array cannot make the search below long.
            constexpr uint64_t kMaxCount = 4096;
            uint64_t registers = 1;
            for (unsigned d = 0; d < spvc_type_get_num_array_dimensions(declared); ++d)
                registers = std::min(kMaxCount, registers * std::max(1u, spvc_type_get_array_dimension(declared, d)));
            placed.count = element ? element->array->length : static_cast<uint32_t>(registers);
            const auto found = declarations.find(name);
            placed.explicitRegister = found == declarations.end() || found->second.explicitRegister;
        }
    }
    std::vector<Placed> placements;
    for (auto& [key, placed] : byName)
        placements.push_back(std::move(placed));
    return placements;
}

uint32_t BindingBase(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::Texture: return kTextureBindingBase;
    case ResourceKind::Sampler: return kSamplerBindingBase;
    case ResourceKind::UnorderedAccess: return kUnorderedAccessBindingBase;
    case ResourceKind::ConstantBuffer: break;
    }
    return 0;
}

} // namespace

bool SeparateImplicitRegisters(std::vector<uint32_t>& spirv, const ResourceDeclarations& declarations,
                               const std::vector<BufferArray>& bufferArrays)
{
    std::map<uint32_t, uint32_t> moved; // variable -> new binding
    {
        SpirvCrossContext context;
        spvc_compiler compiler = context.CreateCompiler(spirv, SPVC_BACKEND_NONE);
        spvc_resources resources = nullptr;
        if (!compiler || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS)
            return false;
        std::vector<Placed> placements = ReadPlacements(compiler, resources, declarations, bufferArrays);
        // Explicit registers first, then the implicit ones in glslang's order.
        std::stable_sort(placements.begin(), placements.end(), [](const Placed& a, const Placed& b) {
            return a.explicitRegister != b.explicitRegister ? a.explicitRegister : a.slot < b.slot;
        });
        std::vector<const Placed*> settled;
        for (Placed& placed : placements) {
            const auto taken = [&](uint32_t slot) {
                return std::any_of(settled.begin(), settled.end(), [&](const Placed* other) {
                    return other->kind == placed.kind && Overlaps(*other, slot, placed.count);
                });
            };
            if (!placed.explicitRegister) {
                uint32_t slot = 0;
                while (taken(slot))
                    ++slot;
                if (slot != placed.slot) {
                    placed.slot = slot;
                    for (const auto& [variable, offset] : placed.variables)
                        moved[variable] = BindingBase(placed.kind) + slot + offset;
                }
            }
            settled.push_back(&placed);
        }
    }
    SetBindings(spirv, moved);
    return true;
}

} // namespace hlsl
