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
    // Fills the GL attributes of a valid layout.
    static HRESULT Validate(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length,
                            std::vector<gl::VertexAttribute>& attributes);
    static HRESULT Create(Device& device, const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                          SIZE_T length, InputLayout** layout);

    const std::vector<gl::VertexAttribute>& Attributes() const { return mAttributes; }

private:
    InputLayout(Device& device, std::vector<gl::VertexAttribute> attributes);
    ~InputLayout() override;

    std::vector<gl::VertexAttribute> mAttributes;
};

} // namespace d3d11
