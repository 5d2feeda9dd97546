// What the device knows of each object it created, for the live-object report.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace d3d11 {

class LiveObject {
public:
    virtual const char* InterfaceName() const = 0;
    virtual ULONG PublicRefCount() const = 0;
    // The application's WKPDID_D3DDebugObjectName, or empty.
    virtual std::string DebugName() const = 0;

protected:
    ~LiveObject() = default;
};

// Identifies objects in the GL caches; never reused, unlike addresses and GL names.
uint64_t NextObjectId();

} // namespace d3d11
