#include "geometry_streams.h"

#include <spirv_cross/spirv.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace hlsl {
namespace {

constexpr const char* kMergedStream = "velmora_stream";
constexpr const char* kMergedVertex = "velmora_GsVertex";
constexpr const char* kStreamSemantic = "VELMORA_STREAM";
constexpr size_t kMaxStreams = 4;

struct StreamParameter {
    std::string kind; // "Point", "Line" or "Triangle"
    std::string type;
    std::string name;
};

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The bracket that closes the one at open, or npos.
size_t MatchClose(const std::string& text, size_t open)
{
    const char opening = text[open];
    const char closing = opening == '(' ? ')' : opening == '{' ? '}' : ']';
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == opening)
            ++depth;
        else if (text[i] == closing && --depth == 0)
            return i;
    }
    return std::string::npos;
}

size_t SkipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// The identifier starting at at (empty when none starts there); end is where it stops.
std::string IdentifierAt(const std::string& text, size_t at, size_t& end)
{
    end = at;
    if (at > 0 && IsIdentifierChar(text[at - 1]))
        return {};
    while (end < text.size() && IsIdentifierChar(text[end]))
        ++end;
    return text.substr(at, end - at);
}

// Identifiers and single punctuation characters, without the spaces between.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    for (size_t at = SkipSpace(text, 0); at < text.size(); at = SkipSpace(text, at)) {
        size_t end = at;
        std::string identifier = IdentifierAt(text, at, end);
        if (identifier.empty()) {
            tokens.emplace_back(1, text[at]);
            ++at;
        } else {
            tokens.push_back(std::move(identifier));
            at = end;
        }
    }
    return tokens;
}

// "inout PointStream<T> name" (or Line, Triangle), in any spacing.
bool ParseStreamParameter(const std::string& parameter, StreamParameter& stream)
{
    const std::vector<std::string> tokens = Tokens(parameter);
    if (tokens.size() != 6 || tokens[0] != "inout" || tokens[2] != "<" || tokens[4] != ">")
        return false;
    for (const char* kind : {"Point", "Line", "Triangle"}) {
        if (tokens[1] == std::string(kind) + "Stream" && IsIdentifierChar(tokens[3][0]) &&
            IsIdentifierChar(tokens[5][0])) {
            stream = {kind, tokens[3], tokens[5]};
            return true;
        }
    }
    return false;
}

// The index of the stream named name, or npos.
size_t StreamNamed(const std::vector<StreamParameter>& streams, const std::string& name)
{
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].name == name)
            return i;
    }
    return std::string::npos;
}

// The entry point's definition at file scope: the '(' of its parameters and the '{' of its
// body; npos when the source has none.
size_t FindEntryDefinition(const std::string& text, const std::string& entry, size_t& body)
{
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            --depth;
        } else if (depth == 0 && text.compare(i, entry.size(), entry) == 0 &&
                   (i == 0 || !IsIdentifierChar(text[i - 1])) &&
                   (i + entry.size() == text.size() || !IsIdentifierChar(text[i + entry.size()]))) {
            const size_t open = SkipSpace(text, i + entry.size());
            if (open >= text.size() || text[open] != '(')
                continue;
            const size_t close = MatchClose(text, open);
            if (close == std::string::npos)
                return std::string::npos;
            body = SkipSpace(text, close + 1);
            if (body < text.size() && text[body] == '{')
                return open;
            i = close;
        }
    }
    return std::string::npos;
}

// The parameters between the brackets, split at the commas outside nested brackets.
std::vector<std::string> SplitParameters(const std::string& list)
{
    std::vector<std::string> parameters(1);
    int depth = 0;
    for (char c : list) {
        if (c == '(' || c == '[' || c == '<')
            ++depth;
        else if (c == ')' || c == ']' || c == '>')
            --depth;
        if (c == ',' && depth == 0)
            parameters.emplace_back();
        else
            parameters.back() += c;
    }
    return parameters;
}

// Where the entry point's declaration starts: before its return type and attributes.
size_t DeclarationStart(const std::string& text, size_t name)
{
    size_t at = name;
    while (at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1])))
        --at;
    while (at > 0 && IsIdentifierChar(text[at - 1]))
        --at;
    for (;;) {
        size_t before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1])))
            --before;
        if (before == 0 || text[before - 1] != ']')
            return at;
        int depth = 0;
        size_t open = before - 1;
        for (;; --open) {
            if (text[open] == ']')
                ++depth;
            else if (text[open] == '[' && --depth == 0)
                break;
            if (open == 0)
                return at;
        }
        at = open;
    }
}

