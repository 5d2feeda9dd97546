// GL programs by the set of bound shaders, linked once per set, with each combined sampler
// given a texture unit and each flattened constant block its uniform location.
#pragma once

#include <epoxy/gl.h>
#include <hlsl/bytecode.h>
#include <hlsl/glsl_translation.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "class_data_blocks.h"
#include "stream_output_capture.h"

namespace d3d11::gl {

constexpr size_t kStageCount = 6; // indexed by hlsl::Stage; a compute program has only that stage

struct StageCode {
    uint64_t id = 0;
    GLuint shader = 0;
    const hlsl::GlslShader* glsl = nullptr;
    const hlsl::Bytecode* bytecode = nullptr;
    // A geometry shader made with stream output: what the program captures. With a vertex or
    // domain shader's byte code it has no GL shader of its own and that stage is captured.
    const StreamOutputDeclaration* streamOutput = nullptr;
};

struct FlattenedUniform {
    uint8_t stage;
    uint32_t slot;
    GLint location;
    GLsizei vec4Count;
    // What the program's uniform holds now, so that unchanged buffers are not uploaded again.
    uint64_t uploadedBuffer = 0;
    uint64_t uploadedVersion = 0;
};

struct SamplerUnit {
    uint8_t stage;
    uint32_t textureSlot;
    int32_t samplerSlot; // -1: read without a sampler
    GLuint unit;
    GLenum samplerType; // the uniform's GL type, which decides what an empty slot binds
    // A texture or sampler member of created class instances (gl::MarkClassMember): bound at a
    // draw from the instance at interfaceSlot (-1: none), its classTexture-th texture and
    // classSampler-th sampler after its TextureOffset and SamplerOffset (-1: the t# or s# itself).
    bool classMember = false;
    int32_t interfaceSlot = -1;
    int32_t classTexture = -1;
    int32_t classSampler = -1;
};

// A structured or raw buffer a stage reads (t#), at a shader-storage binding after the
// unordered-access views' (u0 to u7) and their counters' (hlsl::CounterBufferBinding).
constexpr GLuint kFirstShaderResourceStorageBinding = 16;

struct StorageBlockBinding {
    uint8_t stage;
    uint32_t slot; // t#
    GLuint binding;
};

// The (first, count) of a W-slice or layer range uniform (hlsl::GlslVolumeImage,
// hlsl::GlslShader::layerRangeUniform), and what the program holds, so that unchanged ranges are
// not set again.
struct RangeUniform {
    uint32_t slot = 0; // volumes: the u# whose view gives the range (pixel or compute shaders only)
    GLint location = -1;
    std::array<GLint, 2> uploaded {0, 2048}; // as the GLSL initialises it
};

struct Program {
    GLuint name = 0; // 0 when the set does not link
    std::vector<FlattenedUniform> flattened;
    std::vector<SamplerUnit> samplers;
    std::vector<StorageBlockBinding> storageBlocks;
    std::vector<ClassDataBlock> classData;
    std::vector<RangeUniform> volumeRanges;
    // The geometry shader writes SV_RenderTargetArrayIndex through layerRange.
    bool writesLayer = false;
    RangeUniform layerRange;
    // Stream output: the bytes per vertex of each target slot (0: not written) and its stream, whether
    // anything is rasterized, and the primitive captured (0: the draw's topology decides).
    bool capturesStreamOutput = false;
    std::array<uint32_t, kStreamOutputSlots> streamOutputStrides {};
    std::array<uint32_t, kStreamOutputSlots> streamOutputStreams {}; // the stream each slot takes
    uint32_t swappedStream = 0; // see StreamOutputDeclaration
    bool rasterizes = true;
    GLenum capturedPrimitive = 0;
};

class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;
    ~ProgramCache() { Clear(); }

    // Never null; a set that failed to link is remembered (and reported once) as name 0.
    Program* Get(const std::array<StageCode, kStageCount>& stages);
    void Forget(uint64_t shaderId);
    void Clear();

private:
    using Key = std::array<uint64_t, kStageCount>;
    std::map<Key, Program> mPrograms;
};

} // namespace d3d11::gl
