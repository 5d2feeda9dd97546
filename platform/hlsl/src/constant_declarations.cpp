#include "constant_declarations.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "constant_expressions.h"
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

// Words that make a statement something other than a constant's declaration: group-shared
// variables live in no buffer, and the others declare no variable of their own.
bool IsNoConstant(std::string_view token)
{
    static constexpr std::string_view kWords[] = {
        "groupshared", "typedef", "struct", "interface", "class", "cbuffer", "tbuffer", "namespace",
    };
    for (std::string_view word : kWords)
        if (token == word)
            return true;
    return false;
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

// What the scan collects: the placed or initialised constants, the static constants whose
// values later initialisers may name, and where the constants' initialisers lie in the source.
struct Scan {
    std::vector<ConstantDeclaration> found;
    std::vector<StaticConstant> statics;
    std::vector<std::string_view> initialisers; // from "=" to the initialiser's end
};

// One statement's tokens up to its ";": a constant's declaration, with one or more
// declarators, a static constant's, or anything else, which is left alone.
void ReadStatement(const std::vector<std::string_view>& head, Scan& scan)
{
    size_t at = 0;
    bool isStatic = false;
    bool isConst = false;
    for (; at < head.size() && (IsQualifier(head[at]) || head[at] == "static"); ++at) {
        isStatic = isStatic || head[at] == "static";
        isConst = isConst || head[at] == "const";
    }
    // A static variable lives in no buffer; only a constant one has a value to name.
    if (at >= head.size() || (isStatic && !isConst) || IsNoConstant(head[at]) || !IsIdentifierChar(head[at][0]))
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
        std::vector<ConstantScalar> values;
        if (at < head.size() && head[at] == "=") {
            const size_t equals = at;
            const size_t first = ++at;
            for (int depth = 0; at < head.size() && (depth > 0 || head[at] != ","); ++at)
                depth += head[at] == "(" || head[at] == "{" ? 1 : head[at] == ")" || head[at] == "}" ? -1 : 0;
            if (at > first) {
                const char* const begin = head[first].data();
                const char* const end = head[at - 1].data() + head[at - 1].size();
                // What is not a constant expression is left for glslang to judge, and so are
                // const variables, which glslang takes as constants that need their values.
                if (EvaluateInitialiser(std::string_view(begin, static_cast<size_t>(end - begin)), scan.statics,
                                        values) &&
                    !isConst)
                    scan.initialisers.emplace_back(head[equals].data(), static_cast<size_t>(end - head[equals].data()));
            }
        }
        if (isStatic) {
            if (!values.empty())
                scan.statics.push_back({constant.name, std::move(values)});
        } else {
            for (const ConstantScalar& scalar : values)
                constant.initialValues.push_back(scalar.value);
            if (constant.packOffset || !constant.initialValues.empty())
                scan.found.push_back(std::move(constant));
        }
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

Scan ScanConstants(std::string_view source)
{
    Scan scan;
    DeclarationLexer lexer(source);
    std::vector<std::string_view> head;
    bool inBuffer = false;
    for (std::string_view token = lexer.Next(); !token.empty(); token = lexer.Next()) {
        if (token == ";") {
            ReadStatement(head, scan);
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
    return scan;
}

} // namespace

std::vector<ConstantDeclaration> ScanConstantDeclarations(std::string_view source)
{
    return ScanConstants(source).found;
}

bool BlankConstantInitialisers(std::string& source)
{
    const std::vector<std::string_view> initialisers = ScanConstants(source).initialisers;
    for (std::string_view initialiser : initialisers) {
        const auto start = static_cast<size_t>(initialiser.data() - source.data());
        for (size_t at = start; at < start + initialiser.size(); ++at)
            if (source[at] != '\n' && source[at] != '\r')
                source[at] = ' ';
    }
    return !initialisers.empty();
}

} // namespace hlsl
