// The usage rules buffers and textures share: which CPU access and bind flags each
// D3D11_USAGE allows, and the initial data an immutable resource needs.
#pragma once

#include <d3d11.h>

namespace d3d11 {

struct ResourceUsage {
    D3D11_USAGE usage;
    UINT bindFlags;
    UINT cpuAccessFlags;
    bool hasInitialData;
};

// Each reports under call about kind ("buffer", "texture") and answers false when a rule fails.
// The Usage value, the bind flags (against what kind allows) and the CPU-access flags.
bool CheckUsageAndFlags(const char* call, const char* kind, const ResourceUsage& resource, UINT knownBindFlags);
// What each usage allows of CPU access, bind flags and initial data.
bool CheckUsageRules(const char* call, const char* kind, const ResourceUsage& resource);

} // namespace d3d11
