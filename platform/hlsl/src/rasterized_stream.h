// GL rasterizes vertex stream 0 only; Direct3D rasterizes the stream that
// CreateGeometryShaderWithStreamOutput names. The geometry shader made for such a stream has
// that stream and stream 0 swapped, and the rasterized stream's outputs in the first locations,
// in their order, where the pixel shader reads its inputs.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace hlsl {

// Whether the module emits vertices on stream.
bool EmitsOnStream(const std::vector<uint32_t>& spirv, uint32_t stream);

// The module with stream (1 to 3) and stream 0 swapped; originalLocations maps each output
// location it moved from its new location to its old one.
void SwapStreamWithZero(std::vector<uint32_t>& spirv, uint32_t stream, std::map<uint32_t, uint32_t>& originalLocations);

} // namespace hlsl
