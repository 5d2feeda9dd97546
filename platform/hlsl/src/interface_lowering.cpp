// The rewrite of HLSL interfaces for glslang (see interface_lowering.h). The source is read as
// tokens (comments, strings and preprocessor lines skipped); only the top level and the bodies
// of classes and constant buffers are parsed, and the rest is scanned for interface types and
// for uses of interface variables, parameters and locals.
#include "interface_lowering.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "hlsl/gl_bindings.h"
#include "resource_slots.h"
#include "source_trivia.h"

namespace hlsl {
namespace {

constexpr uint32_t kMaxSlots = 256; // the most class instances a shader can have in Direct3D
constexpr uint32_t kMaxInstanceSites = 4096; // the most elements the byte code's tables hold

// Where a token is: the file a #line directive names (empty for the source itself) and its line.
struct Where {
    std::string_view file;
    uint32_t line = 1;
};

struct Token {
    enum class Kind : uint8_t { Identifier, Number, Punctuation };
    Kind kind = Kind::Punctuation;
    std::string_view text;
    size_t begin = 0;
    size_t end = 0;
    Where where;
    size_t match = 0; // for ( [ {: the index of the closing token; otherwise 0
};

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// False when a bracket is left open or closed twice.
bool Tokenize(std::string_view text, std::vector<Token>& tokens)
{
    SourcePosition at;
    std::vector<size_t> open;
    for (size_t i = SkipToToken(text, 0, at); i < text.size(); i = SkipToToken(text, i, at)) {
        const char c = text[i];
        Token token;
        token.begin = i;
        token.where = {at.file, at.line};
        if (IsIdentifierStart(c)) {
            token.kind = Token::Kind::Identifier;
            while (i < text.size() && IsIdentifierChar(text[i]))
                ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = Token::Kind::Number;
            while (i < text.size() && (IsIdentifierChar(text[i]) || text[i] == '.' ||
                                       ((text[i] == '+' || text[i] == '-') && (text[i - 1] | 0x20) == 'e')))
                ++i;
        } else {
            ++i;
        }
        token.end = std::min(i, text.size());
        token.text = text.substr(token.begin, token.end - token.begin);
        if (c == '(' || c == '[' || c == '{') {
            open.push_back(tokens.size());
        } else if (c == ')' || c == ']' || c == '}') {
            if (open.empty())
                return false;
            tokens[open.back()].match = tokens.size();
            open.pop_back();
        }
        tokens.push_back(token);
    }
    return open.empty();
}

struct Method {
    std::string returnType;
    std::string name;
    std::string parameters; // as written between the parentheses
    std::vector<std::string> parameterNames;
};

struct InterfaceDecl {
    std::string name;
    std::vector<Method> methods;
};

// A member of a class: a data member or a method, as tokens joined on one line.
struct ClassItem {
    std::string method; // empty for data
    std::string text;
};

// A texture or sampler member of a class. glslang cannot copy an object holding one, so the
// member leaves the class and each of its methods takes it as a parameter of the member's name,
// which each site passes from resources of its own.
struct ClassResource {
    std::string type;
    std::string name;
    bool sampler = false;
};

bool IsResourceType(std::string_view type)
{
    static const std::set<std::string_view> kTypes {
        "Texture1D", "Texture1DArray", "Texture2D",        "Texture2DArray", "Texture2DMS", "Texture2DMSArray",
        "Texture3D", "TextureCube",    "TextureCubeArray", "SamplerState",   "sampler",     "SamplerComparisonState"};
    return kTypes.count(type) != 0;
}

struct ClassDecl {
    std::string name;
    std::vector<ClassResource> resources; // its own, in declaration order
    std::string baseClass;
    std::vector<std::string> interfaces; // declared on the class itself
    std::set<std::string> methods; // its own and those it inherits
    std::vector<ClassItem> items; // its own and those it inherits, the base class's first
    bool hasData = false;
    Where where;
};

struct InstanceVariable {
    std::string className;
    std::string name;
    uint32_t elements = 0;
};

// A use of a global interface variable: a call through it (v.M(...), v[i].M(...)), or its value
// (v, v[i]) given to a parameter or local of the interface's type.
struct InterfaceUse {
    std::string variable;
    std::string interfaceName;
    std::string method; // empty for a value
    size_t begin = 0; // the text from the variable's name to the method's '(' (or the value's end) is replaced
    size_t end = 0;
    std::string element; // the index expression, "0u" for a single interface
    bool noArguments = false;
    Where where;
};

// A parameter or local of an interface type, which holds the site of the class instance its
// value came from: calls through it switch on that.
struct InterfaceLocal {
    std::string name;
    std::string interfaceName;
    size_t scopeBegin = 0; // tokens: its declarator up to the end of its function or block
    size_t scopeEnd = 0;
};

class Lowering {
public:
    Lowering(std::string_view source, const std::string& sourceName) : mSource(source), mSourceName(sourceName) {}

