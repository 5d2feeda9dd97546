// The values of a constant's initialiser, as Direct3D's reflection gives them as the default
// value: numeric literals, true and false, unary - and +, + - * / and %, parentheses, braces,
// scalar, vector and matrix constructors, casts, and names of earlier static constants,
// evaluated by HLSL's typing (integer operands divide as integers). Anything else, such as a
// function call or a uniform's name, has no value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hlsl {

struct ConstantScalar {
    bool isFloat = false; // else an integer, held exactly
    double value = 0;
};

// The static constants declared so far, by name, whose values later initialisers may use.
struct StaticConstant {
    std::string name;
    std::vector<ConstantScalar> values;
};

// The initialiser's scalars in the order written, braces and constructors flattened; false
// when it is more than a constant expression.
bool EvaluateInitialiser(std::string_view text, const std::vector<StaticConstant>& statics,
                         std::vector<ConstantScalar>& values);

} // namespace hlsl
