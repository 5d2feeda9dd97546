// The description of a view of a multisampled 2D texture: its dimension is TEXTURE2DMS, which
// has no fields; a null description means the texture's format and that dimension.
#pragma once

#include "debug_message.h"

namespace d3d11 {

template <typename Desc>
bool ResolveMultisampleView(const char* call, const Desc* desc, int multisampleDimension, Desc& resolved)
{
    resolved = {};
    if (desc)
        resolved = *desc;
    resolved.ViewDimension = static_cast<decltype(resolved.ViewDimension)>(multisampleDimension);
    if (desc && static_cast<int>(desc->ViewDimension) != multisampleDimension) {
        Report("%s: ViewDimension %d does not fit a multisampled 2D texture; its views are TEXTURE2DMS (%d)", call,
               static_cast<int>(desc->ViewDimension), multisampleDimension);
        return false;
    }
    return true;
}

} // namespace d3d11