    bool Run(LoweredSource& lowered, std::string& messages);

private:
    void Error(const Where& where, const std::string& text)
    {
        mMessages += (where.file.empty() ? mSourceName : std::string(where.file)) + ":" + std::to_string(where.line) +
                     ": error: " + text + "\n";
    }
    bool Is(size_t i, std::string_view text) const { return i < mTokens.size() && mTokens[i].text == text; }
    bool IsIdentifier(size_t i) const { return i < mTokens.size() && mTokens[i].kind == Token::Kind::Identifier; }
    std::string Joined(size_t first, size_t last) const // tokens first to last (excluded) on one line
    {
        std::string text;
        for (size_t i = first; i < last; ++i)
            text += std::string(i == first ? "" : " ") + std::string(mTokens[i].text);
        return text;
    }
    std::string Text(size_t first, size_t last) const // from token first up to, not including, token last
    {
        if (first >= last)
            return {};
        return std::string(mSource.substr(mTokens[first].begin, mTokens[last - 1].end - mTokens[first].begin));
    }
    void Blank(size_t begin, size_t end)
    {
        for (size_t i = begin; i < end; ++i) {
            if (mText[i] != '\n')
                mText[i] = ' ';
        }
    }
    void BlankTokens(size_t first, size_t last) { Blank(mTokens[first].begin, mTokens[last].end); }
    // The index after the statement starting at i: past its ';' at this depth, or past the
    // closing brace of a body that ends it (a function); mTokens.size() when it runs off.
    size_t StatementEnd(size_t i) const;
    const InterfaceDecl* FindInterface(std::string_view name) const;
    const ClassDecl* FindClass(std::string_view name) const;
    const InterfaceLocal* LocalAt(std::string_view name, size_t token) const;

    size_t ParseInterface(size_t i);
    size_t ParseClass(size_t i);
    void ParseResourceMember(size_t first, size_t end, ClassDecl& decl);
    void PassResources(const ClassDecl& decl, size_t open, size_t close, const std::vector<size_t>& definitions);
    size_t ParseConstantBuffer(size_t i);
    std::optional<size_t> ParseVariable(size_t i, bool topLevel);
    void FindUses();
    void FindInterfaceLocals();
    void FindCallsThroughLocals();
    void CheckImplementations();
    std::vector<std::string> InterfacesOf(const ClassDecl& type) const;
    std::string Dispatchers(const ClassLinkageTable& linkage, bool prototypes) const;

    std::string_view mSource;
    const std::string& mSourceName;
    std::string mText;
    std::string mMessages;
    std::vector<Token> mTokens;
    std::vector<InterfaceDecl> mInterfaces;
    std::vector<ClassDecl> mClasses;
    std::vector<InstanceVariable> mInstances;
    std::vector<InterfaceVariable> mVariables;
    std::vector<Where> mVariableLines;
    std::vector<InterfaceUse> mUses;
    std::vector<InterfaceLocal> mLocals;
    std::vector<size_t> mEnclosing; // per token: the innermost ( [ { around it, or npos
    struct Insertion {
        size_t at;
        std::string text;
        size_t replaced = 0; // characters of the source it replaces
    };
    std::vector<Insertion> mInsertions; // inherited members, each after its class's '{'; static instances
    std::string mMovedOutOfBuffer; // the instances without data of the constant buffer being read

