// Arrays of structured and raw buffers (StructuredBuffer<T> a[3] : register(t4), ByteAddressBuffer
// and the RW, append and consume forms) as glslang can compile them: glslang crashes on arrays of
// structured buffers and refuses arrays of raw ones. The source is rewritten first: each array
// becomes one buffer per element (a_0, a_1, ...) at consecutive registers (t4, t5, t6), as
// Direct3D places an array's elements. An element by constant index reads that buffer; one by a
// computed index selects among the elements:
//   - a read (a[i][j], a[i].Load4(p), a[i].GetDimensions(n, s), a[i].InterlockedAdd(p, v, o),
//     a[i].Store(p, v), ...) becomes a call of a generated function that tests the index and
//     calls the element's own; nothing else of the expression moves;
//   - an element written in place (a[i][j] = v, a[i][j].x += v, InterlockedAdd(a[i][j].x, v))
//     takes the whole statement into a selection of one copy per element, the index taken once
//     before it; a declaration's variable is declared before the selection assigns it, and the
//     condition of an if or a while is taken into a variable the statement then tests.
// An index past the end reads and writes element 0. Every line keeps its number: the generated
// functions go on the declaration's line, and #line directives number each copy of a statement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

struct BufferArray {
    std::string name;
    uint32_t length = 0;
};

struct LoweredBufferArrays {
    std::string text; // what glslang compiles
    std::vector<BufferArray> arrays;
};

// False with "name:line: error: ..." lines in messages when an array is used in a way this
// rewrite cannot express. A source without such arrays comes back as it is.
bool LowerBufferArrays(std::string_view source, const std::string& sourceName, LoweredBufferArrays& lowered,
                       std::string& messages);

// The array a buffer of the rewrite is an element of, and which: ("a", 1) for a_1 of a[3].
struct BufferArrayElement {
    const BufferArray* array = nullptr;
    uint32_t index = 0;
};
std::optional<BufferArrayElement> ElementOfBufferArray(const std::vector<BufferArray>& arrays, const std::string& name);

// The reflected buffers of each array's elements joined into one binding named as the array, at
// its first register, as Direct3D reflects an array (its length in declaration.arrayLength).
void JoinBufferArrayElements(const std::vector<BufferArray>& arrays, std::vector<ResourceBinding>& resources);

} // namespace hlsl
