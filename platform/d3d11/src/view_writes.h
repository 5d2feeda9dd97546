// Marks the resources a command wrote through bound views, so that what is derived from their
// texels (a view's depth copy for comparisons) is made again before it is next read.
#pragma once

#include <array>
#include <cstddef>

#include "texture.h"
#include "unordered_access_view.h"
#include "views.h"

namespace d3d11 {

template <size_t kCount>
void MarkWritten(const std::array<RenderTargetView*, kCount>& views)
{
    for (RenderTargetView* view : views) {
        if (view)
            view->Resource().MarkWritten();
    }
}

// Also copies what views of buffer ranges GL could not bind in place wrote back into their
// buffers; the command's writes are visible (after its memory barrier).
template <size_t kCount>
void MarkWritten(const std::array<UnorderedAccessView*, kCount>& views)
{
    for (UnorderedAccessView* view : views) {
        if (!view)
            continue;
        if (view->TextureResource())
            view->TextureResource()->MarkWritten();
        view->WriteBack();
    }
}

} // namespace d3d11
