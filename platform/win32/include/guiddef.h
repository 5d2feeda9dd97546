// GUIDs and interface identifiers, with __uuidof for the interfaces that declare one.
#pragma once

#include <cstring>

#include "windef.h"

typedef struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}
inline bool operator!=(REFGUID a, REFGUID b)
{
    return !IsEqualGUID(a, b);
}

// Each interface type names its identifier through a specialisation of this template.
template <typename Interface>
struct InterfaceIdOf;

#define VELMORA_DECLARE_IID(Interface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                                      \
    struct Interface;                                                                                                  \
    template <>                                                                                                        \
    struct InterfaceIdOf<Interface> {                                                                                  \
        static constexpr GUID value {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                                     \
    };                                                                                                                 \
    inline constexpr GUID IID_##Interface = InterfaceIdOf<Interface>::value;

#define __uuidof(Interface) (InterfaceIdOf<Interface>::value)
