// ID3D11InputLayout: vertex elements matched by semantic against a vertex shader's input
// signature, kept as the GL attribute formats the vertex-array cache builds from.
#pragma once

#include <hlsl/bytecode.h>

#include <vector>

#include "device_child.h"
#include "gl/vertex_array_cache.h"

namespace d3d11 {

class InputLayout final : public DeviceChild<ID3D11InputLayout> {
public:
    // Fills the GL attributes of a valid layout and the shader inputs they feed.
    static HRESULT Validate(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length,
                            std::vector<gl::VertexAttribute>& attributes, std::vector<hlsl::SignatureElement>& inputs);
    static HRESULT Create(Device& device, const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                          SIZE_T length, InputLayout** layout);

    const std::vector<gl::VertexAttribute>& Attributes() const { return mAttributes; }
    // The inputs, each in its register, of the signature the layout was created for.
    const std::vector<hlsl::SignatureElement>& Inputs() const { return mInputs; }

private:
    InputLayout(Device& device, std::vector<gl::VertexAttribute> attributes,
                std::vector<hlsl::SignatureElement> inputs);
    ~InputLayout() override;

    std::vector<gl::VertexAttribute> mAttributes;
    std::vector<hlsl::SignatureElement> mInputs;
};

} // namespace d3d11
