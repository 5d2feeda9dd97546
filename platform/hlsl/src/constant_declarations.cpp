#include "constant_declarations.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

#include "declaration_lexer.h"

namespace hlsl {
namespace {

bool IsQualifier(std::string_view token)
{
    static constexpr std::string_view kQualifiers[] = {
        "uniform", "extern", "const", "row_major", "column_major", "precise", "nointerpolation", "shared", "volatile",
    };
    for (std::string_view qualifier : kQualifiers)
        if (token == qualifier)
            return true;
    return false;
}

// Words that make a statement something other than a constant's declaration: statics and
// group-shared variables live in no buffer, and the others declare no variable of their own.
bool IsNoConstant(std::string_view token)
{
    static constexpr std::string_view kWords[] = {
        "static", "groupshared", "typedef", "struct", "interface", "class", "cbuffer", "tbuffer", "namespace",
    };
    for (std::string_view word : kWords)
        if (token == word)
            return true;
    return false;
}

// The scalar, vector and matrix type names ("float", "int3", "float4x4"), whose constructors an
// initialiser may call.
bool IsNumericTypeName(std::string_view name)
{
    static constexpr std::string_view kScalars[] = {
        "float", "half",       "double",     "int",      "uint",     "bool",
        "dword", "min16float", "min10float", "min16int", "min12int", "min16uint",
    };
    const auto isCount = [](char c) { return c >= '1' && c <= '4'; };
    for (std::string_view scalar : kScalars) {
        if (name.substr(0, scalar.size()) != scalar)
            continue;
        const std::string_view shape = name.substr(scalar.size());
        if (shape.empty() || (shape.size() == 1 && isCount(shape[0])) ||
            (shape.size() == 3 && isCount(shape[0]) && shape[1] == 'x' && isCount(shape[2])))
            return true;
    }
    return false;
}

// The numbers of an initialiser ("{1, 2}", "float3(0.5f, -1, 2)", "true"), in the order
// written, braces and constructors flattened; false for anything else in it, such as an
// expression or another variable.
bool ParseInitialValues(std::string_view text, std::vector<double>& values)
{
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '(' || c == ')' || c == ',') {
            ++at;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = at;
            while (at < text.size() && IsIdentifierChar(text[at]))
                ++at;
            const std::string_view word = text.substr(start, at - start);
            if (word == "true" || word == "false")
                values.push_back(word == "true" ? 1 : 0);
            else if (!IsNumericTypeName(word))
                return false;
            continue;
        }
        double sign = 1;
        while (at < text.size() && (text[at] == '-' || text[at] == '+' || text[at] == ' ')) {
            sign = text[at] == '-' ? -sign : sign;
            ++at;
        }
        const char* const first = text.data() + at;
        const char* const last = text.data() + text.size();
        double value = 0;
        const char* end = nullptr;
        if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") {
            uint64_t integer = 0;
            const auto [ptr, error] = std::from_chars(first + 2, last, integer, 16);
            if (error != std::errc())
                return false;
            value = static_cast<double>(integer);
            end = ptr;
        } else {
            const auto [ptr, error] = std::from_chars(first, last, value);
            if (error != std::errc())
                return false;
            end = ptr;
        }
        at = static_cast<size_t>(end - text.data());
        while (at < text.size() && std::string_view("fFhHlLuU").find(text[at]) != std::string_view::npos)
            ++at;
        if (at < text.size() && IsIdentifierChar(text[at]))
            return false;
        values.push_back(sign * value);
    }
    return !values.empty();
}

// The bytes from the buffer's start that "(c5.y)" places a constant at: the register's 16
// bytes each, the component's 4; false for anything else, such as a profile-qualified
// register.
bool ReadPlacement(const std::vector<std::string_view>& head, size_t at, uint32_t& offset)
{
    if (at + 2 >= head.size() || head[at] != "(" || head[at + 1].size() < 2 ||
        (head[at + 1][0] != 'c' && head[at + 1][0] != 'C'))
        return false;
    const std::string_view digits = head[at + 1].substr(1);
    uint32_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size() || index >= 4096)
        return false;
    uint32_t component = 0;
    at += 2;
    if (at + 1 < head.size() && head[at] == "." && head[at + 1].size() == 1) {
        component = static_cast<uint32_t>(std::string_view("xyzw").find(head[at + 1][0]));
        if (component > 3)
            component = static_cast<uint32_t>(std::string_view("rgba").find(head[at + 1][0]));
        if (component > 3)
            return false;
        at += 2;
    }
    if (at >= head.size() || head[at] != ")")
        return false;
    offset = index * 16 + component * 4;
    return true;
}