// The merged vertex, and for each stream the function that makes one from its vertex; on one
// line, so that the compiler's line numbers stay the source's.
std::string MergedDeclarations(const std::vector<StreamParameter>& streams)
{
    std::string text = std::string("struct ") + kMergedVertex + " {";
    for (size_t i = 0; i < streams.size(); ++i)
        text += " " + streams[i].type + " velmora_s" + std::to_string(i) + ";";
    text += std::string(" int velmora_n : ") + kStreamSemantic + "; };";
    for (size_t i = 0; i < streams.size(); ++i) {
        const std::string n = std::to_string(i);
        text += std::string(" ") + kMergedVertex + " velmora_ToStream" + n + "(" + streams[i].type + " v) { " +
                kMergedVertex + " o; o.velmora_s" + n + " = v; o.velmora_n = " + n + "; return o; }";
    }
    return text + " ";
}

// The body with each stream's Append and RestartStrip going to the merged stream.
bool RewriteBody(const std::string& body, const std::vector<StreamParameter>& streams, std::string& rewritten,
                 std::string& error)
{
    rewritten.clear();
    size_t copied = 0;
    for (size_t at = 0; at < body.size();) {
        size_t end = at;
        const std::string identifier = IdentifierAt(body, at, end);
        if (identifier.empty()) {
            ++at;
            continue;
        }
        size_t before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(body[before - 1])))
            --before;
        // A member that happens to share a stream's name is no stream.
        const size_t index = before > 0 && body[before - 1] == '.' ? std::string::npos
                                                                   : StreamNamed(streams, identifier);
        const size_t dot = SkipSpace(body, end);
        size_t methodEnd = dot + 1;
        const std::string method = index != std::string::npos && dot < body.size() && body[dot] == '.'
                                       ? IdentifierAt(body, SkipSpace(body, dot + 1), methodEnd)
                                       : std::string();
        const size_t open = SkipSpace(body, methodEnd);
        if (index == std::string::npos) {
            at = end;
            continue;
        }
        if ((method != "Append" && method != "RestartStrip") || open >= body.size() || body[open] != '(') {
            error = "stream '" + identifier +
                    "' is used other than by its Append and RestartStrip in the entry point; with several streams, "
                    "this compiler takes only those";
            return false;
        }
        rewritten += body.substr(copied, at - copied);
        if (method == "RestartStrip") {
            rewritten += std::string(kMergedStream) + ".RestartStrip(";
            at = copied = open + 1;
            continue;
        }
        const size_t close = MatchClose(body, open);
        if (close == std::string::npos) {
            error = "the Append of stream '" + identifier + "' is not closed";
            return false;
        }
        rewritten += std::string(kMergedStream) + ".Append(velmora_ToStream" + std::to_string(index) + "(";
        // The vertex may itself name a stream, which the same rules take.
        std::string argument;
        if (!RewriteBody(body.substr(open + 1, close - open - 1), streams, argument, error))
            return false;
        rewritten += argument + "))";
        at = copied = close + 1;
    }
    rewritten += body.substr(copied);
    return true;
}

} // namespace

bool MayHaveSeveralStreams(const std::string& source)
{
    size_t streams = 0;
    for (size_t at = source.find("Stream"); at != std::string::npos; at = source.find("Stream", at + 1)) {
        const size_t open = SkipSpace(source, at + 6);
        if (open >= source.size() || source[open] != '<')
            continue;
        for (const std::string kind : {"Point", "Line", "Triangle"}) {
            if (at >= kind.size() && source.compare(at - kind.size(), kind.size(), kind) == 0)
                ++streams;
        }
    }
    return streams >= 2;
}

