// The rewrite of arrays of structured and raw buffers for glslang (see buffer_arrays.h). The
// source is read as tokens (comments, strings and preprocessor lines skipped, #line followed);
// each token knows the innermost bracket around it, which finds the statement an element
// written in place belongs to.
#include "buffer_arrays.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "source_trivia.h"

namespace hlsl {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

struct Token {
    enum class Kind : uint8_t { Identifier, Number, Punctuation };
    Kind kind = Kind::Punctuation;
    std::string_view text;
    size_t begin = 0;
    size_t end = 0;
    std::string_view file; // as the last #line names it; empty for the source itself
    uint32_t line = 1;
    size_t match = kNone; // for an opening or closing bracket: its partner
    size_t parent = kNone; // the innermost opening bracket around it (a bracket's own: its partner's)
};

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// False when a bracket is left open or closed without its partner.
bool Tokenize(std::string_view text, std::vector<Token>& tokens)
{
    SourcePosition at;
    std::vector<size_t> open;
    for (size_t i = SkipToToken(text, 0, at); i < text.size(); i = SkipToToken(text, i, at)) {
        const char c = text[i];
        Token token;
        token.begin = i;
        token.file = at.file;
        token.line = at.line;
        token.parent = open.empty() ? kNone : open.back();
        if (IsIdentifierStart(c)) {
            token.kind = Token::Kind::Identifier;
            while (i < text.size() && IsIdentifierChar(text[i]))
                ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = Token::Kind::Number;
            while (i < text.size() && (IsIdentifierChar(text[i]) || text[i] == '.'))
                ++i;
        } else {
            ++i;
        }
        token.end = i;
        token.text = text.substr(token.begin, token.end - token.begin);
        if (c == '(' || c == '[' || c == '{') {
            open.push_back(tokens.size());
        } else if (c == ')' || c == ']' || c == '}') {
            if (open.empty() || tokens[open.back()].text[0] != (c == ')' ? '(' : c == ']' ? '[' : '{'))
                return false;
            tokens[open.back()].match = tokens.size();
            token.match = open.back();
            open.pop_back();
            token.parent = open.empty() ? kNone : open.back();
        }
        tokens.push_back(token);
    }
    return open.empty();
}

enum class BufferKind : uint8_t { Structured, RWStructured, Append, Consume, Raw, RWRaw };

std::optional<BufferKind> BufferKindOf(std::string_view name)
{
    static const std::pair<std::string_view, BufferKind> kKinds[] = {
        {"StructuredBuffer", BufferKind::Structured},   {"RWStructuredBuffer", BufferKind::RWStructured},
        {"AppendStructuredBuffer", BufferKind::Append}, {"ConsumeStructuredBuffer", BufferKind::Consume},
        {"ByteAddressBuffer", BufferKind::Raw},         {"RWByteAddressBuffer", BufferKind::RWRaw},
    };
    for (const auto& [text, kind] : kKinds) {
        if (text == name)
            return kind;
    }
    return std::nullopt;
}

// A method of a buffer: what it returns ("T" for the element type) and its parameters.
struct MethodShape {
    std::string_view returns;
    std::vector<std::string_view> parameters;
};

std::optional<MethodShape> MethodOf(BufferKind kind, std::string_view method, size_t arguments)
{
    const bool raw = kind == BufferKind::Raw || kind == BufferKind::RWRaw;
    if (method == "GetDimensions" && arguments == (raw ? 1u : 2u))
        return raw ? MethodShape {"void", {"out uint"}} : MethodShape {"void", {"out uint", "out uint"}};
    if (raw) {
        static const std::string_view kLoads[] = {"Load", "Load2", "Load3", "Load4"};
        static const std::string_view kStores[] = {"Store", "Store2", "Store3", "Store4"};
        static const std::string_view kValues[] = {"uint", "uint2", "uint3", "uint4"};
        for (size_t i = 0; i < 4; ++i) {
            if (method == kLoads[i] && arguments == 1)
                return MethodShape {kValues[i], {"uint"}};
            if (kind == BufferKind::RWRaw && method == kStores[i] && arguments == 2)
                return MethodShape {"void", {"uint", kValues[i]}};
        }
        if (kind != BufferKind::RWRaw)
            return std::nullopt;
        static const std::string_view kAtomics[] = {"InterlockedAdd",     "InterlockedAnd", "InterlockedOr",
                                                    "InterlockedXor",     "InterlockedMax", "InterlockedMin",
                                                    "InterlockedExchange"};
        if (std::find(std::begin(kAtomics), std::end(kAtomics), method) != std::end(kAtomics) &&
            (arguments == 2 || arguments == 3))
            return arguments == 2 ? MethodShape {"void", {"uint", "uint"}}
                                  : MethodShape {"void", {"uint", "uint", "out uint"}};
        if (method == "InterlockedCompareExchange" && arguments == 4)
            return MethodShape {"void", {"uint", "uint", "uint", "out uint"}};
        if (method == "InterlockedCompareStore" && arguments == 3)
            return MethodShape {"void", {"uint", "uint", "uint"}};
        return std::nullopt;
    }
    if (method == "Load" && arguments == 1 && (kind == BufferKind::Structured || kind == BufferKind::RWStructured))
        return MethodShape {"T", {"uint"}};
    if ((method == "IncrementCounter" || method == "DecrementCounter") && arguments == 0 &&
        kind == BufferKind::RWStructured)
        return MethodShape {"uint", {}};
    if (method == "Append" && arguments == 1 && kind == BufferKind::Append)
        return MethodShape {"void", {"T"}};
    if (method == "Consume" && arguments == 0 && kind == BufferKind::Consume)
        return MethodShape {"T", {}};
    return std::nullopt;
}

struct ArrayDecl {
    BufferArray array;
    BufferKind kind = BufferKind::Structured;
    std::string elementType; // T of the template; empty for raw buffers
    size_t first = 0; // tokens replaced: the declaration from its first qualifier to its ';'
    size_t last = 0;
    std::string typeText; // "globallycoherent RWStructuredBuffer<T>"
    char registerLetter = 0; // 0 without register()
    uint32_t registerNumber = 0;
    std::string registerRest; // ", space0" and the like
    std::map<std::pair<std::string, size_t>, MethodShape> helpers; // (method, arguments) -> shape
};

// How an element of an array is reached at a use.
struct Access {
    size_t array = 0; // into Lowering::mArrays
    size_t name = 0; // the token of the array's name
    size_t indexClose = 0; // the ']' of a[i]
    std::optional<uint32_t> constant; // a[K]
    bool inPlace = false; // a[i][j] written in place: the statement selects
};

// The statement an element written in place belongs to, with the index tokens taken first.
// Each copy of the selection holds tokens [copyFirst, copyEnd): the whole statement; for a
// declaration, its assignment after the variable is declared; for the head of an if or while, the
// condition taken into a variable that the statement then tests.
struct Statement {
    enum class Form { Whole, Declaration, IfHead, WhileHead };
    Form form = Form::Whole;
    size_t first = 0;
    size_t last = 0; // its ';', or for a head's statement its last token
    size_t copyFirst = 0;
    size_t copyEnd = 0;
    size_t keyword = 0; // the if or while of a head
    std::vector<size_t> accesses; // into Lowering::mAccesses, in order
};

class Lowering {
public:
    Lowering(std::string_view source, const std::string& sourceName) : mSource(source), mSourceName(sourceName) {}

