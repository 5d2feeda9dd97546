// What the source rewrites that read HLSL as tokens skip between tokens: white space, comments,
// string literals and preprocessor lines, following #line N "file" so that each token keeps the
// line its messages must name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hlsl {

struct SourcePosition {
    std::string_view file; // as the last #line names it; empty for the source itself
    uint32_t line = 1;
    bool lineStart = true;
};

// The index of the first character of the next token at or after i; text.size() at the end.
size_t SkipToToken(std::string_view text, size_t i, SourcePosition& at);

} // namespace hlsl
