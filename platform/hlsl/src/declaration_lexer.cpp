#include "declaration_lexer.h"

#include <cctype>

namespace hlsl {

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string_view DeclarationLexer::Next()
{
    while (mAt < mSource.size()) {
        const char c = mSource[mAt];
        if (c == '\n') {
            mLineStart = true;
            ++mAt;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++mAt;
        } else if (c == '#' && mLineStart) {
            SkipLine();
        } else if (Ahead("//")) {
            SkipLine();
        } else if (Ahead("/*")) {
            const size_t end = mSource.find("*/", mAt + 2);
            mAt = end == std::string_view::npos ? mSource.size() : end + 2;
        } else if (c == '"') {
            SkipString();
        } else {
            mLineStart = false;
            const size_t start = mAt++;
            if (IsIdentifierChar(c))
                while (mAt < mSource.size() && IsIdentifierChar(mSource[mAt]))
                    ++mAt;
            return mSource.substr(start, mAt - start);
        }
    }
    return {};
}

// To the end of the line, continued past a backslash before the line break.
void DeclarationLexer::SkipLine()
{
    while (mAt < mSource.size() && mSource[mAt] != '\n')
        mAt += mSource[mAt] == '\\' ? 2 : 1;
}

void DeclarationLexer::SkipString()
{
    ++mAt;
    while (mAt < mSource.size() && mSource[mAt] != '"' && mSource[mAt] != '\n')
        mAt += mSource[mAt] == '\\' ? 2 : 1;
    ++mAt;
}

} // namespace hlsl
