// SPIR-V -> GLSL 4.50 for one stage. Direct3D gives each stage its own b#, t# and s# slots while
// GL's bindings are global, so blocks are renamed per stage ("VS_" + name) and bound at
// UniformBufferBinding(stage, slot); textures and samplers become combined samplers (typed
// buffers sampler uniforms of their own) that the device binds to units by name, and structured
// and raw buffers at t# storage blocks that it binds by name.
#include "hlsl/bytecode.h"
#include "hlsl/gl_bindings.h"
#include "hlsl/glsl_translation.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "rasterized_stream.h"
#include "resource_slots.h"
#include "sampler_arrays.h"
#include "shadow_lookups.h"
#include "spirv_module.h"
#include "spirv_cross_context.h"
#include "std140_layout.h"
#include "storage_images.h"
#include "view_ranges.h"

namespace hlsl {
namespace {

std::string StagePrefix(Stage stage)
{
    switch (stage) {
    case Stage::Vertex: return "VS_";
    case Stage::Pixel: return "PS_";
    case Stage::Geometry: return "GS_";
    case Stage::Hull: return "HS_";
    case Stage::Compute: return "CS_";
    case Stage::Domain: break;
    }
    return "DS_";
}

// HLSL names may hold characters GLSL refuses ("$Global").
std::string GlslIdentifier(const std::string& name)
{
    std::string identifier = name;
    for (char& c : identifier)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            c = '_';
    return identifier;
}

const spvc_reflected_resource* ResourceList(spvc_resources resources, spvc_resource_type type, size_t& count)
{
    const spvc_reflected_resource* list = nullptr;
    count = 0;
    spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
    return list;
}

bool MapUniformBlocks(spvc_compiler compiler, spvc_resources resources, Stage stage, GlslShader& shader,
                      std::string& error)
{
    size_t count = 0;
    const spvc_reflected_resource* blocks = ResourceList(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, count);
    for (size_t i = 0; i < count; ++i) {
        const spvc_reflected_resource& block = blocks[i];
        GlslUniformBlock mapped;
        mapped.slot = SlotOfBinding(spvc_compiler_get_decoration(compiler, block.id, SpvDecorationBinding));
        mapped.glName = StagePrefix(stage) + GlslIdentifier(block.name);
        spvc_compiler_set_name(compiler, block.base_type_id, mapped.glName.c_str());
        spvc_compiler_unset_decoration(compiler, block.id, SpvDecorationDescriptorSet);
        if (IsCreatedInstanceResource(block.name))
            mapped.classDataSite = 1 + static_cast<uint32_t>(
                                           std::strtoul(block.name + kCreatedInstancePrefix.size(), nullptr, 10));
        if (IsExpressibleAsStd140(compiler, block.base_type_id)) {
            // The device gives a class instance's data a binding when it links the program.
            mapped.glBinding = mapped.classDataSite ? 0 : UniformBufferBinding(stage, mapped.slot);
            if (mapped.classDataSite)
                spvc_compiler_unset_decoration(compiler, block.id, SpvDecorationBinding);
            else
                spvc_compiler_set_decoration(compiler, block.id, SpvDecorationBinding, mapped.glBinding);
        } else if (const std::string member = FirstNonFloatMember(compiler, block.base_type_id); !member.empty()) {
            error = "constant buffer '" + std::string(block.name) +
                    "' has a packing that GLSL blocks cannot express, and its member '" + member +
                    "' is not float, so it cannot be read as float4 registers either; align its vectors to 16 "
                    "bytes or use only float members";
            return false;
        } else {
            size_t size = 0;
            spvc_compiler_get_declared_struct_size(compiler,
                                                   spvc_compiler_get_type_handle(compiler, block.base_type_id), &size);
            mapped.flattened = true;
            mapped.vec4Count = static_cast<uint32_t>((size + 15) / 16);
            spvc_compiler_unset_decoration(compiler, block.id, SpvDecorationBinding);
            spvc_compiler_flatten_buffer_block(compiler, block.id);
        }
        shader.uniformBlocks.push_back(mapped);
    }
    return true;
}

// Typed buffers (Buffer<T>) take no sampler, so they are not among the combined samplers: GLSL
// reads them as samplerBuffer uniforms of their own, which the device binds to units by name
// like the combined ones.
void MapBufferTextures(spvc_compiler compiler, spvc_resources resources, Stage stage, GlslShader& shader)
{
    size_t count = 0;
    const spvc_reflected_resource* images = ResourceList(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, count);
    for (size_t i = 0; i < count; ++i) {
        const spvc_type type = spvc_compiler_get_type_handle(compiler, images[i].type_id);
        if (spvc_type_get_image_dimension(type) != SpvDimBuffer)
            continue;
        GlslSampler mapped;
        if (spvc_type_get_num_array_dimensions(type) == 1)
            mapped.arraySize = spvc_type_get_array_dimension(type, 0);
        mapped.textureSlot = SlotOfBinding(spvc_compiler_get_decoration(compiler, images[i].id, SpvDecorationBinding));
        mapped.glName = StagePrefix(stage) + GlslIdentifier(images[i].name);
        spvc_compiler_set_name(compiler, images[i].id, mapped.glName.c_str());
        spvc_compiler_unset_decoration(compiler, images[i].id, SpvDecorationDescriptorSet);
        spvc_compiler_unset_decoration(compiler, images[i].id, SpvDecorationBinding);
        shader.samplers.push_back(mapped);
    }
}

// An array of textures (Texture2D maps[3]) makes an array of combined samplers, one element per
// t# register from the array's own.
uint32_t ArraySizeOfImage(spvc_compiler compiler, spvc_resources resources, spvc_variable_id image)
{
    size_t count = 0;
    const spvc_reflected_resource* images = ResourceList(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, count);
    for (size_t i = 0; i < count; ++i) {
        if (images[i].id != image)
            continue;
        const spvc_type type = spvc_compiler_get_type_handle(compiler, images[i].type_id);
        return spvc_type_get_num_array_dimensions(type) == 1 ? spvc_type_get_array_dimension(type, 0) : 1;
    }
    return 1;
}

bool MapSamplers(spvc_compiler compiler, spvc_resources resources, Stage stage, GlslShader& shader)
{
    spvc_variable_id dummySampler = 0;
    if (spvc_compiler_build_dummy_sampler_for_combined_images(compiler, &dummySampler) != SPVC_SUCCESS ||
        spvc_compiler_build_combined_image_samplers(compiler) != SPVC_SUCCESS)
        return false;
    const spvc_combined_image_sampler* combined = nullptr;
    size_t count = 0;
    spvc_compiler_get_combined_image_samplers(compiler, &combined, &count);
    for (size_t i = 0; i < count; ++i) {
        GlslSampler mapped;
        mapped.arraySize = ArraySizeOfImage(compiler, resources, combined[i].image_id);
        const std::string imageName = spvc_compiler_get_name(compiler, combined[i].image_id);
        mapped.textureSlot = SlotOfBinding(
            spvc_compiler_get_decoration(compiler, combined[i].image_id, SpvDecorationBinding));
        mapped.glName = StagePrefix(stage) + GlslIdentifier(imageName);
        if (combined[i].sampler_id != dummySampler) {
            const std::string samplerName = spvc_compiler_get_name(compiler, combined[i].sampler_id);
            mapped.samplerSlot = static_cast<int32_t>(
                SlotOfBinding(spvc_compiler_get_decoration(compiler, combined[i].sampler_id, SpvDecorationBinding)));
            mapped.glName += '_';
            mapped.glName += GlslIdentifier(samplerName);
        }
        spvc_compiler_set_name(compiler, combined[i].combined_id, mapped.glName.c_str());
        spvc_compiler_unset_decoration(compiler, combined[i].combined_id, SpvDecorationDescriptorSet);
        spvc_compiler_unset_decoration(compiler, combined[i].combined_id, SpvDecorationBinding);
        shader.samplers.push_back(mapped);
    }
    MapBufferTextures(compiler, resources, stage, shader);
    return true;
}

// Unordered-access resources keep their u# register as their GL image or storage binding; the
// compiler gives each hidden counter ("name@count") a binding of no register, which becomes
// the counter binding of its buffer's register. Storage buffers at t# registers (structured
// and raw buffers read through shader-resource views) get names of their stage instead and are
// bound by name, like the uniform blocks: blocks of one element type share their SPIR-V type,
// whose name only one of them can declare, so each variable is named too and the translation
// reads the block names back once the GLSL is written (shaderResourceBlocks, in the order of
// shader.storageBlocks).
void MapUnorderedAccess(spvc_compiler compiler, spvc_resources resources, Stage stage, GlslShader& shader,
                        std::vector<spvc_variable_id>& shaderResourceBlocks)
{
    for (spvc_resource_type type : {SPVC_RESOURCE_TYPE_STORAGE_IMAGE, SPVC_RESOURCE_TYPE_STORAGE_BUFFER}) {
        size_t count = 0;
        const spvc_reflected_resource* list = ResourceList(resources, type, count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationDescriptorSet);
            if (type == SPVC_RESOURCE_TYPE_STORAGE_BUFFER && KindOfBinding(binding) == ResourceKind::Texture &&
                CounterOwner(list[i].name).empty()) {
                GlslStorageBlock block;
                block.slot = SlotOfBinding(binding);
                const std::string name = StagePrefix(stage) + GlslIdentifier(list[i].name);
                spvc_compiler_set_name(compiler, list[i].base_type_id, name.c_str());
                spvc_compiler_set_name(compiler, list[i].id, (name + "_block").c_str());
                spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationBinding);
                shader.storageBlocks.push_back(block);
                shaderResourceBlocks.push_back(list[i].id);
                continue;
            }
            const std::string owner = CounterOwner(list[i].name);
            uint32_t mapped = SlotOfBinding(binding);
            for (size_t j = 0; j < count && !owner.empty(); ++j) {
                if (owner == list[j].name)
                    mapped = CounterBufferBinding(
                        SlotOfBinding(spvc_compiler_get_decoration(compiler, list[j].id, SpvDecorationBinding)));
            }
            spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationBinding, mapped);
        }
    }
}

