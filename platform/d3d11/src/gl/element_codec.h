// Typed buffer elements GL buffer textures cannot hold (SNORM, BGRA, 10:10:10:2 and 11:11:10
// formats), decoded by a compute shader into 32-bit components of a format they can, as
// Direct3D's conversion rules read them, and encoded back from there as its rules write them.
// The programs are made at first use, on the immediate context's thread.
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
    uint32_t stride; // 32-bit words a decoded element takes: components, or 4 where a GL image needs it
};

class ElementCodec {
public:
    ElementCodec() = default;
    ElementCodec(const ElementCodec&) = delete;
    ElementCodec& operator=(const ElementCodec&) = delete;

    // Writes count decoded elements into decoded (stride x 4 bytes each) from those at
    // firstByte of source.
    void Decode(const ElementDecode& decode, GLuint source, uint64_t firstByte, uint32_t count, GLuint decoded);
    // The other way: encodes into the count elements at firstByte of destination those of
    // decoded that differ from what the destination's element decodes to, and leaves the others
    // (and every byte outside the elements) as they are, so that elements a shader did not
    // write keep their bits.
    void Encode(const ElementDecode& decode, GLuint decoded, GLuint destination, uint64_t firstByte, uint32_t count);
    void Clear(); // with the GL context current

private:
    struct Program {
        GLuint name = 0;
        bool failed = false;
    };
    // Runs program over groups with the uniforms and buffers given; the current program and
    // shader-storage bindings 0 and 1 are put back.
    void Run(Program& program, const char* source, const ElementDecode& decode, GLuint binding0, GLuint binding1,
             uint64_t firstByte, uint32_t count, uint32_t invocations);

    Program mDecoder;
    Program mEncoder;
};

} // namespace d3d11::gl
