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

bool CheckViewDimension(const char* call, int dimension, int texture2D)
{
    if (dimension == texture2D)
        return true;
    Report("%s: ViewDimension %d does not fit a 2D texture", call, dimension);
    return false;
}

bool CheckMipSlice(const char* call, UINT mipSlice, const Texture2D& texture)
{
    if (mipSlice < texture.Desc().MipLevels)
        return true;
    Report("%s: MipSlice %u is beyond the texture's %u levels", call, mipSlice, texture.Desc().MipLevels);
    return false;
}

} // namespace d3d11