StreamRewrite MergeStreamParameters(const std::string& preprocessed, const std::string& entryPoint, bool shaderModel5)
{
    StreamRewrite result;
    size_t bodyOpen = 0;
    const size_t open = FindEntryDefinition(preprocessed, entryPoint, bodyOpen);
    if (open == std::string::npos)
        return result;
    const size_t close = MatchClose(preprocessed, open);
    const size_t bodyClose = MatchClose(preprocessed, bodyOpen);
    if (close == std::string::npos || bodyClose == std::string::npos)
        return result;
    const std::vector<std::string> parameters = SplitParameters(preprocessed.substr(open + 1, close - open - 1));
    std::vector<StreamParameter> streams;
    for (const std::string& parameter : parameters) {
        StreamParameter stream;
        if (ParseStreamParameter(parameter, stream))
            streams.push_back(stream);
    }
    if (streams.size() < 2)
        return result;
    result.rewritten = true;
    if (!shaderModel5) {
        result.error = "'" + entryPoint + "' has " + std::to_string(streams.size()) +
                       " output streams; several streams need gs_5_0";
        return result;
    }
    if (streams.size() > kMaxStreams) {
        result.error = "'" + entryPoint + "' has " + std::to_string(streams.size()) +
                       " output streams; a geometry shader has at most 4";
        return result;
    }
    for (const StreamParameter& stream : streams) {
        if (stream.kind != "Point") {
            result.error = "stream '" + stream.name + "' of '" + entryPoint + "' is a " + stream.kind +
                           "Stream; with several output streams, every stream must be a PointStream";
            return result;
        }
    }
    std::string body;
    if (!RewriteBody(preprocessed.substr(bodyOpen, bodyClose + 1 - bodyOpen), streams, body, result.error))
        return result;
    // The first stream parameter becomes the merged stream; the others go, keeping their lines.
    std::string list;
    bool merged = false;
    for (const std::string& parameter : parameters) {
        StreamParameter stream;
        if (!ParseStreamParameter(parameter, stream)) {
            list += (list.empty() ? "" : ",") + parameter;
            continue;
        }
        if (!merged)
            list += std::string(list.empty() ? "" : ",") + "inout PointStream<" + kMergedVertex + "> " + kMergedStream;
        merged = true;
        list += std::string(static_cast<size_t>(std::count(parameter.begin(), parameter.end(), '\n')), '\n');
    }
    size_t name = open;
    while (std::isspace(static_cast<unsigned char>(preprocessed[name - 1])))
        --name;
    const size_t start = DeclarationStart(preprocessed, name - entryPoint.size());
    result.source = preprocessed.substr(0, start) + MergedDeclarations(streams) +
                    preprocessed.substr(start, open + 1 - start) + list + preprocessed.substr(close, bodyOpen - close) +
                    body + preprocessed.substr(bodyClose + 1);
    return result;
}

namespace {

struct Instruction {
    size_t at; // the index of its first word
    uint32_t opcode;
    uint32_t count;
};

std::string StringAt(const std::vector<uint32_t>& words, size_t at, size_t end)
{
    std::string text;
    for (size_t i = at; i < end; ++i) {
        for (int byte = 0; byte < 4; ++byte) {
            const char c = static_cast<char>(words[i] >> (8 * byte));
            if (c == '\0')
                return text;
            text += c;
        }
    }
    return text;
}

size_t StringWords(const std::string& text)
{
    return text.size() / 4 + 1;
}

} // namespace

