// What the global resource declarations of an HLSL source say that its SPIR-V loses: glslang
// keeps neither a Texture2DMS's sample count, nor unorm/snorm, nor whether register() was
// written, and it gives ByteAddressBuffer and StructuredBuffer<uint>, or append, consume and
// counted buffers, the same SPIR-V types. A texture's element type may be named by a typedef,
// which the scan follows. It reads the preprocessed source at brace depth zero (cbuffer and
// struct bodies, functions and state blocks skipped), once, in linear time.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

using ResourceDeclarations = std::map<std::string, ResourceDeclaration>;

// The declarations by name: a resource variable's, or a cbuffer's or tbuffer's block name.
ResourceDeclarations ScanResourceDeclarations(std::string_view source);

// Gives each resource the declaration of its name; the others keep DeclaredType::Unknown.
void ApplyResourceDeclarations(const ResourceDeclarations& declarations, std::vector<ResourceBinding>& resources);

} // namespace hlsl