// From an opening bracket to just past its closing one.
size_t SkipBracketed(const std::vector<std::string_view>& head, size_t at, std::string_view open,
                     std::string_view close)
{
    for (int depth = 0; at < head.size(); ++at) {
        depth += head[at] == open ? 1 : head[at] == close ? -1 : 0;
        if (depth == 0)
            return at + 1;
    }
    return at;
}

// One statement's tokens up to its ";": a constant's declaration, with one or more
// declarators, or anything else, which is left alone.
void ReadStatement(const std::vector<std::string_view>& head, std::vector<ConstantDeclaration>& found)
{
    size_t at = 0;
    while (at < head.size() && IsQualifier(head[at]))
        ++at;
    if (at >= head.size() || IsNoConstant(head[at]) || !IsIdentifierChar(head[at][0]))
        return;
    if (++at < head.size() && head[at] == "<")
        at = SkipBracketed(head, at, "<", ">");
    while (at < head.size() && IsIdentifierChar(head[at][0])) {
        ConstantDeclaration constant;
        constant.name = std::string(head[at++]);
        while (at < head.size() && head[at] == "[")
            at = SkipBracketed(head, at, "[", "]");
        while (at + 1 < head.size() && head[at] == ":") {
            const std::string_view placement = head[at + 1];
            at += 2;
            if (at < head.size() && head[at] == "(") {
                if ((placement == "packoffset" || placement == "register") && ReadPlacement(head, at, constant.offset))
                    constant.packOffset = true;
                at = SkipBracketed(head, at, "(", ")");
            }
        }
        if (at < head.size() && head[at] == "=") {
            const size_t first = ++at;
            for (int depth = 0; at < head.size() && (depth > 0 || head[at] != ","); ++at)
                depth += head[at] == "(" || head[at] == "{" ? 1 : head[at] == ")" || head[at] == "}" ? -1 : 0;
            if (at > first) {
                const char* const begin = head[first].data();
                const char* const end = head[at - 1].data() + head[at - 1].size();
                if (!ParseInitialValues(std::string_view(begin, static_cast<size_t>(end - begin)),
                                        constant.initialValues))
                    constant.initialValues.clear();
            }
        }
        if (constant.packOffset || !constant.initialValues.empty())
            found.push_back(std::move(constant));
        if (at >= head.size() || head[at] != ",")
            return;
        ++at;
    }
}

bool HasInitialiser(const std::vector<std::string_view>& head)
{
    for (std::string_view token : head)
        if (token == "=")
            return true;
    return false;
}

bool IsBufferHead(const std::vector<std::string_view>& head)
{
    return !head.empty() && (head[0] == "cbuffer" || head[0] == "tbuffer");
}

} // namespace

std::vector<ConstantDeclaration> ScanConstantDeclarations(std::string_view source)
{
    std::vector<ConstantDeclaration> found;
    DeclarationLexer lexer(source);
    std::vector<std::string_view> head;
    bool inBuffer = false;
    for (std::string_view token = lexer.Next(); !token.empty(); token = lexer.Next()) {
        if (token == ";") {
            ReadStatement(head, found);
            head.clear();
            continue;
        }
        if (token == "}") { // a buffer's body ends
            inBuffer = false;
            head.clear();
            continue;
        }
        if (token != "{") {
            head.push_back(token);
            continue;
        }
        if (!inBuffer && IsBufferHead(head)) {
            inBuffer = true;
            head.clear();
            continue;
        }
        // An initialiser's braces stay in the statement; a function's, structure's or state
        // block's body is skipped.
        const bool initialiser = HasInitialiser(head);
        if (initialiser)
            head.push_back(token);
        for (int depth = 1; depth > 0;) {
            token = lexer.Next();
            if (token.empty())
                break;
            depth += token == "{" ? 1 : token == "}" ? -1 : 0;
            if (initialiser)
                head.push_back(token);
        }
        if (!initialiser)
            head.clear();
    }
    return found;
}

} // namespace hlsl
