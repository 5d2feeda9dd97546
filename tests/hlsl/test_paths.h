// Test data lives next to the tests; tests run from the repository root.
#pragma once

#include <string>

inline std::string HlslTestData(const std::string& name)
{
    return "tests/hlsl/data/" + name;
}
