// Direct3D's compiler gives a resource declared without register() the lowest registers of its
// class that its array size leaves free. glslang does so too, but counts an array of N as one
// binding, as a Vulkan descriptor array is, so an implicit resource can land on the second
// register of an array; and it gives a buffer's hidden counter a u# register of its own, where
// Direct3D's counter is part of the buffer's view. This moves each implicit resource, in
// glslang's order, to the lowest free range of its size, in the module's Binding decorations.
#pragma once

#include <cstdint>
#include <vector>

#include "buffer_arrays.h"
#include "resource_declarations.h"

namespace hlsl {

// Resources missing from declarations count as explicit and stay; the elements of a buffer
// array (one buffer each) move together, as the array's range. False when SPIRV-Cross cannot
// read the module (which is then unchanged).
bool SeparateImplicitRegisters(std::vector<uint32_t>& spirv, const ResourceDeclarations& declarations,
                               const std::vector<BufferArray>& bufferArrays);

} // namespace hlsl