bool SeparateStreams(std::vector<uint32_t>& spirv, BuiltInStreams& builtIns, std::string& error)
{
    constexpr size_t kHeaderWords = 5;
    std::vector<Instruction> instructions;
    for (size_t at = kHeaderWords; at < spirv.size();) {
        const uint32_t count = spirv[at] >> 16;
        if (count == 0 || at + count > spirv.size()) {
            error = "the compiled geometry shader is malformed";
            return false;
        }
        instructions.push_back({at, spirv[at] & 0xFFFF, count});
        at += count;
    }
    // The stream number's output, and each stream's outputs by their names.
    uint32_t marker = 0;
    std::map<uint32_t, uint32_t> streamOf;
    std::map<uint32_t, uint32_t> intConstants;
    std::set<uint32_t> builtInIds;
    std::map<uint32_t, std::string> semanticOf;
    for (const Instruction& in : instructions) {
        const uint32_t* w = &spirv[in.at];
        if (in.opcode == SpvOpDecorateString && in.count >= 4 && w[2] == SpvDecorationUserSemantic &&
            StringAt(spirv, in.at + 3, in.at + in.count) == kStreamSemantic)
            marker = w[1];
        if (in.opcode == SpvOpName && in.count >= 3) {
            const std::string name = StringAt(spirv, in.at + 2, in.at + in.count);
            const std::string prefix = std::string(kMergedStream) + ".velmora_s";
            if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size() &&
                std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
                streamOf[w[1]] = static_cast<uint32_t>(name[prefix.size()] - '0');
        }
        if (in.opcode == SpvOpConstant && in.count == 4)
            intConstants[w[2]] = w[3];
        if (in.opcode == SpvOpDecorate && in.count >= 3 && w[2] == SpvDecorationBuiltIn)
            builtInIds.insert(w[1]);
        if (in.opcode == SpvOpDecorateString && in.count >= 4 && w[2] == SpvDecorationUserSemantic)
            semanticOf[w[1]] = StringAt(spirv, in.at + 3, in.at + in.count);
    }
    for (uint32_t id : builtInIds)
        streamOf.erase(id); // built-ins, which the streams share, take no stream
    if (marker == 0) {
        error = "the merged output stream has no stream number";
        return false;
    }
    std::vector<uint32_t> out(spirv.begin(), spirv.begin() + kHeaderWords);
    uint32_t stream = UINT32_MAX; // the number stored last in this block
    std::set<uint32_t> storedBuiltIns; // since the last emit
    bool capabilityAdded = false;
    for (const Instruction& in : instructions) {
        const uint32_t* w = &spirv[in.at];
        switch (in.opcode) {
        case SpvOpLabel: stream = UINT32_MAX; break;
        case SpvOpStore:
            if (w[1] == marker) {
                const auto constant = intConstants.find(w[2]);
                stream = constant != intConstants.end() ? w[2] : UINT32_MAX;
                continue;
            }
            if (builtInIds.count(w[1]))
                storedBuiltIns.insert(w[1]);
            break;
        case SpvOpEmitVertex:
            if (stream == UINT32_MAX) {
                error = "cannot tell which output stream an Append writes";
                return false;
            }
            out.push_back((2u << 16) | SpvOpEmitStreamVertex);
            out.push_back(stream);
            for (uint32_t builtIn : storedBuiltIns) {
                if (semanticOf.count(builtIn))
                    builtIns[semanticOf[builtIn]].insert(intConstants[stream]);
            }
            storedBuiltIns.clear();
            continue;
        case SpvOpVariable:
            if (w[2] == marker)
                continue;
            break;
        case SpvOpName:
        case SpvOpDecorate:
        case SpvOpDecorateString:
            if (w[1] == marker)
                continue;
            break;
        case SpvOpEntryPoint: {
            // The interface list follows the name; the stream number leaves it.
            const size_t interface = in.at + 3 + StringWords(StringAt(spirv, in.at + 3, in.at + in.count));
            std::vector<uint32_t> words(spirv.begin() + static_cast<std::ptrdiff_t>(in.at),
                                        spirv.begin() + static_cast<std::ptrdiff_t>(interface));
            for (size_t i = interface; i < in.at + in.count; ++i) {
                if (spirv[i] != marker)
                    words.push_back(spirv[i]);
            }
            words[0] = (static_cast<uint32_t>(words.size()) << 16) | SpvOpEntryPoint;
            out.insert(out.end(), words.begin(), words.end());
            continue;
        }
        default: break;
        }
        out.insert(out.end(), spirv.begin() + static_cast<std::ptrdiff_t>(in.at),
                   spirv.begin() + static_cast<std::ptrdiff_t>(in.at + in.count));
        if (in.opcode == SpvOpCapability && !capabilityAdded) {
            out.push_back((2u << 16) | SpvOpCapability);
            out.push_back(SpvCapabilityGeometryStreams);
            capabilityAdded = true;
        }
        if (in.opcode == SpvOpDecorate && w[2] == SpvDecorationLocation && streamOf.count(w[1])) {
            out.push_back((4u << 16) | SpvOpDecorate);
            out.push_back(w[1]);
            out.push_back(SpvDecorationStream);
            out.push_back(streamOf[w[1]]);
        }
    }
    spirv = std::move(out);
    return true;
}

void AssignBuiltInStreams(const BuiltInStreams& builtIns, std::vector<SignatureElement>& outputs)
{
    std::vector<SignatureElement> assigned;
    for (const SignatureElement& element : outputs) {
        const std::set<uint32_t>* streams = nullptr;
        for (const auto& [semantic, writers] : builtIns) {
            if (element.systemValue && (semantic == element.semanticName ||
                                        semantic == element.semanticName + std::to_string(element.semanticIndex)))
                streams = &writers;
        }
        if (!streams || streams->empty()) {
            assigned.push_back(element);
            continue;
        }
        for (uint32_t stream : *streams) {
            assigned.push_back(element);
            assigned.back().stream = static_cast<uint8_t>(stream);
        }
    }
    outputs = std::move(assigned);
}

} // namespace hlsl