// Outputs get names of their own, so that stream output can name what it captures.
void NameOutputs(spvc_compiler compiler, spvc_resources resources, Stage stage, GlslShader& shader)
{
    if (stage != Stage::Vertex && stage != Stage::Domain && stage != Stage::Geometry)
        return;
    size_t count = 0;
    const spvc_reflected_resource* list = ResourceList(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, count);
    for (size_t i = 0; i < count; ++i) {
        GlslOutput output;
        output.location = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation);
        output.glName = "velmora_out" + std::to_string(output.location);
        spvc_compiler_set_name(compiler, list[i].id, output.glName.c_str());
        shader.outputs.push_back(output);
    }
}

bool SetGlslOptions(spvc_compiler compiler)
{
    spvc_compiler_options options = nullptr;
    return spvc_compiler_create_compiler_options(compiler, &options) == SPVC_SUCCESS &&
           spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450) == SPVC_SUCCESS &&
           spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE) == SPVC_SUCCESS &&
           spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE) ==
               SPVC_SUCCESS &&
           spvc_compiler_install_compiler_options(compiler, options) == SPVC_SUCCESS;
}

// The spacing, winding and point mode that a hull shader's SPIR-V declares, as GL's evaluation
// stage reads them. The winding turns over: both weight the control points as u, v, w, but GL
// names the order in tessellation coordinates with v pointing up, so the triangles that keep
// the control points' order, Direct3D's clockwise ones, are GL's counter-clockwise ones.
std::vector<SpvExecutionMode> TessellationModes(const Bytecode& hull)
{
    std::vector<SpvExecutionMode> modes;
    ForEachInstruction(hull.spirv, [&](const SpirvInstruction& in) {
        if (in.opcode != SpvOpExecutionMode)
            return;
        switch (in.Operand(1)) {
        case SpvExecutionModeSpacingEqual:
        case SpvExecutionModeSpacingFractionalEven:
        case SpvExecutionModeSpacingFractionalOdd:
        case SpvExecutionModePointMode: modes.push_back(static_cast<SpvExecutionMode>(in.Operand(1))); break;
        case SpvExecutionModeVertexOrderCw: modes.push_back(SpvExecutionModeVertexOrderCcw); break;
        case SpvExecutionModeVertexOrderCcw: modes.push_back(SpvExecutionModeVertexOrderCw); break;
        default: break;
        }
    });
    return modes;
}

