#include "hlsl/resource_shapes.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "resource_slots.h"
#include "spirv_cross_context.h"

namespace hlsl {
namespace {

// Direct3D's numbers for the values a ResourceShape carries.
enum InputType : uint32_t {
    kConstantBuffer = 0,
    kTextureBuffer = 1,
    kTexture = 2,
    kSampler = 3,
    kTypedUav = 4,
    kStructured = 5,
    kStructuredUav = 6,
    kByteAddress = 7,
    kByteAddressUav = 8,
    kAppendStructured = 9,
    kConsumeStructured = 10,
    kStructuredUavWithCounter = 11,
};
enum Dimension : uint32_t {
    kBuffer = 1,
    kTexture1D = 2,
    kTexture1DArray = 3,
    kTexture2D = 4,
    kTexture2DArray = 5,
    kTexture2DMS = 6,
    kTexture2DMSArray = 7,
    kTexture3D = 8,
    kTextureCube = 9,
    kTextureCubeArray = 10,
    kBufferEx = 11,
};
enum ReturnType : uint32_t { kUnorm = 1, kSnorm = 2, kSInt = 3, kUInt = 4, kFloat = 5, kMixed = 6, kDouble = 7 };
enum Flags : uint32_t { kUserPacked = 1, kComparisonSampler = 2, kTextureComponents = 0xC };
constexpr uint32_t kNotMultisampled = 0xFFFFFFFFu;
// D3D_SIF_TEXTURE_COMPONENTS holds the component count less one.
constexpr uint32_t ComponentFlags(uint32_t components)
{
    return (components - 1) << 2;
}

uint32_t DimensionOf(spvc_type image)
{
    const bool arrayed = spvc_type_get_image_arrayed(image);
    switch (spvc_type_get_image_dimension(image)) {
    case SpvDim1D: return arrayed ? kTexture1DArray : kTexture1D;
    case SpvDim2D:
        if (spvc_type_get_image_multisampled(image))
            return arrayed ? kTexture2DMSArray : kTexture2DMS;
        return arrayed ? kTexture2DArray : kTexture2D;
    case SpvDim3D: return kTexture3D;
    case SpvDimCube: return arrayed ? kTextureCubeArray : kTextureCube;
    default: break;
    }
    return kBuffer;
}

uint32_t ReturnTypeOf(spvc_basetype base)
{
    switch (base) {
    case SPVC_BASETYPE_INT32: return kSInt;
    case SPVC_BASETYPE_UINT32: return kUInt;
    case SPVC_BASETYPE_FP64: return kDouble;
    default: break;
    }
    return kFloat;
}

// The components a typed storage format holds; the SPIR-V of a sampled texture keeps no format,
// so it reports HLSL's default element, a four-component vector.
uint32_t ComponentsOf(SpvImageFormat format)
{
    switch (format) {
    case SpvImageFormatR32f:
    case SpvImageFormatR32i:
    case SpvImageFormatR32ui:
    case SpvImageFormatR16f:
    case SpvImageFormatR16i:
    case SpvImageFormatR16ui:
    case SpvImageFormatR8:
    case SpvImageFormatR8i:
    case SpvImageFormatR8ui: return 1;
    case SpvImageFormatRg32f:
    case SpvImageFormatRg32i:
    case SpvImageFormatRg32ui:
    case SpvImageFormatRg16f:
    case SpvImageFormatRg16i:
    case SpvImageFormatRg16ui:
    case SpvImageFormatRg8:
    case SpvImageFormatRg8i:
    case SpvImageFormatRg8ui: return 2;
    case SpvImageFormatR11fG11fB10f: return 3;
    default: break;
    }
    return 4;
}

// A structured buffer's stride as Direct3D packs it: members back to back, without padding.
uint32_t PackedSize(spvc_compiler compiler, spvc_type type)
{
    uint32_t size = 0;
    const spvc_basetype base = spvc_type_get_basetype(type);
    if (base == SPVC_BASETYPE_STRUCT) {
        for (unsigned i = 0; i < spvc_type_get_num_member_types(type); ++i)
            size += PackedSize(compiler, spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, i)));
    } else {
        const uint32_t scalar = base == SPVC_BASETYPE_FP64 || base == SPVC_BASETYPE_INT64 ? 8 : 4;
        size = scalar * spvc_type_get_vector_size(type) * std::max(1u, spvc_type_get_columns(type));
    }
    for (unsigned i = 0; i < spvc_type_get_num_array_dimensions(type); ++i)
        size *= spvc_type_get_array_dimension(type, i);
    return size;
}

