#include "shadow_lookups.h"

#include <cctype>
#include <string>
#include <vector>

namespace hlsl {
namespace {

struct Rewrite {
    const char* samplerType;
    const char* function; // as SPIRV-Cross calls it
    const char* macro;
};

constexpr Rewrite kRewrites[] = {
    {"sampler1DShadow", "texture", "velmora_texture1DShadow"},
    {"sampler1DShadow", "textureLod", "velmora_textureLod1DShadow"},
    {"sampler1DShadow", "textureOffset", "velmora_textureOffset1DShadow"},
    {"sampler1DShadow", "textureLodOffset", "velmora_textureLodOffset1DShadow"},
    {"samplerCubeArrayShadow", "textureGrad", "velmora_textureGradCubeArrayShadow"},
};

const char* const kExtension = "#extension GL_EXT_texture_shadow_lod : enable\n";

// Macros rather than functions, so that an offset stays the constant expression GLSL requires.
const char* const kMacros = R"(#define velmora_texture1DShadow(s, p) texture(s, vec3((p).x, 0.0, (p).y))
#define velmora_textureLod1DShadow(s, p, lod) textureLod(s, vec3((p).x, 0.0, (p).y), lod)
#define velmora_textureOffset1DShadow(s, p, o) textureOffset(s, vec3((p).x, 0.0, (p).y), o)
#define velmora_textureLodOffset1DShadow(s, p, lod, o) textureLodOffset(s, vec3((p).x, 0.0, (p).y), lod, o)
#ifdef GL_EXT_texture_shadow_lod
#define velmora_textureGradCubeArrayShadow(s, p, ref, dx, dy) textureLod(s, p, ref, 0.0)
#else
#define velmora_textureGradCubeArrayShadow(s, p, ref, dx, dy) texture(s, p, ref)
#endif
)";

bool IsIdentifierCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The names of the uniforms of one sampler type the GLSL declares ("uniform <type> <name>;").
std::vector<std::string> UniformsOfType(const std::string& glsl, const std::string& type)
{
    std::vector<std::string> names;
    const std::string declaration = "uniform " + type + " ";
    for (size_t at = glsl.find(declaration); at != std::string::npos; at = glsl.find(declaration, at + 1)) {
        size_t end = at + declaration.size();
        while (end < glsl.size() && IsIdentifierCharacter(glsl[end]))
            ++end;
        names.push_back(glsl.substr(at + declaration.size(), end - at - declaration.size()));
    }
    return names;
}

} // namespace

std::string RewriteShadowLookups(const std::string& glsl)
{
    std::string result = glsl;
    bool rewritten = false;
    for (const Rewrite& rewrite : kRewrites) {
        for (const std::string& name : UniformsOfType(glsl, rewrite.samplerType)) {
            const std::string call = std::string(rewrite.function) + "(" + name + ",";
            const std::string macro = std::string(rewrite.macro) + "(" + name + ",";
            for (size_t at = result.find(call); at != std::string::npos; at = result.find(call, at + 1)) {
                // The whole function name only: "texture(" also ends "velmora_texture(".
                if (at > 0 && IsIdentifierCharacter(result[at - 1]))
                    continue;
                result.replace(at, call.size(), macro);
                rewritten = true;
            }
        }
    }
    if (!rewritten)
        return glsl;
    // The extension right after #version, the macros after the last of the leading directives.
    size_t lineStart = result.find('\n', result.find("#version")) + 1;
    result.insert(lineStart, kExtension);
    while (lineStart < result.size() && (result[lineStart] == '#' || result[lineStart] == '\n'))
        lineStart = result.find('\n', lineStart) + 1;
    result.insert(lineStart, kMacros);
    return result;
}

} // namespace hlsl
