// Turning one stage's byte code into GLSL 4.50 for the Direct3D 11 stand-in's GL backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

// GLSL 4.50 for one stage, with Direct3D's per-stage slots mapped onto GL bindings.
struct GlslUniformBlock {
    uint32_t slot = 0; // the HLSL b# register
    std::string glName; // the block (or, when flattened, the vec4 array uniform) in the GLSL
    bool flattened = false; // HLSL packing std140 cannot express: upload with glProgramUniform4fv
    uint32_t vec4Count = 0; // size of the flattened array
    uint32_t glBinding = 0; // for real blocks: the uniform-buffer binding the GLSL declares
    // 1 + the index of the linkage's site whose created instance's data the block holds (at
    // the constant buffer and register the instance bound to its slot names); 0 for b#.
    uint32_t classDataSite = 0;
};

struct GlslSampler {
    std::string glName; // the combined sampler uniform
    uint32_t textureSlot = 0; // t#
    int32_t samplerSlot = -1; // s#, or -1 for a texture read without a sampler (Load)
    uint32_t arraySize = 1; // an array (of textures or typed buffers) reads textureSlot onwards
};

// A structured or raw buffer the stage reads (StructuredBuffer, ByteAddressBuffer at t#): a
// read-only storage block that the device binds by name.
struct GlslStorageBlock {
    std::string glName; // the block in the GLSL
    uint32_t slot = 0; // t#
};

// A user-semantic output of a stage before the rasterizer, by the location its signature gives.
struct GlslOutput {
    uint32_t location = 0;
    std::string glName;
};

// A volume image (RWTexture3D at u#) whose accesses keep to its view's W slices: an ivec2
// uniform (first W slice, W size) per element, which the device sets from the bound views.
struct GlslVolumeImage {
    uint32_t slot = 0; // u# of the first element
    uint32_t arraySize = 1;
    std::string rangeUniform;
};

struct GlslShader {
    std::string source;
    std::vector<GlslUniformBlock> uniformBlocks;
    std::vector<GlslSampler> samplers;
    std::vector<GlslStorageBlock> storageBlocks;
    std::vector<GlslOutput> outputs; // vertex, domain and geometry shaders: what stream output can capture
    std::vector<GlslVolumeImage> volumeImages;
    // A geometry shader that writes SV_RenderTargetArrayIndex: the ivec2 uniform (first layer,
    // layer count) of the layered targets, which offsets the index and sends one past the count
    // to the first layer. Empty when the stage writes no index.
    std::string layerRangeUniform;
    bool readsLayer = false; // a pixel shader that reads SV_RenderTargetArrayIndex
};

bool TranslateToGlsl(const Bytecode& bytecode, GlslShader& shader, std::string& error);

// A shader's GLSL for one set of class instances (slots: each interface slot's value, as
// ClassLinkageTable numbers them) without the blocks of the created instances' data that no
// slot selects, so that they take none of the stage's uniform-block bindings.
void KeepBoundClassData(GlslShader& shader, const std::vector<uint32_t>& slots);

// A geometry shader that writes SV_RenderTargetArrayIndex (layerRangeUniform) and a pixel shader
// that reads it (readsLayer), each compiled from this source, pass the index as written through
// a flat varying at `location`, which neither otherwise uses.
std::string WithWrittenLayerLocation(const std::string& glsl, uint32_t location);

// A domain shader's GLSL with the tessellation its hull shader declares ([partitioning] and
// [outputtopology]): GL reads spacing and winding from the evaluation stage, Direct3D from the
// hull shader. TranslateToGlsl alone leaves GL's defaults, equal spacing and counter-clockwise.
bool TranslateDomainToGlsl(const Bytecode& domain, const Bytecode& hull, GlslShader& shader, std::string& error);

// Whether a geometry shader emits vertices on stream (0 to 3).
bool WritesStream(const Bytecode& geometry, uint32_t stream);

// A geometry shader's GLSL that emits stream (1 to 3) on GL's stream 0, the one GL rasterizes,
// and stream 0 on GL's stream `stream`, with the rasterized stream's outputs in the first
// locations, where the pixel shader reads. The outputs keep their signature locations.
bool TranslateGeometryRasterizingStream(const Bytecode& geometry, uint32_t stream, GlslShader& shader,
                                        std::string& error);

} // namespace hlsl
