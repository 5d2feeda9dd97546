#include "source_trivia.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace hlsl {
namespace {

// Skips a preprocessor line (with its continuations) starting at i.
size_t SkipDirective(std::string_view text, size_t i, SourcePosition& at)
{
    size_t name = i + 1;
    while (name < text.size() && (text[name] == ' ' || text[name] == '\t'))
        ++name;
    if (text.compare(name, 4, "line") == 0) {
        const std::string rest(text.substr(name + 4, std::min<size_t>(text.size() - name - 4, 24)));
        char* numberEnd = nullptr;
        const unsigned long number = std::strtoul(rest.c_str(), &numberEnd, 10);
        if (numberEnd != rest.c_str() && number > 0) {
            // The next line is line N.
            at.line = static_cast<uint32_t>(number) - 1;
            const size_t quote = text.find('"', name);
            const size_t lineEnd = text.find('\n', name);
            const size_t close = quote < lineEnd ? text.find('"', quote + 1) : std::string_view::npos;
            if (close < lineEnd)
                at.file = text.substr(quote + 1, close - quote - 1);
        }
    }
    while (i < text.size() && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++at.line;
            ++i;
        }
        ++i;
    }
    return i;
}

} // namespace

size_t SkipToToken(std::string_view text, size_t i, SourcePosition& at)
{
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++at.line;
            at.lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#' && at.lineStart) {
            i = SkipDirective(text, i, at);
            continue;
        }
        at.lineStart = false;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                at.line += text[i] == '\n';
                ++i;
            }
            i = std::min(text.size(), i + 2);
            continue;
        }
        if (c == '"') {
            ++i;
            while (i < text.size() && text[i] != '"' && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            i = std::min(text.size(), i + 1);
            continue;
        }
        return i;
    }
    return text.size();
}

} // namespace hlsl