// A buffer block: a tbuffer holds named members; structured and byte-address buffers hold one
// runtime array, of uint words for byte-address ones. SPIR-V from HLSL keeps no difference
// between a ByteAddressBuffer and a StructuredBuffer<uint>: the first, far more common, stands
// until the declaration says otherwise (WithDeclaration).
void ShapeBufferBlock(spvc_compiler compiler, const spvc_reflected_resource& resource, bool unordered, bool hasCounter,
                      ResourceShape& shape)
{
    const spvc_type block = spvc_compiler_get_type_handle(compiler, resource.base_type_id);
    const unsigned members = spvc_type_get_num_member_types(block);
    const spvc_type last = spvc_compiler_get_type_handle(
        compiler, spvc_type_get_member_type(block, members > 0 ? members - 1 : 0));
    // SPIRV-Cross gives a runtime array the size 0.
    const bool runtimeArray = members == 1 && spvc_type_get_num_array_dimensions(last) == 1 &&
                              spvc_type_get_array_dimension(last, 0) == 0;
    if (!runtimeArray) {
        shape.inputType = kTextureBuffer;
        return;
    }
    const spvc_type element = spvc_compiler_get_type_handle(compiler, spvc_type_get_base_type_id(last));
    const bool words = spvc_type_get_basetype(element) == SPVC_BASETYPE_UINT32 &&
                       spvc_type_get_vector_size(element) == 1 && spvc_type_get_columns(element) == 1 && !hasCounter;
    if (words) {
        shape.inputType = unordered ? kByteAddressUav : kByteAddress;
        shape.dimension = kBufferEx;
        shape.returnType = kMixed;
        return;
    }
    shape.inputType = !unordered ? kStructured : hasCounter ? kStructuredUavWithCounter : kStructuredUav;
    shape.dimension = kBuffer;
    shape.returnType = kMixed;
    shape.numSamples = PackedSize(compiler, element);
}

ResourceShape ShapeOf(spvc_compiler compiler, spvc_resource_type type, const spvc_reflected_resource& resource,
                      ResourceKind kind, bool hasCounter)
{
    ResourceShape shape;
    const spvc_type declared = spvc_compiler_get_type_handle(compiler, resource.type_id);
    for (unsigned i = 0; i < spvc_type_get_num_array_dimensions(declared); ++i)
        shape.bindCount *= spvc_type_get_array_dimension(declared, i);
    const spvc_type base = spvc_compiler_get_type_handle(compiler, resource.base_type_id);
    switch (type) {
    case SPVC_RESOURCE_TYPE_UNIFORM_BUFFER: shape.inputType = kConstantBuffer; break;
    case SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS: shape.inputType = kSampler; break;
    case SPVC_RESOURCE_TYPE_STORAGE_BUFFER:
        ShapeBufferBlock(compiler, resource, kind == ResourceKind::UnorderedAccess, hasCounter, shape);
        break;
    default: {
        const spvc_type sampled = spvc_compiler_get_type_handle(compiler, spvc_type_get_image_sampled_type(base));
        shape.inputType = type == SPVC_RESOURCE_TYPE_STORAGE_IMAGE ? kTypedUav : kTexture;
        shape.dimension = DimensionOf(base);
        shape.returnType = ReturnTypeOf(spvc_type_get_basetype(sampled));
        // The sample count of Texture2DMS<T, N> is the declaration's (WithDeclaration).
        const bool multisampled = shape.dimension == kTexture2DMS || shape.dimension == kTexture2DMSArray;
        shape.numSamples = multisampled ? 0 : kNotMultisampled;
        shape.flags = ComponentFlags(ComponentsOf(spvc_type_get_image_storage_format(base)));
        break;
    }
    }
    return shape;
}