    bool Run(LoweredBufferArrays& lowered, std::string& messages);

private:
    void Error(const Token& at, const std::string& text)
    {
        mMessages += (at.file.empty() ? mSourceName : std::string(at.file)) + ":" + std::to_string(at.line) +
                     ": error: " + text + "\n";
    }
    bool Is(size_t i, std::string_view text) const { return i < mTokens.size() && mTokens[i].text == text; }
    bool Adjacent(size_t i) const { return i + 1 < mTokens.size() && mTokens[i].end == mTokens[i + 1].begin; }

    void FindDeclarations();
    bool ParseDeclaration(size_t at, BufferKind kind);
    void FindAccesses();
    bool WrittenInPlace(size_t name, size_t indexClose) const;
    std::optional<Statement> StatementOf(size_t access);
    std::optional<Statement> HeadStatement(size_t access, size_t keyword);
    bool DeclarationOf(size_t access, Statement& statement, size_t equals);
    size_t StatementEnd(size_t first) const;
    void FindStatements();

    std::string Emit(size_t from, size_t to, const std::map<size_t, uint32_t>& chosen);
    std::string EmitAccess(size_t index, size_t& next, const std::map<size_t, uint32_t>& chosen);
    std::string EmitStatement(const Statement& statement, const std::map<size_t, uint32_t>& chosen);
    std::string EmitSelection(const Statement& statement, size_t level, std::map<size_t, uint32_t>& chosen);
    std::string EmitDeclaration(const ArrayDecl& decl) const;
    std::string LineDirective(const Token& token) const;
    std::string Text(size_t from, size_t to) const; // source text of tokens [from, to], as written

