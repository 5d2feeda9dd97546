// The tokens of preprocessed HLSL source, for the scans that read its global declarations:
// identifiers and numbers whole, anything else one character each; comments, string literals
// and directive lines (the preprocessor's #line, #pragma) are skipped. A token is a view into
// the source, so a scan can also take the source text between two tokens.
#pragma once

#include <cstddef>
#include <string_view>

namespace hlsl {

bool IsIdentifierChar(char c);

class DeclarationLexer {
public:
    explicit DeclarationLexer(std::string_view source) : mSource(source) {}

    // Empty at the end.
    std::string_view Next();

private:
    bool Ahead(std::string_view text) const { return mSource.substr(mAt, text.size()) == text; }
    void SkipLine();
    void SkipString();

    std::string_view mSource;
    size_t mAt = 0;
    bool mLineStart = true;
};

} // namespace hlsl
