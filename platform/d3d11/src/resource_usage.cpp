#include "resource_usage.h"

#include "debug_message.h"

namespace d3d11 {

bool CheckUsageAndFlags(const char* call, const char* kind, const ResourceUsage& resource, UINT knownBindFlags)
{
    if (resource.usage > D3D11_USAGE_STAGING) {
        Report("%s: Usage %d is not a D3D11_USAGE", call, static_cast<int>(resource.usage));
        return false;
    }
    if (resource.bindFlags & ~knownBindFlags) {
        Report("%s: BindFlags 0x%X has flags that are not valid for a %s", call, resource.bindFlags, kind);
        return false;
    }
    if (resource.cpuAccessFlags & ~static_cast<UINT>(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)) {
        Report("%s: CPUAccessFlags 0x%X is invalid", call, resource.cpuAccessFlags);
        return false;
    }
    return true;
}

bool CheckUsageRules(const char* call, const char* kind, const ResourceUsage& resource)
{
    switch (resource.usage) {
    case D3D11_USAGE_DEFAULT:
        if (resource.cpuAccessFlags != 0) {
            Report("%s: a D3D11_USAGE_DEFAULT %s cannot have CPUAccessFlags (0x%X)", call, kind,
                   resource.cpuAccessFlags);
            return false;
        }
        break;
    case D3D11_USAGE_IMMUTABLE:
        if (!resource.hasInitialData) {
            Report("%s: pInitialData is null, but a D3D11_USAGE_IMMUTABLE %s needs initial data", call, kind);
            return false;
        }
        if (resource.cpuAccessFlags != 0) {
            Report("%s: CPUAccessFlags 0x%X is not allowed for a D3D11_USAGE_IMMUTABLE %s", call,
                   resource.cpuAccessFlags, kind);
            return false;
        }
        break;
    case D3D11_USAGE_DYNAMIC:
        if (resource.cpuAccessFlags != D3D11_CPU_ACCESS_WRITE) {
            Report("%s: a D3D11_USAGE_DYNAMIC %s needs CPUAccessFlags D3D11_CPU_ACCESS_WRITE, not 0x%X", call, kind,
                   resource.cpuAccessFlags);
            return false;
        }
        break;
    case D3D11_USAGE_STAGING:
        if (resource.bindFlags != 0 || resource.cpuAccessFlags == 0) {
            Report("%s: BindFlags 0x%X and CPUAccessFlags 0x%X: a D3D11_USAGE_STAGING %s needs CPU access and no "
                   "bind flags",
                   call, resource.bindFlags, resource.cpuAccessFlags, kind);
            return false;
        }
        break;
    }
    return true;
}

} // namespace d3d11
