#include "view.h"

#include "debug_message.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

void ForgetView(Device& device, uint64_t id)
{
    const GlScope glScope(device);
    device.ForgetObject(id);
}

bool CheckMipSlice(const char* call, UINT mipSlice, const Texture& texture)
{
    if (mipSlice < texture.Desc().MipLevels)
        return true;
    Report("%s: MipSlice %u is beyond the texture's %u levels", call, mipSlice, texture.Desc().MipLevels);
    return false;
}

bool CheckRange(const char* call, const RangeFields& fields, UINT first, UINT& count, UINT total)
{
    if (count == UINT(-1) && first < total)
        count = total - first;
    if (first < total && count != 0 && count <= total - first)
        return true;
    Report("%s: %s %u + %s %u are outside the texture's %u %s", call, fields.first, first, fields.count, count, total,
           fields.what);
    return false;
}

} // namespace d3d11
