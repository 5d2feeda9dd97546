// HLSL interfaces and classes as glslang can compile them. glslang reads classes with data
// members and methods but no `interface`, so a source that declares interfaces is rewritten
// first: interfaces and interface variables go, classes lose their interface bases, an interface
// variable's value becomes the site its slot's specialisation constant selects (a uint, which
// parameters and locals of an interface type hold), and each call through one becomes a call of
// a generated function that switches on the site over the class instances the source declares
// and those CreateClassInstance can make (one per class without data; per slot, a constant
// buffer of its own for a class with data). Texture and sampler members leave their class and
// become parameters of its methods, which each site passes resources of its own. Every line
// keeps its number: removed text becomes spaces and the generated functions are written on one
// existing line.
#pragma once

#include <string>
#include <string_view>

#include "hlsl/bytecode.h"

namespace hlsl {

struct LoweredSource {
    std::string text; // what glslang compiles
    ClassLinkageTable linkage; // constant-buffer slots and offsets not yet known
};

// False with "name:line: error: ..." lines in messages when the interfaces are used in a way
// this lowering cannot express. A source without `interface` comes back as it is. The
// preprocessor's #line directives name the files and lines of the messages.
bool LowerInterfaces(std::string_view source, const std::string& sourceName, LoweredSource& lowered,
                     std::string& messages);

} // namespace hlsl