bool Translate(const Bytecode& bytecode, const std::vector<SpvExecutionMode>& extraModes, GlslShader& shader,
               std::string& error)
{
    SpirvCrossContext context;
    StoreOnlyImages storeOnly = MakeStoreOnlyImagesFormatless(bytecode.spirv);
    if (!SplitSamplerArrays(storeOnly.spirv, error))
        return false;
    spvc_compiler compiler = context.CreateCompiler(storeOnly.spirv, SPVC_BACKEND_GLSL);
    spvc_resources resources = nullptr;
    if (!compiler || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
        error = "cannot read the shader's SPIR-V: " + context.Error();
        return false;
    }
    GlslShader result;
    if (!MapUniformBlocks(compiler, resources, bytecode.stage, result, error))
        return false;
    std::vector<spvc_variable_id> shaderResourceBlocks;
    MapUnorderedAccess(compiler, resources, bytecode.stage, result, shaderResourceBlocks);
    NameOutputs(compiler, resources, bytecode.stage, result);
    const std::vector<VolumeImage> volumes = NameVolumeImages(compiler, resources, StagePrefix(bytecode.stage), result);
    for (uint32_t variable : storeOnly.variables)
        spvc_compiler_set_decoration(compiler, variable, SpvDecorationNonReadable, 0);
    for (SpvExecutionMode mode : extraModes)
        spvc_compiler_set_execution_mode(compiler, mode);
    const char* source = nullptr;
    if (!MapSamplers(compiler, resources, bytecode.stage, result) || !SetGlslOptions(compiler) ||
        spvc_compiler_compile(compiler, &source) != SPVC_SUCCESS) {
        error = "cannot translate the shader to GLSL: " + context.Error();
        return false;
    }
    result.source = ApplyVolumeRanges(RewriteShadowLookups(source), volumes);
    bool writesLayer = false;
    if (bytecode.stage == Stage::Geometry)
        result.source = ApplyLayerRange(result.source, writesLayer);
    if (bytecode.stage == Stage::Pixel)
        result.source = ApplyLayerRead(result.source, result.readsLayer);
    if (writesLayer)
        result.layerRangeUniform = LayerRangeUniform();
    for (size_t i = 0; i < shaderResourceBlocks.size(); ++i)
        result.storageBlocks[i].glName = spvc_compiler_get_remapped_declared_block_name(compiler,
                                                                                        shaderResourceBlocks[i]);
    shader = std::move(result);
    return true;
}

} // namespace

