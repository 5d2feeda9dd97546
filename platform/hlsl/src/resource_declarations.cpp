#include "resource_declarations.h"

#include <charconv>

#include "declaration_lexer.h"

namespace hlsl {
namespace {

struct ObjectType {
    std::string_view name;
    DeclaredType type;
    bool multisampled;
};

constexpr ObjectType kObjectTypes[] = {
    {"Texture1D", DeclaredType::Other, false},
    {"Texture1DArray", DeclaredType::Other, false},
    {"Texture2D", DeclaredType::Other, false},
    {"Texture2DArray", DeclaredType::Other, false},
    {"Texture2DMS", DeclaredType::Other, true},
    {"Texture2DMSArray", DeclaredType::Other, true},
    {"Texture3D", DeclaredType::Other, false},
    {"TextureCube", DeclaredType::Other, false},
    {"TextureCubeArray", DeclaredType::Other, false},
    {"Buffer", DeclaredType::Other, false},
    {"RWTexture1D", DeclaredType::Other, false},
    {"RWTexture1DArray", DeclaredType::Other, false},
    {"RWTexture2D", DeclaredType::Other, false},
    {"RWTexture2DArray", DeclaredType::Other, false},
    {"RWTexture3D", DeclaredType::Other, false},
    {"RWBuffer", DeclaredType::Other, false},
    {"SamplerState", DeclaredType::Other, false},
    {"sampler", DeclaredType::Other, false},
    {"SamplerComparisonState", DeclaredType::SamplerComparisonState, false},
    {"ByteAddressBuffer", DeclaredType::ByteAddressBuffer, false},
    {"RWByteAddressBuffer", DeclaredType::ByteAddressBuffer, false},
    {"StructuredBuffer", DeclaredType::StructuredBuffer, false},
    {"RWStructuredBuffer", DeclaredType::StructuredBuffer, false},
    {"AppendStructuredBuffer", DeclaredType::AppendStructuredBuffer, false},
    {"ConsumeStructuredBuffer", DeclaredType::ConsumeStructuredBuffer, false},
};

const ObjectType* ObjectTypeNamed(std::string_view name)
{
    for (const ObjectType& type : kObjectTypes)
        if (type.name == name)
            return &type;
    return nullptr;
}

uint32_t Number(std::string_view token)
{
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size() ? value : 0;
}

// The components of a scalar or vector type named by HLSL's keywords ("float2", "uint",
// "vector<int, 3>"); 0 for anything else (a typedef, a structure, a matrix).
uint8_t ComponentsOf(const std::vector<std::string_view>& type)
{
    if (type.size() == 6 && type[0] == "vector" && type[1] == "<" && type[3] == "," && type[5] == ">") {
        const uint32_t count = Number(type[4]);
        return count >= 1 && count <= 4 ? static_cast<uint8_t>(count) : 0;
    }
    if (type.size() != 1)
        return 0;
    static constexpr std::string_view kScalars[] = {
        "float", "half",       "double",     "int",      "uint",     "bool",
        "dword", "min16float", "min10float", "min16int", "min12int", "min16uint",
    };
    const std::string_view name = type[0];
    for (std::string_view scalar : kScalars) {
        if (name == scalar)
            return 1;
        if (name.size() == scalar.size() + 1 && name.substr(0, scalar.size()) == scalar && name.back() >= '1' &&
            name.back() <= '4')
            return static_cast<uint8_t>(name.back() - '0');
    }
    return 0;
}

// A template's arguments, from the token after "<" to its ">", split at its own commas; at
// points past the ">".
std::vector<std::vector<std::string_view>> TemplateArguments(const std::vector<std::string_view>& head, size_t& at)
{
    std::vector<std::vector<std::string_view>> arguments(1);
    for (int depth = 1; at < head.size(); ++at) {
        const std::string_view token = head[at];
        depth += token == "<" ? 1 : token == ">" ? -1 : 0;
        if (depth == 0) {
            ++at;
            break;
        }
        if (depth == 1 && token == ",")
            arguments.emplace_back();
        else
            arguments.back().push_back(token);
    }
    return arguments;
}

// The element types that typedefs name, by the typedef's name: their components and norm.
using ElementTypedefs = std::map<std::string, ResourceDeclaration, std::less<>>;

void ReadElementType(std::vector<std::string_view> element, const ElementTypedefs& typedefs,
                     ResourceDeclaration& declaration)
{
    if (!element.empty() && (element[0] == "unorm" || element[0] == "snorm")) {
        declaration.norm = element[0] == "unorm" ? ElementNorm::Unorm : ElementNorm::Snorm;
        element.erase(element.begin());
    }
    if (element.size() == 1) {
        if (const auto named = typedefs.find(element[0]); named != typedefs.end()) {
            declaration.components = named->second.components;
            if (declaration.norm == ElementNorm::None)
                declaration.norm = named->second.norm;
            return;
        }
    }
    declaration.components = ComponentsOf(element);
}

// "typedef <type> <name>": a scalar or vector type (or another such typedef) under a name of
// its own; array typedefs name no element type.
void ReadTypedef(const std::vector<std::string_view>& head, ElementTypedefs& typedefs)
{
    if (head.size() < 3 || !IsIdentifierChar(head.back()[0]))
        return;
    size_t first = 1;
    while (first < head.size() - 1 && head[first] == "const")
        ++first;
    ResourceDeclaration element;
    ReadElementType({head.begin() + static_cast<std::ptrdiff_t>(first), head.end() - 1}, typedefs, element);
    if (element.components != 0)
        typedefs[std::string(head.back())] = element;
}

// Whether the tokens from at to the next comma outside brackets hold ": register", with at moved
// to that comma.
bool DeclaratorHasRegister(const std::vector<std::string_view>& head, size_t& at)
{
    bool found = false;
    for (int depth = 0; at < head.size(); ++at) {
        const std::string_view token = head[at];
        if (depth == 0 && token == ",")
            break;
        depth += token == "(" || token == "[" ? 1 : token == ")" || token == "]" ? -1 : 0;
        found = found || (token == "register" && at > 0 && head[at - 1] == ":");
    }
    return found;
}

// One statement's tokens up to its ";" or "{": a resource declaration, with one or more names,
// or a cbuffer's or tbuffer's head, or anything else, which is left alone.
void ReadDeclaration(const std::vector<std::string_view>& head, ElementTypedefs& typedefs, ResourceDeclarations& found)
{
    if (!head.empty() && head[0] == "typedef") {
        ReadTypedef(head, typedefs);
        return;
    }
    size_t at = 0;
    while (at < head.size() &&
           (head[at] == "uniform" || head[at] == "extern" || head[at] == "globallycoherent" || head[at] == "shared"))
        ++at;
    if (at + 1 < head.size() && (head[at] == "cbuffer" || head[at] == "tbuffer")) {
        const std::string name(head[at + 1]);
        at += 2;
        ResourceDeclaration& declaration = found[name];
        declaration.type = DeclaredType::Other;
        declaration.explicitRegister = DeclaratorHasRegister(head, at);
        return;
    }
    const ObjectType* type = at < head.size() ? ObjectTypeNamed(head[at]) : nullptr;
    if (!type)
        return;
    ResourceDeclaration declaration;
    declaration.type = type->type;
    if (++at < head.size() && head[at] == "<") {
        ++at;
        const auto arguments = TemplateArguments(head, at);
        ReadElementType(arguments[0], typedefs, declaration);
        if (type->multisampled && arguments.size() == 2 && arguments[1].size() == 1)
            declaration.sampleCount = Number(arguments[1][0]);
    }
    while (at < head.size()) {
        const std::string name(head[at++]);
        ResourceDeclaration named = declaration;
        named.explicitRegister = DeclaratorHasRegister(head, at);
        found[name] = named;
        ++at; // the comma
    }
}

} // namespace

ResourceDeclarations ScanResourceDeclarations(std::string_view source)
{
    ResourceDeclarations found;
    ElementTypedefs typedefs;
    DeclarationLexer lexer(source);
    std::vector<std::string_view> head;
    for (std::string_view token = lexer.Next(); !token.empty(); token = lexer.Next()) {
        if (token == ";" || token == "{" || token == "}") {
            ReadDeclaration(head, typedefs, found);
            head.clear();
        } else {
            head.push_back(token);
        }
        if (token != "{")
            continue;
        for (int depth = 1; depth > 0;) {
            token = lexer.Next();
            if (token.empty())
                break;
            depth += token == "{" ? 1 : token == "}" ? -1 : 0;
        }
    }
    ReadDeclaration(head, typedefs, found);
    return found;
}

void ApplyResourceDeclarations(const ResourceDeclarations& declarations, std::vector<ResourceBinding>& resources)
{
    for (ResourceBinding& resource : resources)
        if (const auto found = declarations.find(resource.name); found != declarations.end())
            resource.declaration = found->second;
}

} // namespace hlsl
