// JPEG files written by libjpeg-turbo at quality 90 without chroma subsampling.
#include <turbojpeg.h>

#include "image_encoder.h"

namespace d3dx11 {

bool EncodeJpeg(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& bytes,
                std::string& error)
{
    tjhandle jpeg = tjInitCompress();
    if (!jpeg) {
        error = "the JPEG encoder could not start";
        return false;
    }
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const bool done = tjCompress2(jpeg, rgba.data(), static_cast<int>(width), 0, static_cast<int>(height), TJPF_RGBA,
                                  &encoded, &size, TJSAMP_444, 90, 0) == 0;
    if (done)
        bytes.assign(encoded, encoded + size);
    else
        error = std::string("the JPEG encoder failed: ") + tjGetErrorStr2(jpeg);
    tjFree(encoded);
    tjDestroy(jpeg);
    return done;
}

} // namespace d3dx11
