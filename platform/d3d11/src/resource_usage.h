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

// Reports under call about kind ("buffer", "texture") and answers false when the rules fail.
bool CheckUsageRange(const char* call, D3D11_USAGE usage);
bool CheckCpuAccessFlags(const char* call, UINT cpuAccessFlags);
bool CheckUsageRules(const char* call, const char* kind, const ResourceUsage& resource);

} // namespace d3d11
