// Typed buffer elements GL buffer textures cannot hold (SNORM, BGRA, 10:10:10:2 and 11:11:10
// formats), decoded by a compute shader into 32-bit components of a format they can, as
// Direct3D's conversion rules read them. The program is made at first use, on the immediate
// context's thread.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace d3d11::gl {

enum class ElementLayout : uint32_t {
    Snorm, // 8- or 16-bit signed normalized components
    Bgra8Unorm,
    Rgb10A2Unorm,
    Rgb10A2Uint,
    Rg11B10Float,
};

struct ElementDecode {
    ElementLayout layout;
    uint32_t components; // 1 to 4
    uint32_t elementBytes;
};

class ElementDecoder {
public:
    ElementDecoder() = default;
    ElementDecoder(const ElementDecoder&) = delete;
    ElementDecoder& operator=(const ElementDecoder&) = delete;

    // Writes count decoded elements into destination (components x 4 bytes each) from those at
    // firstByte of source. The current program and shader-storage bindings 0 and 1 change; the
    // current program is put back.
    void Decode(const ElementDecode& decode, GLuint source, uint64_t firstByte, uint32_t count, GLuint destination);
    void Clear(); // with the GL context current

private:
    GLuint mProgram = 0;
    bool mFailed = false;
};

} // namespace d3d11::gl