    size_t mInterfacesEnd = 0; // the text offset after the last interface declaration
    Where mInterfacesLine;
};

size_t Lowering::StatementEnd(size_t i) const
{
    while (i < mTokens.size()) {
        if (Is(i, ";"))
            return i + 1;
        if (Is(i, "{")) {
            const size_t close = mTokens[i].match;
            return Is(close + 1, ";") ? close + 2 : close + 1;
        }
        i = mTokens[i].match ? mTokens[i].match + 1 : i + 1;
    }
    return i;
}

const InterfaceDecl* Lowering::FindInterface(std::string_view name) const
{
    for (const InterfaceDecl& decl : mInterfaces) {
        if (decl.name == name)
            return &decl;
    }
    return nullptr;
}

const ClassDecl* Lowering::FindClass(std::string_view name) const
{
    for (const ClassDecl& decl : mClasses) {
        if (decl.name == name)
            return &decl;
    }
    return nullptr;
}

// interface NAME { RETURN NAME(PARAMETERS); ... };
size_t Lowering::ParseInterface(size_t i)
{
    const Where line = mTokens[i].where;
    if (!IsIdentifier(i + 1) || !Is(i + 2, "{")) {
        Error(line, "an interface needs a name and a body");
        return StatementEnd(i);
    }
    InterfaceDecl decl;
    decl.name = mTokens[i + 1].text;
    const size_t close = mTokens[i + 2].match;
    size_t j = i + 3;
    while (j < close) {
        const size_t first = j;
        while (j < close && !Is(j, "(") && !Is(j, ";"))
            ++j;
        if (j >= close || !Is(j, "(") || j - first < 2 || !IsIdentifier(j - 1) || !Is(mTokens[j].match + 1, ";")) {
            Error(mTokens[first].where, "interface '" + decl.name + "' may only declare methods (TYPE NAME(...);)");
            j = StatementEnd(first);
            continue;
        }
        Method method;
        method.returnType = Text(first, j - 1);
        method.name = mTokens[j - 1].text;
        const size_t paramsClose = mTokens[j].match;
        method.parameters = Text(j + 1, paramsClose);
        // Each parameter's name: the last identifier before its semantic, default or array size.
        size_t p = j + 1;
        while (p < paramsClose && !(paramsClose == j + 2 && Is(p, "void"))) {
            size_t last = p;
            std::string name;
            while (last < paramsClose && !Is(last, ",")) {
                if (Is(last, ":") || Is(last, "="))
                    break;
                if (Is(last, "["))
                    last = mTokens[last].match;
                else if (IsIdentifier(last))
                    name = mTokens[last].text;
                last = mTokens[last].match ? mTokens[last].match + 1 : last + 1;
            }
            while (last < paramsClose && !Is(last, ","))
                last = mTokens[last].match ? mTokens[last].match + 1 : last + 1;
            if (name.empty() || last == p + 1) {
                Error(mTokens[p].where, "every parameter of '" + decl.name + "::" + method.name + "' needs a name");
                break;
            }
            method.parameterNames.push_back(name);
            p = last + 1;
        }
        decl.methods.push_back(std::move(method));
        j = paramsClose + 2;
    }
    if (FindInterface(decl.name) || FindClass(decl.name))
        Error(line, "'" + decl.name + "' is declared twice");
    mInterfaces.push_back(std::move(decl));
    const size_t end = Is(close + 1, ";") ? close + 2 : close + 1;
    BlankTokens(i, end - 1);
    mInterfacesEnd = mTokens[end - 1].end;
    mInterfacesLine = mTokens[end - 1].where;
    return end;
}

// class NAME [: BASE, INTERFACE, ...] { members and methods };
// glslang reads a class's base as a structure it extends but gives its methods neither the
// base's members nor its methods, so the base's members and the methods the class does not
// define again are written into the class, first, and the base goes.
size_t Lowering::ParseClass(size_t i)
{
    const Where line = mTokens[i].where;
    if (!IsIdentifier(i + 1)) {
        Error(line, "a class needs a name");
        return StatementEnd(i);
    }
    ClassDecl decl;
    decl.name = mTokens[i + 1].text;
    decl.where = line;
    size_t j = i + 2;
    if (Is(j, ":")) {
        const size_t colon = j;
        bool keepColon = false;
        for (++j; j < mTokens.size() && !Is(j, "{"); ++j) {
            if (Is(j, ",")) {
                BlankTokens(j, j);
                continue;
            }
            if (!IsIdentifier(j)) {
                Error(mTokens[j].where, "the bases of class '" + decl.name + "' are names, separated by commas");
                return StatementEnd(i);
            }
            if (FindInterface(mTokens[j].text)) {
                decl.interfaces.emplace_back(mTokens[j].text);
                BlankTokens(j, j);
            } else if (!decl.baseClass.empty()) {
                Error(mTokens[j].where, "class '" + decl.name + "' may inherit from one class only");
            } else {
                decl.baseClass = mTokens[j].text;
                if (FindClass(decl.baseClass))
                    BlankTokens(j, j);
                else
                    keepColon = true; // a structure, which glslang extends itself
            }
        }
        if (!keepColon)
            BlankTokens(colon, colon);
    }
    if (!Is(j, "{"))
        return StatementEnd(i);
    const size_t close = mTokens[j].match;
    std::vector<ClassItem> own;
    std::vector<size_t> definitions; // the '(' of each method the class defines
    for (size_t k = j + 1; k < close;) {
        const size_t first = k;
        const size_t end = std::min(StatementEnd(k), close);
        if (IsResourceType(mTokens[first].text) && !Is(first + 1, "(")) {
            ParseResourceMember(first, end, decl);
            k = end;
            continue;
        }
        ClassItem item;
        bool function = false;
        for (size_t t = first; t < end; t = mTokens[t].match && mTokens[t].match < end ? mTokens[t].match + 1 : t + 1) {
            if (Is(t, "(")) {
                function = true;
                if (t > first && IsIdentifier(t - 1)) {
                    item.method = mTokens[t - 1].text;
                    definitions.push_back(t);
                }
                break;
            }
        }
        if (!function && end > first + 1 && !Is(first, "static"))
            decl.hasData = true;
        if (!item.method.empty())
            decl.methods.insert(item.method);
        item.text = Joined(first, end);
        own.push_back(std::move(item));
        k = end;
    }
    const ClassDecl* base = FindClass(decl.baseClass);
    if (base && !base->resources.empty())
        Error(line, "class '" + decl.name + "' derives from '" + base->name +
                        "', which has texture or sampler members; only a class without a base class, and that is "
                        "no base class, may have them");
    if (!decl.resources.empty())
        PassResources(decl, j, close, definitions);
    if (base) {
        decl.hasData = decl.hasData || base->hasData;
        std::string inherited;
        for (const ClassItem& item : base->items) {
            if (!item.method.empty() && decl.methods.count(item.method))
                continue;
            inherited += " " + item.text;
            decl.items.push_back(item);
        }
        decl.methods.insert(base->methods.begin(), base->methods.end());
        mInsertions.push_back({mTokens[j].end, inherited});
    }
    decl.items.insert(decl.items.end(), own.begin(), own.end());
    if (FindInterface(decl.name) || FindClass(decl.name))
        Error(line, "'" + decl.name + "' is declared twice");
    mClasses.push_back(std::move(decl));
    return Is(close + 1, ";") ? close + 2 : close + 1;
}

// TYPE name[, name...]; inside a class: the members leave it.
void Lowering::ParseResourceMember(size_t first, size_t end, ClassDecl& decl)
{
    size_t k = first + 1;
    if (Is(k, "<")) {
        while (k < end && !Is(k, ">"))
            ++k;
        ++k;
    }
    const std::string type = Text(first, k);
    const bool sampler = mTokens[first].text.find("ampler") != std::string_view::npos;
    for (; k < end && IsIdentifier(k); k += 2) {
        if (!Is(k + 1, ",") && !Is(k + 1, ";")) {
            Error(mTokens[k].where, "the " + std::string(sampler ? "sampler" : "texture") + " member '" +
                                        std::string(mTokens[k].text) + "' of class '" + decl.name +
                                        "' must be a single " + type + " without an initialiser");
            break;
        }
        decl.resources.push_back({type, std::string(mTokens[k].text), sampler});
    }
    BlankTokens(first, end - 1);
}

// Each method the class defines takes its resources as parameters, after its own, and each call
// of one inside the class passes them on.
void Lowering::PassResources(const ClassDecl& decl, size_t open, size_t close, const std::vector<size_t>& definitions)
{
    std::string parameters;
    std::string names;
    for (const ClassResource& resource : decl.resources) {
        parameters += (parameters.empty() ? "" : ", ") + resource.type + " " + resource.name;
        names += (names.empty() ? "" : ", ") + resource.name;
    }
    std::set<std::string_view> methods;
    for (size_t paren : definitions) {
        methods.insert(mTokens[paren - 1].text);
        const size_t end = mTokens[paren].match;
        mInsertions.push_back({mTokens[end].begin, (end == paren + 1 ? "" : ", ") + parameters});
    }
    for (size_t t = open + 1; t < close; ++t) {
        if (!IsIdentifier(t) || !methods.count(mTokens[t].text) || !Is(t + 1, "(") || Is(t - 1, ".") ||
            std::find(definitions.begin(), definitions.end(), t + 1) != definitions.end())
            continue;
        const size_t end = mTokens[t + 1].match;
        mInsertions.push_back({mTokens[end].begin, (end == t + 2 ? "" : ", ") + names});
    }
}

// A declaration of class instances (CLASS a, b[2];) or, at the top level, of interface
// variables (INTERFACE a, b[4];). nullopt when the statement at i is neither.
std::optional<size_t> Lowering::ParseVariable(size_t i, bool topLevel)
{
    size_t j = i;
    while (Is(j, "uniform") || Is(j, "static") || Is(j, "const"))
        ++j;
    if (!IsIdentifier(j))
        return std::nullopt;
    const InterfaceDecl* interface = FindInterface(mTokens[j].text);
    const ClassDecl* type = FindClass(mTokens[j].text);
    if ((!interface && !type) || Is(j + 2, "("))
        return std::nullopt;
    const bool isStatic = j > i && Text(i, j).find("static") != std::string::npos;
    const size_t end = StatementEnd(i);
    if (interface && !topLevel) {
        Error(mTokens[i].where, "an interface variable must be a global outside constant buffers");
        return end;
    }
    for (size_t k = j + 1; k < end;) {
        if (!IsIdentifier(k)) {
            Error(mTokens[k].where, "cannot read the declaration of '" + std::string(mTokens[j].text) + "' variables");
            return end;
        }
        const std::string name(mTokens[k].text);
        uint32_t elements = 0;
        size_t next = k + 1;
        if (Is(next, "[")) {
            const size_t close = mTokens[next].match;
            if (close != next + 2 || mTokens[next + 1].kind != Token::Kind::Number ||
                std::strtoul(std::string(mTokens[next + 1].text).c_str(), nullptr, 0) == 0) {
                Error(mTokens[next].where, "the array '" + name + "' needs a constant number of elements");
                return end;
            }
            const unsigned long length = std::strtoul(std::string(mTokens[next + 1].text).c_str(), nullptr, 0);
            // A constant buffer holds 4,096 registers, a shader 256 interface slots.
            const unsigned long most = interface ? kMaxSlots : kMaxInstanceSites;
            if (length > most) {
                Error(mTokens[next].where, "the array '" + name + "' has " + std::to_string(length) +
                                               " elements, more than the " + std::to_string(most) + " it can have");
                return end;
            }
            elements = static_cast<uint32_t>(length);
            next = close + 1;
        }
        while (next < end && !Is(next, ",") && !Is(next, ";")) {
            if (interface && Is(next, "=")) {
                Error(mTokens[next].where, "the interface variable '" + name +
                                               "' cannot be initialised; the application binds its class instance");
                return end;
            }
            next = mTokens[next].match ? mTokens[next].match + 1 : next + 1;
        }
        if (interface) {
            InterfaceVariable variable;
            variable.name = name;
            variable.interfaceName = interface->name;
            mVariables.push_back(variable);
            mVariables.back().elements = elements;
            mVariableLines.push_back(mTokens[k].where);
        } else if (!isStatic) {
            mInstances.push_back({type->name, name, elements});
        }
        k = next + 1;
    }
    if (interface) {
        BlankTokens(i, end - 1);
    } else if (!type->hasData && !isStatic) {
        // Instances without data take no space in Direct3D's constant buffers; a static
        // variable keeps them callable and out of the buffer's layout.
        if (topLevel) {
            mInsertions.push_back({mTokens[i].begin, "static "});
        } else {
            mMovedOutOfBuffer += " static " + Joined(i, end);
            BlankTokens(i, end - 1);
        }
    }
    return end;
}

// cbuffer NAME [: register(bN)] { ... }: its class-typed members are instances.
size_t Lowering::ParseConstantBuffer(size_t i)
{
    size_t open = i + 1;
    while (open < mTokens.size() && !Is(open, "{") && !Is(open, ";"))
        ++open;
    if (!Is(open, "{"))
        return StatementEnd(i);
    const size_t close = mTokens[open].match;
    for (size_t k = open + 1; k < close;) {
        const std::optional<size_t> end = ParseVariable(k, false);
        k = std::min(end ? *end : StatementEnd(k), close);
    }
    const size_t end = Is(close + 1, ";") ? close + 2 : close + 1;
    if (!mMovedOutOfBuffer.empty())
        mInsertions.push_back({mTokens[end - 1].end, std::exchange(mMovedOutOfBuffer, {})});
    return end;
}

void Lowering::FindUses()
{
    std::map<std::string, const InterfaceVariable*> byName;
    for (const InterfaceVariable& variable : mVariables)
        byName[variable.name] = &variable;
    for (size_t i = 0; i < mTokens.size(); ++i) {
        if (!IsIdentifier(i) || mText[mTokens[i].begin] == ' ')
            continue;
        const auto found = byName.find(std::string(mTokens[i].text));
        if (found == byName.end() || (i > 0 && (Is(i - 1, ".") || Is(i - 1, "::"))) || LocalAt(mTokens[i].text, i))
            continue;
        const InterfaceVariable& variable = *found->second;
        InterfaceUse use;
        use.variable = variable.name;
        use.interfaceName = variable.interfaceName;
        use.where = mTokens[i].where;
        use.begin = mTokens[i].begin;
        size_t j = i + 1;
        if (Is(j, "[")) {
            use.element = "(" + Text(j + 1, mTokens[j].match) + ")";
            j = mTokens[j].match + 1;
        } else {
            use.element = "0u";
        }
        const std::string form = variable.name + (variable.elements ? "[i]" : "");
        if ((variable.elements == 0) != (use.element == "0u") ||
            (Is(j, ".") && (!IsIdentifier(j + 1) || !Is(j + 2, "(")))) {
            Error(use.where, "the interface variable '" + variable.name + "' can only be called through (" + form +
                                 ".Method(...)) or given to a parameter or local of type '" + variable.interfaceName +
                                 "' (" + form + ")");
            continue;
        }
        if (Is(j, ".")) {
            use.method = mTokens[j + 1].text;
            const InterfaceDecl* interface = FindInterface(variable.interfaceName);
            const bool known = std::any_of(interface->methods.begin(), interface->methods.end(),
                                           [&](const Method& method) { return method.name == use.method; });
            if (!known) {
                Error(use.where, "interface '" + interface->name + "' has no method '" + use.method + "'");
                continue;
            }
            use.end = mTokens[j + 2].end;
            use.noArguments = Is(j + 3, ")");
        } else {
            use.end = mTokens[j - 1].end;
        }
        if (use.begin < mInterfacesEnd) {
            Error(use.where, "a call through the interface variable '" + variable.name +
                                 "' must come after every interface declaration (the last ends on line " +
                                 std::to_string(mInterfacesLine.line) + ")");
            continue;
        }
        mUses.push_back(use);
    }
}

const InterfaceLocal* Lowering::LocalAt(std::string_view name, size_t token) const
{
    const InterfaceLocal* innermost = nullptr;
    for (const InterfaceLocal& local : mLocals) {
        if (local.name == name && local.scopeBegin <= token && token < local.scopeEnd &&
            (!innermost || local.scopeBegin > innermost->scopeBegin))
            innermost = &local;
    }
    return innermost;
}

// Parameters, locals and return values of an interface type hold a site (a uint); each
// declarator is in scope up to the end of its function's body or its block.
void Lowering::FindInterfaceLocals()
{
    mEnclosing.assign(mTokens.size(), std::string_view::npos);
    std::vector<size_t> open;
    for (size_t i = 0; i < mTokens.size(); ++i) {
        if (!open.empty() && mTokens[open.back()].match == i)
            open.pop_back();
        if (!open.empty())
            mEnclosing[i] = open.back();
        if (mTokens[i].match)
            open.push_back(i);
    }
    for (size_t i = 0; i < mTokens.size(); ++i) {
        if (!IsIdentifier(i) || mText[mTokens[i].begin] == ' ' || !FindInterface(mTokens[i].text) ||
            (i > 0 && (Is(i - 1, ".") || Is(i - 1, "::"))))
            continue;
        mInsertions.push_back({mTokens[i].begin, "uint", mTokens[i].end - mTokens[i].begin});
        const size_t around = mEnclosing[i];
        if (around == std::string_view::npos || !IsIdentifier(i + 1))
            continue; // a return type
        size_t scopeEnd = 0;
        const bool parameter = Is(around, "(");
        if (parameter && Is(mTokens[around].match + 1, "{"))
            scopeEnd = mTokens[mTokens[around].match + 1].match; // a function's parameter
        else if (parameter && mEnclosing[around] != std::string_view::npos)
            scopeEnd = mTokens[mEnclosing[around]].match; // a loop's local
        else if (Is(around, "{"))
            scopeEnd = mTokens[around].match;
        else
            continue; // a prototype's parameter
        for (size_t k = i + 1; IsIdentifier(k);) {
            mLocals.push_back({std::string(mTokens[k].text), std::string(mTokens[i].text), k, scopeEnd});
            if (parameter)
                break;
            while (k < scopeEnd && !Is(k, ",") && !Is(k, ";"))
                k = mTokens[k].match ? mTokens[k].match + 1 : k + 1;
            if (!Is(k, ","))
                break;
            ++k;
        }
    }
}

// local.M(...) or local[i].M(...) becomes velmora_INTERFACE_M(local or local[i], ...).
void Lowering::FindCallsThroughLocals()
{
    for (size_t i = 0; i < mTokens.size(); ++i) {
        if (!IsIdentifier(i) || (i > 0 && (Is(i - 1, ".") || Is(i - 1, "::"))))
            continue;
        const InterfaceLocal* local = LocalAt(mTokens[i].text, i);
        if (!local || local->scopeBegin == i)
            continue;
        const size_t dot = Is(i + 1, "[") ? mTokens[i + 1].match + 1 : i + 1;
        if (!Is(dot, "."))
            continue;
        const Where& where = mTokens[i].where;
        if (!IsIdentifier(dot + 1) || !Is(dot + 2, "(")) {
            Error(where, "'" + local->name + "' of interface '" + local->interfaceName +
                             "' can only be called through (" + local->name + ".Method(...))");
            continue;
        }
        const std::string method(mTokens[dot + 1].text);
        const InterfaceDecl* interface = FindInterface(local->interfaceName);
        if (std::none_of(interface->methods.begin(), interface->methods.end(),
                         [&](const Method& known) { return known.name == method; })) {
            Error(where, "interface '" + interface->name + "' has no method '" + method + "'");
            continue;
        }
        if (mTokens[i].begin < mInterfacesEnd) {
            Error(where, "a call through '" + local->name +
                             "' must come after every interface declaration (the last ends on line " +
                             std::to_string(mInterfacesLine.line) + ")");
            continue;
        }
        mInsertions.push_back(
            {mTokens[i].begin,
             "velmora_" + interface->name + "_" + method + "(" + Text(i, dot) + (Is(dot + 3, ")") ? "" : ", "),
             mTokens[dot + 2].end - mTokens[i].begin});
    }
}

std::vector<std::string> Lowering::InterfacesOf(const ClassDecl& type) const
{
    std::vector<std::string> interfaces = type.interfaces;
    std::set<std::string> seen {type.name};
    for (const ClassDecl* base = FindClass(type.baseClass); base && seen.insert(base->name).second;
         base = FindClass(base->baseClass))
        interfaces.insert(interfaces.end(), base->interfaces.begin(), base->interfaces.end());
    return interfaces;
}

void Lowering::CheckImplementations()
{
    for (const ClassDecl& type : mClasses) {
        for (const std::string& name : InterfacesOf(type)) {
            for (const Method& method : FindInterface(name)->methods) {
                if (!type.methods.count(method.name))
                    Error(type.where,
                          "class '" + type.name + "' does not implement '" + name + "::" + method.name + "'");
            }
        }
    }
}

// The resource that stands for a texture or sampler member of a site's class: the index-th of
// its kind, named after the site's variable and element (whose registers the compiler gives) or,
// for a created instance, the site.
std::string SiteResourceName(const ClassInstanceSite& site, size_t index, bool sampler, uint32_t member)
{
    const std::string owner = site.variable.empty() ? std::string(kCreatedInstancePrefix) + std::to_string(index)
                                                    : ClassResourcePrefix(site.variable, site.element);
    return owner + (sampler ? "_s" : "_t") + std::to_string(member);
}

// With prototypes: the slots' specialisation constants, a function per interface variable that
// gives the site bound to an element, and a function per interface method that calls it on a
// site, on one line after the interfaces. Else their definitions, which need every class and
// instance and so come after the source, with the blocks of the created instances' data first.
std::string Lowering::Dispatchers(const ClassLinkageTable& linkage, bool prototypes) const
{
    std::string text;
    for (uint32_t slot = 0; prototypes && slot < linkage.slotCount; ++slot)
        text += " [[vk::constant_id(" + std::to_string(slot) + ")]] const uint velmora_slot" + std::to_string(slot) +
                " = 0u;";
    for (size_t s = 0; !prototypes && s < linkage.instances.size(); ++s) {
        const ClassInstanceSite& site = linkage.instances[s];
        if (site.dataRegister)
            text += " cbuffer " + std::string(kCreatedInstancePrefix) + std::to_string(s) + " : register(b" +
                    std::to_string(site.dataRegister) + ") { " + site.className + " " +
                    std::string(kCreatedInstancePrefix) + std::to_string(s) + "_data; };";
        uint32_t textures = 0;
        uint32_t samplers = 0;
        for (const ClassResource& resource : FindClass(site.className)->resources) {
            const uint32_t index = resource.sampler ? samplers++ : textures++;
            text += " " + resource.type + " " + SiteResourceName(site, s, resource.sampler, index);
            if (site.variable.empty())
                text += std::string(" : register(") + (resource.sampler ? "s" : "t") +
                        std::to_string((resource.sampler ? site.samplerRegister : site.textureRegister) + index) + ")";
            text += ";";
        }
    }
    for (const InterfaceVariable& variable : linkage.variables) {
        text += " uint velmora_" + variable.name + "_site(uint velmora_element)";
        if (prototypes) {
            text += ";";
            continue;
        }
        text += " { uint velmora_site = velmora_slot" + std::to_string(variable.firstConstant) + ";";
        for (uint32_t e = 1; e < variable.elements; ++e)
            text += " if (velmora_element == " + std::to_string(e) + "u) velmora_site = velmora_slot" +
                    std::to_string(variable.firstConstant + e) + ";";
        text += " return velmora_site; }";
    }
    for (const InterfaceDecl& interface : mInterfaces) {
        for (const Method& method : interface.methods) {
            const bool returns = method.returnType != "void";
            std::string arguments;
            for (const std::string& name : method.parameterNames)
                arguments += (arguments.empty() ? "" : ", ") + name;
            text += " " + method.returnType + " velmora_" + interface.name + "_" + method.name + "(uint velmora_site" +
                    (method.parameters.empty() ? "" : ", " + method.parameters) + ")";
            if (prototypes) {
                text += ";";
                continue;
            }
            text += " { switch (velmora_site) {";
            for (size_t s = 0; s < linkage.instances.size(); ++s) {
                const ClassInstanceSite& site = linkage.instances[s];
                const std::vector<std::string> interfaces = InterfacesOf(*FindClass(site.className));
                if (std::find(interfaces.begin(), interfaces.end(), interface.name) == interfaces.end())
                    continue;
                text += " case " + std::to_string(s + 1) + "u: {";
                // glslang passes a method's object by pointer and cannot pass one in a constant
                // buffer, so the method runs on a copy.
                std::string object = "(" + site.className + ")0";
                if (site.dataRegister)
                    object = std::string(kCreatedInstancePrefix) + std::to_string(s) + "_data";
                else if (!site.variable.empty())
                    object = site.variable + (site.elements ? "[" + std::to_string(site.element) + "]" : "");
                std::string siteArguments = arguments;
                uint32_t textures = 0;
                uint32_t samplers = 0;
                for (const ClassResource& resource : FindClass(site.className)->resources)
                    siteArguments += (siteArguments.empty() ? "" : ", ") +
                                     SiteResourceName(site, s, resource.sampler,
                                                      resource.sampler ? samplers++ : textures++);
                text += " " + site.className + " velmora_instance = " + object + ";";
                text += std::string(returns ? " return " : " ") + "velmora_instance." + method.name + "(" +
                        siteArguments + ");" + (returns ? "" : " return;") + " }";
            }
            text += " default: break; }";
            text += returns ? " return (" + method.returnType + ")0; }" : " }";
        }
    }
    return text;
}

bool Lowering::Run(LoweredSource& lowered, std::string& messages)
{
    mText = std::string(mSource);
    if (!Tokenize(mSource, mTokens)) {
        // glslang words the error; the source goes to it as it is.
        lowered.text = mText;
        return true;
    }
    for (size_t i = 0; i < mTokens.size();) {
        if (Is(i, "interface"))
            i = ParseInterface(i);
        else if (Is(i, "class"))
            i = ParseClass(i);
        else if (Is(i, "cbuffer") || Is(i, "tbuffer"))
            i = ParseConstantBuffer(i);
        else if (const std::optional<size_t> end = ParseVariable(i, true))
            i = *end;
        else
            i = StatementEnd(i);
    }
    CheckImplementations();
    FindInterfaceLocals();
    FindUses();
    FindCallsThroughLocals();
    if (!mMessages.empty()) {
        messages += mMessages;
        return false;
    }

    ClassLinkageTable& linkage = lowered.linkage;
    for (const InterfaceDecl& decl : mInterfaces)
        linkage.interfaces.push_back(decl.name);
    for (const ClassDecl& decl : mClasses)
        linkage.classes.push_back({decl.name, decl.baseClass, InterfacesOf(decl), decl.hasData});
    // Until the compiler has found which variables the entry point calls through, each
    // variable's slots are its constants.
    for (InterfaceVariable& variable : mVariables) {
        variable.firstSlot = linkage.slotCount;
        variable.firstConstant = linkage.slotCount;
        linkage.slotCount += std::max(variable.elements, 1u);
        linkage.variables.push_back(variable);
    }
    if (linkage.slotCount > kMaxSlots) {
        Error(mVariableLines.back(), "the interface variables need " + std::to_string(linkage.slotCount) +
                                         " slots, more than the " + std::to_string(kMaxSlots) + " a shader can have");
        messages += mMessages;
        return false;
    }
    // Instances without data are left out of the compiled shader, as Direct3D's compiler leaves
    // them out: CreateClassInstance stands for them.
    for (const InstanceVariable& instance : mInstances) {
        if (!FindClass(instance.className)->hasData)
            continue;
        for (uint32_t e = 0; e < std::max(instance.elements, 1u); ++e)
            linkage.instances.push_back({instance.className, instance.name, e, instance.elements, 0, 0});
    }
    // A created instance of a class with data reads it from where the instance bound to the slot
    // says: a block per slot and class, which the device binds there; its textures and samplers
    // are resources per slot and class too, at registers past Direct3D's.
    uint32_t dataRegister = kClassDataRegisterBase;
    uint32_t textureRegister = kClassTextureRegisterBase;
    uint32_t samplerRegister = kClassSamplerRegisterBase;
    for (const InterfaceVariable& variable : linkage.variables) {
        for (uint32_t e = 0; e < std::max(variable.elements, 1u); ++e) {
            for (const ClassDecl& decl : mClasses) {
                const std::vector<std::string> interfaces = InterfacesOf(decl);
                if ((!decl.hasData && decl.resources.empty()) ||
                    std::find(interfaces.begin(), interfaces.end(), variable.interfaceName) == interfaces.end())
                    continue;
                ClassInstanceSite site {decl.name, "", 0, 0, 0, 0, 0, variable.firstConstant + e};
                if (decl.hasData)
                    site.dataRegister = dataRegister++;
                for (const ClassResource& resource : decl.resources) {
                    uint32_t& next = resource.sampler ? samplerRegister : textureRegister;
                    (resource.sampler ? site.samplerRegister : site.textureRegister) = std::min(
                        resource.sampler ? site.samplerRegister : site.textureRegister, next);
                    ++next;
                }
                // Where the bindings of b#, t# and s# registers end.
                if (dataRegister > kTextureBindingBase || textureRegister > kTextureBindingBase ||
                    samplerRegister > kTextureBindingBase) {
                    Error(mVariableLines.front(),
                          "the created instances of classes with data, textures or samplers need more than the " +
                              std::to_string(kTextureBindingBase - kClassDataRegisterBase) + " blocks, " +
                              std::to_string(kTextureBindingBase - kClassTextureRegisterBase) + " textures or " +
                              std::to_string(kTextureBindingBase - kClassSamplerRegisterBase) +
                              " samplers a shader can hold (slots times classes)");
                    messages += mMessages;
                    return false;
                }
                linkage.instances.push_back(site);
            }
        }
    }
    for (const ClassDecl& decl : mClasses) {
        if (!decl.hasData && decl.resources.empty())
            linkage.instances.push_back({decl.name, "", 0, 0, 0, 0});
    }
    if (linkage.instances.size() > kMaxInstanceSites) {
        messages += mSourceName + ": error: the classes and their instances with data are " +
                    std::to_string(linkage.instances.size()) + ", more than the " + std::to_string(kMaxInstanceSites) +
                    " a shader's linkage can hold\n";
        return false;
    }

    // Every change from the back, so that the offsets of those before it stay valid: the
    // definitions, the calls, the prototypes (the calls all come after them), the inherited
    // members (in classes, which come before the calls or after them).
    std::vector<Insertion> changes = mInsertions;
    changes.push_back({mInterfacesEnd, Dispatchers(linkage, true)});
    for (const InterfaceUse& use : mUses) {
        const std::string site = "velmora_" + use.variable + "_site(" + use.element + ")";
        changes.push_back({use.begin,
                           use.method.empty() ? site
                                              : "velmora_" + use.interfaceName + "_" + use.method + "(" + site +
                                                    (use.noArguments ? "" : ", "),
                           use.end - use.begin});
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Insertion& a, const Insertion& b) { return a.at > b.at; });
    mText += "\n" + Dispatchers(linkage, false) + "\n";
    for (const Insertion& change : changes)
        mText.replace(change.at, change.replaced, change.text);
    lowered.text = std::move(mText);
    return true;
}

} // namespace

bool LowerInterfaces(std::string_view source, const std::string& sourceName, LoweredSource& lowered,
                     std::string& messages)
{
    lowered = LoweredSource();
    std::vector<Token> tokens;
    Tokenize(source, tokens);
    const bool declaresInterfaces = std::any_of(tokens.begin(), tokens.end(),
                                                [](const Token& token) { return token.text == "interface"; });
    if (!declaresInterfaces) {
        lowered.text = std::string(source);
        return true;
    }
    return Lowering(source, sourceName).Run(lowered, messages);
}

} // namespace hlsl
