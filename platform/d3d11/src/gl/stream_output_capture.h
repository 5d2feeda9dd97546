// Stream output on GL's transform feedback. Direct3D names what it captures by output semantic
// and component range; GL captures whole varyings, set before linking. The capturing stage (the
// last before the rasterizer) therefore gets one extra output per declaration entry, a copy of
// the named components written before each vertex leaves the stage and before clip space is
// turned upside down, so the captured SV_Position is Direct3D's. Gaps and stride padding are
// GL's skipped components; each output slot after the first starts a new GL buffer.
#pragma once

#include <epoxy/gl.h>
#include <hlsl/bytecode.h>
#include <hlsl/glsl_translation.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d11::gl {

constexpr size_t kStreamOutputSlots = 4;
constexpr size_t kVertexStreams = 4;

struct StreamOutputEntry {
    uint32_t stream = 0;
    std::string semanticName; // upper case; empty for a gap
    uint32_t semanticIndex = 0;
    uint32_t startComponent = 0;
    uint32_t componentCount = 0;
    uint32_t outputSlot = 0;
};

// A validated declaration: every entry names an output of the shader it was made with.
struct StreamOutputDeclaration {
    std::vector<StreamOutputEntry> entries;
    std::array<uint32_t, kStreamOutputSlots> strides {}; // bytes; 0 for a slot no entry writes
    std::array<uint32_t, kStreamOutputSlots> streams {}; // the stream that feeds each slot
    bool rasterizes = true; // false: nothing reaches the rasterizer
    // GL rasterizes its stream 0 only: a rasterized stream 1 to 3 swaps places with stream 0
    // in the geometry shader made for the declaration (0: none swapped).
    uint32_t swappedStream = 0;
};

// The GL stream that carries a Direct3D stream.
inline uint32_t GlStream(uint32_t stream, uint32_t swappedStream)
{
    return stream == swappedStream ? 0 : stream == 0 ? swappedStream : stream;
}

// What the capturing stage's GLSL gains: declarations and one copy per entry, made before
// each vertex of the entry's stream leaves the stage.
struct CaptureCopies {
    std::string declarations;
    std::array<std::vector<std::string>, kVertexStreams> copies; // "velmora_so0 = gl_Position.xyzw"
};

struct CapturePlan {
    CaptureCopies glsl;
    std::vector<std::string> varyings; // for glTransformFeedbackVaryings, interleaved
};

// The primitive transform feedback captures: GL_POINTS, GL_LINES or GL_TRIANGLES as the
// geometry shader emits or the tessellator makes them (each given only if bound), or 0 when the
// draw's topology decides.
GLenum CapturedPrimitive(const hlsl::Bytecode* geometry, const hlsl::Bytecode* hull, const hlsl::Bytecode* domain);

// False, with the reason, when an entry names an output the capturing stage does not have.
bool PlanCapture(const StreamOutputDeclaration& declaration, const hlsl::Bytecode& bytecode,
                 const hlsl::GlslShader& glsl, CapturePlan& plan, std::string& error);

} // namespace d3d11::gl
