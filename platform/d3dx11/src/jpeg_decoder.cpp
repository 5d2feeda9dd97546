// JPEG through libjpeg-turbo's TurboJPEG interface: damaged or truncated data, which libjpeg
// would only warn about and fill in, stops the decode, and so does a progressive file with
// more scans than any real encoder writes.
#include <turbojpeg.h>

#include "image_formats.h"

namespace d3dx11 {
namespace {

struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor()
    {
        if (handle)
            tjDestroy(handle);
    }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

bool Damaged(const Decompressor& jpeg, std::string& error)
{
    error = std::string("the image data is damaged (JPEG: ") + tjGetErrorStr2(jpeg.handle) + ")";
    return false;
}

} // namespace

bool IsJpeg(const uint8_t* data, size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodeJpeg(const uint8_t* data, size_t size, RgbaImage& image, std::string& error)
{
    Decompressor jpeg;
    if (!jpeg.handle) {
        error = "the JPEG decoder could not start";
        return false;
    }
    const unsigned long length = static_cast<unsigned long>(size);
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(jpeg.handle, data, length, &width, &height, &subsampling, &colorspace) != 0)
        return Damaged(jpeg, error);
    error = CheckImageSize("JPEG", width, height);
    if (!error.empty())
        return false;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.texels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (tjDecompress2(jpeg.handle, data, length, image.texels.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return Damaged(jpeg, error);
    return true;
}

} // namespace d3dx11
