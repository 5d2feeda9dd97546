#include "comparison_clones.h"

#include <spirv_cross/spirv.h>

#include <map>
#include <string>

#include "resource_slots.h"
#include "spirv_cross_context.h"
#include "spirv_module.h"

namespace hlsl {

bool RestoreComparisonCloneBindings(std::vector<uint32_t>& spirv)
{
    std::map<uint32_t, uint32_t> restored; // variable -> binding
    {
        SpirvCrossContext context;
        spvc_compiler compiler = context.CreateCompiler(spirv, SPVC_BACKEND_NONE);
        spvc_resources resources = nullptr;
        if (!compiler || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS)
            return false;
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
        std::map<std::string, uint32_t> shifted; // name -> the binding of the variable that has the shift
        for (size_t i = 0; i < count; ++i)
            if (const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
                KindOfBinding(binding) == ResourceKind::Texture)
                shifted[list[i].name] = binding;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            const auto sibling = shifted.find(list[i].name);
            if (KindOfBinding(binding) == ResourceKind::ConstantBuffer && sibling != shifted.end())
                restored[list[i].id] = sibling->second;
        }
    }
    SetBindings(spirv, restored);
    return true;
}

} // namespace hlsl
