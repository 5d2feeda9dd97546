// The compiler gives each register class its own range of SPIR-V bindings, so that b0, t0, s0
// and u0 stay apart; a binding tells both the class and the register number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hlsl/bytecode.h"

namespace hlsl {

constexpr uint32_t kTextureBindingBase = 256;
constexpr uint32_t kSamplerBindingBase = 512;
constexpr uint32_t kUnorderedAccessBindingBase = 768;

inline ResourceKind KindOfBinding(uint32_t binding)
{
    if (binding >= kUnorderedAccessBindingBase)
        return ResourceKind::UnorderedAccess;
    if (binding >= kSamplerBindingBase)
        return ResourceKind::Sampler;
    if (binding >= kTextureBindingBase)
        return ResourceKind::Texture;
    return ResourceKind::ConstantBuffer;
}

inline uint32_t SlotOfBinding(uint32_t binding)
{
    switch (KindOfBinding(binding)) {
    case ResourceKind::UnorderedAccess: return binding - kUnorderedAccessBindingBase;
    case ResourceKind::Sampler: return binding - kSamplerBindingBase;
    case ResourceKind::Texture: return binding - kTextureBindingBase;
    case ResourceKind::ConstantBuffer: break;
    }
    return binding;
}

// The block holding a created class instance's data (see ClassInstanceSite), at registers from
// b14 on, past Direct3D's, and the resources of its texture and sampler members: named with
// this prefix and the site's index, and left out of the resources Direct3D's reflection lists.
constexpr uint32_t kClassDataRegisterBase = 14;
constexpr std::string_view kCreatedInstancePrefix = "velmora_created";

inline bool IsCreatedInstanceResource(std::string_view name)
{
    return name.substr(0, kCreatedInstancePrefix.size()) == kCreatedInstancePrefix;
}

// The start of the names of the resources that stand for the texture and sampler members of a
// class instance the source declares (one element of it): "_t0" follows for its first texture,
// "_s0" for its first sampler.
inline std::string ClassResourcePrefix(const std::string& variable, uint32_t element)
{
    return "velmora_" + variable + "_" + std::to_string(element);
}

// The buffer whose hidden counter (append, consume, IncrementCounter) a resource is: glslang
// names it "<buffer>@count". Empty for every other resource.
inline std::string CounterOwner(const std::string& name)
{
    const std::string suffix = "@count";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    return name.substr(0, name.size() - suffix.size());
}

} // namespace hlsl
