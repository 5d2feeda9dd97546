// The slot bookkeeping the context's setters and getters share: moving references in and out of
// binding slots, and the range check every slot call makes.
#pragma once

#include <windows.h>

#include "debug_message.h"

namespace d3d11 {

// Binds value in slot, moving the context's reference; false when nothing changes.
template <typename T>
bool Rebind(T*& slot, T* value)
{
    if (slot == value)
        return false;
    if (value)
        value->AddRef();
    T* old = slot;
    slot = value;
    if (old)
        old->Release();
    return true;
}

template <typename Interface, typename T>
void HandOut(T* object, Interface** out)
{
    if (!out)
        return;
    *out = object;
    if (object)
        object->AddRef();
}

inline bool SlotsInRange(const char* call, UINT start, UINT count, UINT slotCount)
{
    if (start > slotCount || count > slotCount - start) {
        Report("%s: slots %u + %u are beyond the %u slots", call, start, count, slotCount);
        return false;
    }
    return true;
}
} // namespace d3d11
