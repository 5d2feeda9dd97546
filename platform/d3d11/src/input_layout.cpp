/*
 * Turns Direct3D input elements into the GL vertex attributes that feed one vertex shader's
 * inputs. Create runs Validate, which decodes the shader byte code, lets ResolveOffsets check the
 * elements and settle their byte offsets, then walks the shader's inputs and looks up the element
 * with the same semantic for each. The shader drives the result, so an element that no input asks
 * for is still checked but yields no attribute. A failed check is reported as a message and
 * returned as E_INVALIDARG, and a layout object is made only once Validate has succeeded.
 */
#include "input_layout.h"

#include <strings.h>

#include <array>
#include <string>

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "gl/formats.h"

namespace d3d11 {

namespace {

constexpr const char* kCall = "CreateInputLayout";

// Names compare without regard to case, so "position" 0 feeds an input "POSITION" 0, while
// "POSITION" 1 does not.
bool SameSemantic(const D3D11_INPUT_ELEMENT_DESC& element, const hlsl::SignatureElement& input)
{
    return element.SemanticIndex == input.semanticIndex &&
           strcasecmp(element.SemanticName, input.semanticName.c_str()) == 0;
}

bool KindMatches(gl::ComponentKind kind, hlsl::ComponentType type)
{
    switch (type) {
    case hlsl::ComponentType::Float32: return kind == gl::ComponentKind::Float;
    case hlsl::ComponentType::UInt32: return kind == gl::ComponentKind::UInt;
    case hlsl::ComponentType::SInt32: return kind == gl::ComponentKind::SInt;
    case hlsl::ComponentType::Unknown: break;
    }
    // An input of Unknown type accepts a format of any kind, as there is nothing to compare it
    // with.
    return true;
}

// The elements with their offsets resolved; false (after a message) for an invalid element.
bool ResolveOffsets(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, std::vector<UINT>& offsets)
{
    // Holds, per slot, the byte just past the element handled last, which is where an appended one
    // starts. A 12-byte element at offset 0 followed by an appended 8-byte one in the same slot
    // gives offsets 0 and 12 and leaves 20 here.
    std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> slotEnd {};
    for (UINT i = 0; i < count; ++i) {
        const D3D11_INPUT_ELEMENT_DESC& element = elements[i];
        if (!element.SemanticName) {
            Report("%s: element %u has no SemanticName", kCall, i);
            return false;
        }
        const gl::FormatInfo* format = gl::FindFormat(element.Format);
        if (!format || format->components == 0) {
            Report("%s: element %u (%s%u) has Format %d, which is not a vertex format", kCall, i, element.SemanticName,
                   element.SemanticIndex, static_cast<int>(element.Format));
            return false;
        }
        // This has to come before slotEnd is indexed with the slot further down.
        if (element.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
            Report("%s: element %u has InputSlot %u (at most %d)", kCall, i, element.InputSlot,
                   D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT - 1);
            return false;
        }
        if (element.InputSlotClass != D3D11_INPUT_PER_VERTEX_DATA &&
            element.InputSlotClass != D3D11_INPUT_PER_INSTANCE_DATA) {
            Report("%s: element %u has InputSlotClass %d", kCall, i, static_cast<int>(element.InputSlotClass));
            return false;
        }
        if (element.InputSlotClass == D3D11_INPUT_PER_VERTEX_DATA && element.InstanceDataStepRate != 0) {
            Report("%s: per-vertex element %u has InstanceDataStepRate %u (must be 0)", kCall, i,
                   element.InstanceDataStepRate);
            return false;
        }
        // Names before i have passed the null check above, so strcasecmp gets two real strings.
        // The pairwise scan stays short because Validate caps the count first.
        for (UINT j = 0; j < i; ++j) {
            if (elements[j].SemanticIndex == element.SemanticIndex &&
                strcasecmp(elements[j].SemanticName, element.SemanticName) == 0) {
                Report("%s: semantic %s%u appears twice", kCall, element.SemanticName, element.SemanticIndex);
                return false;
            }
        }
        const UINT offset = element.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? slotEnd[element.InputSlot]
                                                                                      : element.AlignedByteOffset;
        if (offset % 4 != 0) {
            Report("%s: element %u (%s%u) has AlignedByteOffset %u, not a multiple of 4", kCall, i,
                   element.SemanticName, element.SemanticIndex, offset);
            return false;
        }
        // One offset is pushed per element, in order, so Validate can index offsets and elements
        // alike.
        offsets.push_back(offset);
        // An explicit offset moves the append position too, even backwards.
        slotEnd[element.InputSlot] = offset + format->bytes;
    }
    return true;
}

} // namespace

HRESULT InputLayout::Validate(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length,
                              std::vector<gl::VertexAttribute>& attributes, std::vector<hlsl::SignatureElement>& inputs)
{
    // The slot count doubles as the limit on elements. Zero elements with a null array are valid
    // and suit a shader whose inputs are all system values.
    if (count > D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT || (count > 0 && !elements)) {
        Report("%s: %u elements are not a valid element array", kCall, count);
        return E_INVALIDARG;
    }
    hlsl::Bytecode shader;
    if (!bytecode || length == 0 || !hlsl::Deserialize(bytecode, length, shader)) {
        Report("%s: the byte code is not valid shader byte code", kCall);
        return E_INVALIDARG;
    }
    std::vector<UINT> offsets;
    if (!ResolveOffsets(elements, count, offsets))
        return E_INVALIDARG;
    // A failure below can leave both vectors partly filled, so they mean something only after
    // S_OK. Create keeps them as locals and drops them on failure.
    attributes.clear();
    inputs.clear();
    for (const hlsl::SignatureElement& input : shader.inputs) {
        // System values such as the vertex ID are generated by the pipeline rather than fetched
        // from a buffer, so they need no element.
        if (input.systemValue)
            continue;
        // Each input kept here either gains an attribute below or fails the call, so on success
        // both vectors have the same length and order.
        inputs.push_back(input);
        if (input.registerIndex >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
            Report("%s: the vertex shader input %s%u is in register %u, beyond the %d a vertex has", kCall,
                   input.semanticName.c_str(), input.semanticIndex, input.registerIndex,
                   D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT);
            return E_INVALIDARG;
        }
        // The value count stands for "not found". The first match is also the sole one, since
        // ResolveOffsets refuses repeated semantics.
        UINT found = count;
        for (UINT i = 0; i < count && found == count; ++i) {
            if (SameSemantic(elements[i], input))
                found = i;
        }
        if (found == count) {
            Report("%s: the vertex shader input %s%u is not supplied by the layout", kCall, input.semanticName.c_str(),
                   input.semanticIndex);
            return E_INVALIDARG;
        }
        const D3D11_INPUT_ELEMENT_DESC& element = elements[found];
        // The lookup cannot give null here: ResolveOffsets has already refused elements whose
        // Format has no entry.
        const gl::FormatInfo& format = *gl::FindFormat(element.Format);
        if (!KindMatches(format.kind, input.componentType)) {
            Report("%s: element %s%u has Format %d, whose type does not match the shader input", kCall,
                   element.SemanticName, element.SemanticIndex, static_cast<int>(element.Format));
            return E_INVALIDARG;
        }
        // Per-instance data with step rate 0 never advances: as good as an endless divisor.
        GLuint divisor = 0;
        // Divisor 0 makes GL advance per vertex. A step rate of 2 gives instances 0 and 1 the
        // first element and instances 2 and 3 the second.
        if (element.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA)
            divisor = element.InstanceDataStepRate == 0 ? 0xFFFFFFFFu : element.InstanceDataStepRate;
        // The shader's register becomes the attribute's location and the input slot its buffer
        // binding. The flag after normalized marks integer kinds, which must reach the shader
        // unconverted.
        attributes.push_back({input.registerIndex, element.InputSlot, format.components, format.attributeType,
                              format.normalized, format.kind != gl::ComponentKind::Float, offsets[found], divisor});
    }
    return S_OK;
}

InputLayout::InputLayout(Device& device, std::vector<gl::VertexAttribute> attributes,
                         std::vector<hlsl::SignatureElement> inputs)
    : DeviceChild(device, "ID3D11InputLayout"), mAttributes(std::move(attributes)), mInputs(std::move(inputs))
{
}

HRESULT InputLayout::Create(Device& device, const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                            SIZE_T length, InputLayout** layout)
{
    std::vector<gl::VertexAttribute> attributes;
    std::vector<hlsl::SignatureElement> inputs;
    const HRESULT valid = Validate(elements, count, bytecode, length, attributes, inputs);
    // The caller's pointer is left untouched on failure.
    if (SUCCEEDED(valid))
        *layout = new InputLayout(device, std::move(attributes), std::move(inputs));
    return valid;
}

InputLayout::~InputLayout()
{
    // Opened first so that ForgetObject, which is given the Id that GL caches know the layout by,
    // runs inside the scope.
    const GlScope glScope(mDevice);
    mDevice.ForgetObject(Id());
}

} // namespace d3d11