// The shape the SPIR-V gives, completed by what the source's declaration says.
ResourceShape WithDeclaration(ResourceShape shape, const ResourceDeclaration& declaration)
{
    if (declaration.explicitRegister)
        shape.flags |= kUserPacked;
    if (declaration.arrayLength != 0)
        shape.bindCount = declaration.arrayLength;
    switch (declaration.type) {
    case DeclaredType::StructuredBuffer:
    case DeclaredType::AppendStructuredBuffer:
    case DeclaredType::ConsumeStructuredBuffer:
        // A buffer of uint that ShapeBufferBlock took for a byte-address one.
        if (shape.inputType == kByteAddress || shape.inputType == kByteAddressUav) {
            shape.inputType = shape.inputType == kByteAddress ? kStructured : kStructuredUav;
            shape.dimension = kBuffer;
            shape.numSamples = 4;
        }
        if (declaration.type == DeclaredType::AppendStructuredBuffer)
            shape.inputType = kAppendStructured;
        else if (declaration.type == DeclaredType::ConsumeStructuredBuffer)
            shape.inputType = kConsumeStructured;
        break;
    case DeclaredType::SamplerComparisonState: shape.flags |= kComparisonSampler; break;
    default: break;
    }
    if (shape.inputType != kTexture && shape.inputType != kTypedUav)
        return shape;
    if (declaration.components != 0)
        shape.flags = (shape.flags & ~kTextureComponents) | ComponentFlags(declaration.components);
    if (shape.returnType == kFloat && declaration.norm != ElementNorm::None)
        shape.returnType = declaration.norm == ElementNorm::Unorm ? kUnorm : kSnorm;
    if (shape.dimension == kTexture2DMS || shape.dimension == kTexture2DMSArray)
        shape.numSamples = declaration.sampleCount;
    return shape;
}

} // namespace

bool ReflectResourceShapes(const Bytecode& bytecode, std::vector<ResourceShape>& shapes, std::string& error)
{
    SpirvCrossContext context;
    spvc_compiler compiler = context.CreateCompiler(bytecode.spirv, SPVC_BACKEND_NONE);
    spvc_resources resources = nullptr;
    if (!compiler || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
        error = "cannot reflect the compiled shader: " + context.Error();
        return false;
    }
    static constexpr spvc_resource_type kTypes[] = {
        SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS,
        SPVC_RESOURCE_TYPE_STORAGE_IMAGE,  SPVC_RESOURCE_TYPE_STORAGE_BUFFER,
    };
    std::set<std::string> counted;
    for (spvc_resource_type type : kTypes) {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
        for (size_t i = 0; i < count; ++i)
            if (const std::string owner = CounterOwner(list[i].name); !owner.empty())
                counted.insert(owner);
    }
    std::map<std::pair<ResourceKind, uint32_t>, ResourceShape> bySlot;
    for (spvc_resource_type type : kTypes) {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            const ResourceKind kind = KindOfBinding(binding);
            bySlot[{kind, SlotOfBinding(binding)}] = ShapeOf(compiler, type, list[i], kind,
                                                             counted.count(list[i].name) != 0);
        }
    }
    shapes.clear();
    for (const ResourceBinding& resource : bytecode.resources) {
        // An array of buffers is one buffer per element: any element the shader reads tells the shape.
        auto found = bySlot.find({resource.kind, resource.slot});
        for (uint32_t element = 1; found == bySlot.end() && element < resource.declaration.arrayLength; ++element)
            found = bySlot.find({resource.kind, resource.slot + element});
        shapes.push_back(
            WithDeclaration(found != bySlot.end() ? found->second : ResourceShape {}, resource.declaration));
    }
    return true;
}

} // namespace hlsl