bool TranslateToGlsl(const Bytecode& bytecode, GlslShader& shader, std::string& error)
{
    return Translate(bytecode, {}, shader, error);
}

bool TranslateDomainToGlsl(const Bytecode& domain, const Bytecode& hull, GlslShader& shader, std::string& error)
{
    if (domain.stage != Stage::Domain || hull.stage != Stage::Hull) {
        error = "TranslateDomainToGlsl needs a domain shader and a hull shader";
        return false;
    }
    return Translate(domain, TessellationModes(hull), shader, error);
}

bool WritesStream(const Bytecode& geometry, uint32_t stream)
{
    return geometry.stage == Stage::Geometry && EmitsOnStream(geometry.spirv, stream);
}

bool TranslateGeometryRasterizingStream(const Bytecode& geometry, uint32_t stream, GlslShader& shader,
                                        std::string& error)
{
    if (geometry.stage != Stage::Geometry || stream == 0 || stream > 3) {
        error = "TranslateGeometryRasterizingStream needs a geometry shader and a stream from 1 to 3";
        return false;
    }
    Bytecode swapped = geometry;
    std::map<uint32_t, uint32_t> originalLocations;
    SwapStreamWithZero(swapped.spirv, stream, originalLocations);
    if (!Translate(swapped, {}, shader, error))
        return false;
    for (GlslOutput& output : shader.outputs) {
        const auto original = originalLocations.find(output.location);
        if (original != originalLocations.end())
            output.location = original->second;
    }
    return true;
}

} // namespace hlsl