    std::string_view mSource;
    const std::string& mSourceName;
    std::vector<Token> mTokens;
    std::vector<ArrayDecl> mArrays;
    std::vector<Access> mAccesses;
    std::map<size_t, size_t> mAccessAt; // name token -> access
    std::vector<Statement> mStatements;
    std::map<size_t, size_t> mStatementAt; // first token -> statement
    std::map<size_t, size_t> mDeclarationAt; // first token -> array
    std::string mMessages;
};

std::string Lowering::Text(size_t from, size_t to) const
{
    return std::string(mSource.substr(mTokens[from].begin, mTokens[to].end - mTokens[from].begin));
}

std::string Lowering::LineDirective(const Token& token) const
{
    std::string directive = "\n#line " + std::to_string(token.line);
    if (!token.file.empty())
        directive += " \"" + std::string(token.file) + "\"";
    return directive + "\n";
}

void Lowering::FindDeclarations()
{
    for (size_t i = 0; i < mTokens.size(); ++i) {
        if (mTokens[i].parent != kNone || mTokens[i].kind != Token::Kind::Identifier)
            continue;
        if (const std::optional<BufferKind> kind = BufferKindOf(mTokens[i].text); kind && !ParseDeclaration(i, *kind))
            return;
    }
}

// KIND[<T>] NAME[N] [: register(xR[, ...])]; at the top level; false after an error.
bool Lowering::ParseDeclaration(size_t at, BufferKind kind)
{
    ArrayDecl decl;
    decl.kind = kind;
    size_t i = at + 1;
    if (Is(i, "<")) {
        int depth = 0;
        const size_t templateOpen = i;
        for (; i < mTokens.size(); ++i) {
            depth += Is(i, "<") ? 1 : Is(i, ">") ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (i >= mTokens.size())
            return true; // glslang reports the declaration
        decl.elementType = templateOpen + 1 < i ? Text(templateOpen + 1, i - 1) : std::string();
        ++i;
    }
    if (i + 1 >= mTokens.size() || mTokens[i].kind != Token::Kind::Identifier || !Is(i + 1, "["))
        return true; // a single buffer, or a parameter's type
    const size_t nameToken = i;
    const size_t open = i + 1;
    const size_t close = mTokens[open].match;
    char* end = nullptr;
    const std::string length = close == open + 2 ? std::string(mTokens[open + 1].text) : std::string();
    const unsigned long count = std::strtoul(length.c_str(), &end, 0);
    if (length.empty() || *end != '\0' || count == 0 || count > 128) {
        Error(mTokens[nameToken], "the buffer array '" + std::string(mTokens[nameToken].text) +
                                      "' needs a length written as a number from 1 to 128");
        return false;
    }
    i = close + 1;
    if (Is(i, "[")) {
        Error(mTokens[nameToken], "the buffer array '" + std::string(mTokens[nameToken].text) +
                                      "' has more than one dimension, which this compiler cannot split");
        return false;
    }
    if (Is(i, ":") && Is(i + 1, "register") && Is(i + 2, "(")) {
        const size_t registerOpen = i + 2;
        const size_t registerClose = mTokens[registerOpen].match;
        const std::string_view slot = registerOpen + 1 < registerClose ? mTokens[registerOpen + 1].text
                                                                       : std::string_view();
        const bool numbered = slot.size() >= 2 && std::all_of(slot.begin() + 1, slot.end(), [](char c) {
                                  return std::isdigit(static_cast<unsigned char>(c));
                              });
        if (!numbered) {
            Error(mTokens[nameToken], "the register of the buffer array '" + std::string(mTokens[nameToken].text) +
                                          "' is not written as register(t#) or register(u#)");
            return false;
        }
        decl.registerLetter = slot[0];
        decl.registerNumber = static_cast<uint32_t>(std::strtoul(std::string(slot.substr(1)).c_str(), nullptr, 10));
        if (registerOpen + 2 < registerClose)
            decl.registerRest = Text(registerOpen + 2, registerClose - 1);
        i = registerClose + 1;
    }
    if (!Is(i, ";")) {
        Error(mTokens[nameToken], "declare the buffer array '" + std::string(mTokens[nameToken].text) +
                                      "' on its own, as TYPE NAME[N] : register(...);");
        return false;
    }
    // Qualifiers before the type (globallycoherent, uniform) go with every element.
    size_t first = at;
    while (first > 0 && mTokens[first - 1].parent == kNone && mTokens[first - 1].kind == Token::Kind::Identifier)
        --first;
    decl.first = first;
    decl.last = i;
    decl.typeText = Text(first, open - 2);
    decl.array = {std::string(mTokens[nameToken].text), static_cast<uint32_t>(count)};
    mDeclarationAt[first] = mArrays.size();
    mArrays.push_back(std::move(decl));
    return true;
}

// a[i][j] is written in place when an assignment or ++/-- follows it (after members and
// components) or comes before it, or it is the first argument of an Interlocked* intrinsic.
bool Lowering::WrittenInPlace(size_t name, size_t indexClose) const
{
    size_t i = mTokens[indexClose + 1].match + 1;
    while (i < mTokens.size()) {
        if (Is(i, ".") && i + 1 < mTokens.size() && mTokens[i + 1].kind == Token::Kind::Identifier)
            i += 2;
        else if (Is(i, "["))
            i = mTokens[i].match + 1;
        else
            break;
    }
    if (i < mTokens.size()) {
        const std::string_view op = mTokens[i].text;
        if (op == "=" && !(Adjacent(i) && Is(i + 1, "=")))
            return true;
        if ((op == "+" || op == "-") && Adjacent(i) && Is(i + 1, op))
            return true;
        if (std::string_view("+-*/%&|^").find(op) != std::string_view::npos && Adjacent(i) && Is(i + 1, "="))
            return true;
        if ((op == "<" || op == ">") && Adjacent(i) && Is(i + 1, op) && Adjacent(i + 1) && Is(i + 2, "="))
            return true;
    }
    if (name >= 2 && (Is(name - 1, "+") || Is(name - 1, "-")) && Adjacent(name - 2) &&
        mTokens[name - 2].text == mTokens[name - 1].text)
        return true;
    return name >= 2 && Is(name - 1, "(") && mTokens[name - 2].text.starts_with("Interlocked") &&
           (name < 3 || !Is(name - 3, "."));
}

void Lowering::FindAccesses()
{
    std::map<std::string_view, size_t> byName;
    for (size_t i = 0; i < mArrays.size(); ++i)
        byName[mArrays[i].array.name] = i;
    for (size_t at = 0; at < mTokens.size(); ++at) {
        if (const auto declaration = mDeclarationAt.find(at); declaration != mDeclarationAt.end()) {
            at = mArrays[declaration->second].last;
            continue;
        }
        const auto array = byName.find(mTokens[at].text);
        if (array == byName.end() || mTokens[at].kind != Token::Kind::Identifier || (at > 0 && Is(at - 1, ".")))
            continue;
        const std::string name(array->first);
        if (!Is(at + 1, "[")) {
            Error(mTokens[at],
                  "the buffer array '" + name + "' is used other than through its elements (" + name + "[i])");
            continue;
        }
        Access access;
        access.array = array->second;
        access.name = at;
        access.indexClose = mTokens[at + 1].match;
        if (access.indexClose == at + 3 && mTokens[at + 2].kind == Token::Kind::Number) {
            const std::string digits(mTokens[at + 2].text);
            char* end = nullptr;
            const unsigned long index = std::strtoul(digits.c_str(), &end, 0);
            if (*end == '\0' || ((*end == 'u' || *end == 'U') && end[1] == '\0')) {
                if (index >= mArrays[access.array].array.length) {
                    Error(mTokens[at], "index " + digits + " is past the end of the buffer array '" + name + "' (" +
                                           std::to_string(mArrays[access.array].array.length) + " elements)");
                    continue;
                }
                access.constant = static_cast<uint32_t>(index);
            }
        }
        const size_t after = access.indexClose + 1;
        const bool element = Is(after, "[");
        const bool method = Is(after, ".") && after + 2 < mTokens.size() &&
                            mTokens[after + 1].kind == Token::Kind::Identifier && Is(after + 2, "(");
        if (!access.constant && !element && !method) {
            Error(mTokens[at], "an element of the buffer array '" + name +
                                   "' chosen by a computed index is used other than by reading or writing it "
                                   "(" +
                                   name + "[i][j], " + name + "[i].Method(...))");
            continue;
        }
        access.inPlace = !access.constant && element && WrittenInPlace(at, access.indexClose);
        mAccessAt[at] = mAccesses.size();
        mAccesses.push_back(access);
    }
}

// The statement around an element written in place: the tokens from after the previous ';' or
// brace of its block (past else, do, attributes, labels and the heads of if, for, while and
// switch) to its ';'.
std::optional<Statement> Lowering::StatementOf(size_t access)
{
    const Token& name = mTokens[mAccesses[access].name];
    size_t child = mAccesses[access].name;
    size_t block = mTokens[child].parent;
    while (block != kNone &&
           !(Is(block, "{") && block > 0 && !Is(block - 1, "=") && !Is(block - 1, ",") && !Is(block - 1, "{"))) {
        if (Is(block, "(") && block > 0 &&
            (Is(block - 1, "if") || Is(block - 1, "for") || Is(block - 1, "while") || Is(block - 1, "switch")))
            return HeadStatement(access, block - 1);
        child = block;
        block = mTokens[block].parent;
    }
    if (block == kNone) {
        Error(name, "an element of a buffer array is written outside a function");
        return std::nullopt;
    }
    Statement statement;
    statement.first = block + 1;
    for (size_t i = child; i > block + 1; --i) {
        if (mTokens[i - 1].parent == block && (Is(i - 1, ";") || Is(i - 1, "}"))) {
            statement.first = i;
            break;
        }
    }
    for (bool skipped = true; skipped && statement.first < child;) {
        const size_t i = statement.first;
        skipped = true;
        if (Is(i, "else") || Is(i, "do"))
            statement.first = i + 1;
        else if (Is(i, "[") || ((Is(i, "if") || Is(i, "for") || Is(i, "while") || Is(i, "switch")) && Is(i + 1, "(")))
            statement.first = mTokens[Is(i, "[") ? i : i + 1].match + 1;
        else if (Is(i, "default") && Is(i + 1, ":"))
            statement.first = i + 2;
        else if (Is(i, "case")) {
            size_t colon = i + 1;
            while (colon < child && !(mTokens[colon].parent == block && Is(colon, ":")))
                ++colon;
            statement.first = colon + 1;
        } else
            skipped = false;
    }
    statement.last = child;
    while (statement.last < mTokens.size() && !(mTokens[statement.last].parent == block && Is(statement.last, ";")))
        statement.last = Is(statement.last, "{") && mTokens[statement.last].parent == block ? mTokens.size()
                                                                                            : statement.last + 1;
    if (statement.last >= mTokens.size()) {
        Error(name, "cannot find the end of the statement that writes the buffer array '" +
                        mArrays[mAccesses[access].array].array.name + "'");
        return std::nullopt;
    }
    // TYPE NAME = ...: the selection would end the variable's scope.
    for (size_t i = statement.first; i < statement.last; ++i) {
        if (mTokens[i].parent != block || !Is(i, "=") || Adjacent(i))
            continue;
        const bool declares = i >= statement.first + 2 && mTokens[i - 1].kind == Token::Kind::Identifier &&
                              (mTokens[i - 2].kind == Token::Kind::Identifier || Is(i - 2, ">")) &&
                              !Is(statement.first, "return");
        if (declares && !DeclarationOf(access, statement, i))
            return std::nullopt;
        break;
    }
    return statement;
}

// TYPE NAME = ...; becomes TYPE NAME; and the selection of NAME = ...;. A static variable's
// initialiser runs once, and with several declarators the others would lose their declarations;
// const goes, as the variable is assigned after its declaration.
bool Lowering::DeclarationOf(size_t access, Statement& statement, size_t equals)
{
    const std::string& array = mArrays[mAccesses[access].array].array.name;
    const size_t block = mTokens[statement.last].parent;
    for (size_t i = statement.first; i < equals; ++i) {
        if (Is(i, "static")) {
            Error(mTokens[mAccesses[access].name],
                  "a static variable is initialised by writing the buffer array '" + array +
                      "' by a computed index, which would run at every call; assign it in a statement of its own");
            return false;
        }
    }
    for (size_t i = equals + 1; i < statement.last; ++i) {
        if (mTokens[i].parent == block && Is(i, ",")) {
            Error(mTokens[mAccesses[access].name],
                  "a declaration of several variables writes the buffer array '" + array +
                      "' by a computed index; declare them in statements of their own");
            return false;
        }
    }
    statement.form = Statement::Form::Declaration;
    statement.copyFirst = equals - 1;
    return true;
}

// The last token of the statement that starts at first (mTokens.size() when it does not end).
size_t Lowering::StatementEnd(size_t first) const
{
    size_t i = first;
    while (Is(i, "[") && mTokens[i].match != kNone)
        i = mTokens[i].match + 1;
    if (i >= mTokens.size())
        return mTokens.size();
    if (Is(i, "{"))
        return mTokens[i].match == kNone ? mTokens.size() : mTokens[i].match;
    if ((Is(i, "if") || Is(i, "for") || Is(i, "while") || Is(i, "switch")) && Is(i + 1, "(") &&
        mTokens[i + 1].match != kNone) {
        size_t end = StatementEnd(mTokens[i + 1].match + 1);
        if (Is(i, "if") && Is(end + 1, "else"))
            end = StatementEnd(end + 2);
        return end;
    }
    if (Is(i, "do")) {
        const size_t body = StatementEnd(i + 1);
        if (Is(body + 1, "while") && Is(body + 2, "(") && mTokens[body + 2].match != kNone &&
            Is(mTokens[body + 2].match + 1, ";"))
            return mTokens[body + 2].match + 1;
        return mTokens.size();
    }
    const size_t parent = mTokens[i].parent;
    while (i < mTokens.size() && !(mTokens[i].parent == parent && Is(i, ";")))
        ++i;
    return i;
}

// An element written in place in the head of keyword's statement. The condition of an if, and of
// a while before each iteration, is taken into a variable by the selection first; the heads of
// for (whose condition and step a continue reaches without passing the body), of a do-while (the
// same) and of a switch (whose selector's type the rewrite cannot name) stay refused.
std::optional<Statement> Lowering::HeadStatement(size_t access, size_t keyword)
{
    const size_t open = keyword + 1;
    const size_t close = mTokens[open].match;
    const bool doWhile = Is(keyword, "while") && Is(close + 1, ";");
    if (!(Is(keyword, "if") || Is(keyword, "while")) || doWhile) {
        Error(mTokens[mAccesses[access].name],
              "an element of the buffer array '" + mArrays[mAccesses[access].array].array.name +
                  "' chosen by a computed index is written in the head of '" +
                  (doWhile ? std::string("do-while") : std::string(mTokens[keyword].text)) +
                  "'; write it in a statement of its own");
        return std::nullopt;
    }
    Statement statement;
    statement.form = Is(keyword, "if") ? Statement::Form::IfHead : Statement::Form::WhileHead;
    statement.keyword = keyword;
    statement.first = keyword;
    // An if's attributes stay on it, inside the block that declares the condition's variable.
    while (statement.form == Statement::Form::IfHead && statement.first > 0 && Is(statement.first - 1, "]") &&
           mTokens[statement.first - 1].match != kNone) {
        const size_t attribute = mTokens[statement.first - 1].match;
        if (attribute > 0 && !(Is(attribute - 1, ";") || Is(attribute - 1, "{") || Is(attribute - 1, "}") ||
                               Is(attribute - 1, "]") || Is(attribute - 1, "else") || Is(attribute - 1, ")")))
            break;
        statement.first = attribute;
    }
    statement.last = StatementEnd(keyword);
    if (statement.last >= mTokens.size()) {
        Error(mTokens[mAccesses[access].name], "cannot find the end of the statement that writes the buffer array '" +
                                                   mArrays[mAccesses[access].array].array.name + "'");
        return std::nullopt;
    }
    statement.copyFirst = open + 1;
    statement.copyEnd = close;
    return statement;
}

// The most copies of one statement the elements it writes in place may need.
constexpr uint64_t kMaxStatementCopies = 256;

void Lowering::FindStatements()
{
    for (size_t access = 0; access < mAccesses.size(); ++access) {
        if (!mAccesses[access].inPlace)
            continue;
        const std::optional<Statement> statement = StatementOf(access);
        if (!statement)
            continue;
        const auto known = mStatementAt.find(statement->first);
        if (known != mStatementAt.end()) {
            mStatements[known->second].accesses.push_back(access);
            continue;
        }
        mStatementAt[statement->first] = mStatements.size();
        mStatements.push_back(*statement);
        if (mStatements.back().form == Statement::Form::Whole ||
            mStatements.back().form == Statement::Form::Declaration) {
            if (mStatements.back().form == Statement::Form::Whole)
                mStatements.back().copyFirst = mStatements.back().first;
            mStatements.back().copyEnd = mStatements.back().last + 1;
        }
        mStatements.back().accesses.push_back(access);
    }
    for (const Statement& statement : mStatements) {
        uint64_t copies = 1;
        for (size_t access : statement.accesses)
            copies = std::min(copies * mArrays[mAccesses[access].array].array.length, kMaxStatementCopies + 1);
        if (copies > kMaxStatementCopies)
            Error(mTokens[statement.first], "a statement writes elements of buffer arrays by computed indices that "
                                            "would need more than " +
                                                std::to_string(kMaxStatementCopies) +
                                                " copies, one per choice of elements; split it");
    }
}

std::string IndexVariable(size_t access)
{
    return "velmora_buffer_index" + std::to_string(access);
}

std::string ConditionVariable(const Statement& statement)
{
    return "velmora_buffer_condition" + std::to_string(statement.keyword);
}

std::string ElementName(const ArrayDecl& decl, uint32_t element)
{
    return decl.array.name + "_" + std::to_string(element);
}

std::string HelperName(const ArrayDecl& decl, const std::string& method)
{
    return "velmora_" + decl.array.name + "_" + method;
}

// The replacement of mAccesses[index], with the element each statement copy chooses; next is
// where the text continues after it.
std::string Lowering::EmitAccess(size_t index, size_t& next, const std::map<size_t, uint32_t>& chosen)
{
    const Access& access = mAccesses[index];
    ArrayDecl& decl = mArrays[access.array];
    const size_t open = access.name + 1;
    if (access.constant || chosen.count(index)) {
        next = access.indexClose + 1;
        return ElementName(decl, access.constant ? *access.constant : chosen.at(index));
    }
    if (access.inPlace) { // its statement was not found, which the messages say
        next = open;
        return std::string(mTokens[access.name].text);
    }
    const std::string indexText = Emit(open + 1, access.indexClose, chosen);
    const size_t after = access.indexClose + 1;
    if (Is(after, "[")) {
        decl.helpers[{"at", 1}] = MethodShape {"T", {"uint"}};
        const size_t close = mTokens[after].match;
        next = close + 1;
        return HelperName(decl, "at") + "(" + indexText + ", " + Emit(after + 1, close, chosen) + ")";
    }
    const std::string method(mTokens[after + 1].text);
    const size_t argumentsOpen = after + 2;
    const size_t argumentsClose = mTokens[argumentsOpen].match;
    size_t arguments = argumentsClose > argumentsOpen + 1 ? 1 : 0;
    for (size_t i = argumentsOpen + 1; i < argumentsClose; ++i)
        arguments += mTokens[i].parent == argumentsOpen && Is(i, ",");
    const std::optional<MethodShape> shape = MethodOf(decl.kind, method, arguments);
    next = argumentsClose + 1;
    if (!shape) {
        Error(mTokens[access.name], "'" + method + "' with " + std::to_string(arguments) +
                                        " arguments is not a method of the buffer array '" + decl.array.name + "'");
        return {};
    }
    decl.helpers[{method, arguments}] = *shape;
    std::string call = HelperName(decl, method) + "(" + indexText;
    if (arguments > 0)
        call += ", " + Emit(argumentsOpen + 1, argumentsClose, chosen);
    return call + ")";
}

// The source text of tokens [from, to), with the accesses rewritten and the statements that
// write elements in place made selections.
std::string Lowering::Emit(size_t from, size_t to, const std::map<size_t, uint32_t>& chosen)
{
    std::string text;
    size_t i = from;
    while (i < to) {
        if (i > from)
            text += mSource.substr(mTokens[i - 1].end, mTokens[i].begin - mTokens[i - 1].end);
        if (const auto statement = mStatementAt.find(i);
            statement != mStatementAt.end() && mStatements[statement->second].last < to && chosen.empty()) {
            text += EmitStatement(mStatements[statement->second], chosen);
            i = mStatements[statement->second].last + 1;
            continue;
        }
        if (const auto declaration = mDeclarationAt.find(i); declaration != mDeclarationAt.end()) {
            text += EmitDeclaration(mArrays[declaration->second]);
            i = mArrays[declaration->second].last + 1;
            continue;
        }
        if (const auto access = mAccessAt.find(i); access != mAccessAt.end()) {
            size_t next = i + 1;
            text += EmitAccess(access->second, next, chosen);
            i = next;
            continue;
        }
        text += mTokens[i].text;
        ++i;
    }
    return text;
}

// { uint index0 = (i); if (index0 == 1) { copy with a_1 } else ... { copy with a_0 } }, one
// level per element written in place, each copy numbered as the statement's own lines.
std::string Lowering::EmitSelection(const Statement& statement, size_t level, std::map<size_t, uint32_t>& chosen)
{
    if (level == statement.accesses.size()) {
        const std::string copy = Emit(statement.copyFirst, statement.copyEnd, chosen);
        const bool head = statement.form == Statement::Form::IfHead || statement.form == Statement::Form::WhileHead;
        return LineDirective(mTokens[statement.copyFirst]) +
               (head ? ConditionVariable(statement) + " = (" + copy + ");" : copy) + "\n";
    }
    const size_t access = statement.accesses[level];
    const ArrayDecl& decl = mArrays[mAccesses[access].array];
    std::string text;
    for (uint32_t element = 1; element <= decl.array.length; ++element) {
        const uint32_t chosenElement = element % decl.array.length; // element 0 last, for every other index
        chosen[access] = chosenElement;
        if (chosenElement != 0)
            text += "if (" + IndexVariable(access) + " == " + std::to_string(chosenElement) + "u) {";
        else
            text += "{";
        text += EmitSelection(statement, level + 1, chosen) + "}";
        if (chosenElement != 0)
            text += " else ";
    }
    chosen.erase(access);
    return text;
}

// The selection, with for a declaration the variable declared before it, and for a head the
// statement after it testing the condition's variable (a while's loop testing it at the top of
// each iteration).
std::string Lowering::EmitStatement(const Statement& statement, const std::map<size_t, uint32_t>& chosen)
{
    std::string text;
    if (statement.form == Statement::Form::Declaration) {
        for (size_t i = statement.first; i < statement.copyFirst + 1; ++i) {
            if (!Is(i, "const"))
                text += std::string(mTokens[i].text) + " ";
        }
        text += ";";
    }
    const bool head = statement.form == Statement::Form::IfHead || statement.form == Statement::Form::WhileHead;
    if (statement.form == Statement::Form::IfHead)
        text += "{ bool " + ConditionVariable(statement) + ";";
    if (statement.form == Statement::Form::WhileHead)
        text += "while (true) { bool " + ConditionVariable(statement) + ";";
    text += "{";
    for (size_t access : statement.accesses) {
        const Access& written = mAccesses[access];
        text += " uint " + IndexVariable(access) + " = (" + Emit(written.name + 2, written.indexClose, chosen) + ");";
    }
    std::map<size_t, uint32_t> choice = chosen;
    text += " " + EmitSelection(statement, 0, choice) + "}";
    if (!head)
        return text + LineDirective(mTokens[statement.last]);
    const size_t close = statement.copyEnd;
    text += LineDirective(mTokens[close]);
    if (statement.form == Statement::Form::IfHead)
        text += Emit(statement.first, statement.keyword, chosen) + " if (" + ConditionVariable(statement) + ")";
    else
        text += "if (!" + ConditionVariable(statement) + ") break;";
    text += std::string(mSource.substr(mTokens[close].end, mTokens[close + 1].begin - mTokens[close].end));
    return text + Emit(close + 1, statement.last + 1, chosen) + " }" + LineDirective(mTokens[statement.last]);
}

// One buffer per element at consecutive registers, then the functions that select among them.
std::string Lowering::EmitDeclaration(const ArrayDecl& decl) const
{
    std::string text;
    for (uint32_t element = 0; element < decl.array.length; ++element) {
        text += decl.typeText + " " + ElementName(decl, element);
        if (decl.registerLetter != 0)
            text += " : register(" + std::string(1, decl.registerLetter) +
                    std::to_string(decl.registerNumber + element) + decl.registerRest + ")";
        text += "; ";
    }
    for (const auto& [key, shape] : decl.helpers) {
        const auto& [method, arguments] = key;
        const std::string returns = shape.returns == "T" ? decl.elementType : std::string(shape.returns);
        text += returns + " " + HelperName(decl, method) + "(uint index";
        std::string forwarded;
        for (size_t i = 0; i < shape.parameters.size(); ++i) {
            const std::string type = shape.parameters[i] == "T" ? decl.elementType : std::string(shape.parameters[i]);
            text += ", " + type + " p" + std::to_string(i);
            forwarded += (i > 0 ? ", p" : "p") + std::to_string(i);
        }
        text += ") { ";
        for (uint32_t element = 1; element <= decl.array.length; ++element) {
            const uint32_t chosen = element % decl.array.length;
            const std::string call = ElementName(decl, chosen) +
                                     (method == "at" ? "[" + forwarded + "]" : "." + method + "(" + forwarded + ")");
            if (chosen != 0)
                text += "if (index == " + std::to_string(chosen) + "u) ";
            text += returns == "void" ? call + ";" : "return " + call + ";";
            text += chosen != 0 && returns == "void" ? " else " : " ";
        }
        text += "} ";
    }
    return text + std::string(std::count(mSource.begin() + static_cast<std::ptrdiff_t>(mTokens[decl.first].begin),
                                         mSource.begin() + static_cast<std::ptrdiff_t>(mTokens[decl.last].end), '\n'),
                              '\n');
}

bool Lowering::Run(LoweredBufferArrays& lowered, std::string& messages)
{
    if (mSource.find("Buffer") == std::string_view::npos || !Tokenize(mSource, mTokens) || mTokens.empty()) {
        lowered.text = std::string(mSource); // glslang reports unbalanced brackets
        return true;
    }
    FindDeclarations();
    if (mArrays.empty() && mMessages.empty()) {
        lowered.text = std::string(mSource);
        return true;
    }
    FindAccesses();
    FindStatements();
    // The declarations come first but learn the functions they need from the uses after them:
    // a first pass finds those, the second writes the text.
    Emit(0, mTokens.size(), {});
    if (!mMessages.empty()) {
        messages += mMessages;
        return false;
    }
    lowered.text = std::string(mSource.substr(0, mTokens.front().begin)) + Emit(0, mTokens.size(), {}) +
                   std::string(mSource.substr(mTokens.back().end));
    for (const ArrayDecl& decl : mArrays)
        lowered.arrays.push_back(decl.array);
    return true;
}

} // namespace

bool LowerBufferArrays(std::string_view source, const std::string& sourceName, LoweredBufferArrays& lowered,
                       std::string& messages)
{
    Lowering lowering(source, sourceName);
    return lowering.Run(lowered, messages);
}

std::optional<BufferArrayElement> ElementOfBufferArray(const std::vector<BufferArray>& arrays, const std::string& name)
{
    for (const BufferArray& array : arrays) {
        const std::string prefix = array.name + "_";
        const std::string suffix = name.size() > prefix.size() && name.starts_with(prefix) ? name.substr(prefix.size())
                                                                                           : std::string();
        const bool digits = !suffix.empty() && suffix.size() <= 3 &&
                            std::all_of(suffix.begin(), suffix.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        const uint32_t index = digits ? static_cast<uint32_t>(std::strtoul(suffix.c_str(), nullptr, 10)) : 0;
        if (digits && index < array.length)
            return BufferArrayElement {&array, index};
    }
    return std::nullopt;
}

void JoinBufferArrayElements(const std::vector<BufferArray>& arrays, std::vector<ResourceBinding>& resources)
{
    std::vector<ResourceBinding> kept;
    std::vector<const BufferArray*> joined;
    for (ResourceBinding& resource : resources) {
        const std::optional<BufferArrayElement> element = ElementOfBufferArray(arrays, resource.name);
        if (!element) {
            kept.push_back(std::move(resource));
            continue;
        }
        if (std::find(joined.begin(), joined.end(), element->array) != joined.end())
            continue;
        joined.push_back(element->array);
        resource.slot -= std::min(resource.slot, element->index);
        resource.name = element->array->name;
        resource.declaration.arrayLength = element->array->length;
        kept.push_back(std::move(resource));
    }
    resources = std::move(kept);
}

} // namespace hlsl
