#include "view_ranges.h"

#include <algorithm>
#include <cctype>

#include "resource_slots.h"

namespace hlsl {
namespace {

constexpr const char* kVolumeHelpers = R"(ivec3 velmora_VolumeTexel(ivec3 texel, ivec2 range)
{
    return ivec3(texel.xy, uint(texel.z) < uint(range.y) ? texel.z + range.x : -1);
}
ivec3 velmora_VolumeSize(ivec3 size, ivec2 range)
{
    return ivec3(size.xy, range.y);
}
)";

constexpr const char* kLayerUniform = "velmora_LayerRange";

constexpr const char* kLayerHelpers = R"(uniform ivec2 velmora_LayerRange = ivec2(0, 2048);
#ifdef VELMORA_WRITTEN_LAYER_LOCATION
layout(location = VELMORA_WRITTEN_LAYER_LOCATION) flat out int velmora_WrittenLayer;
#endif
int velmora_Layer(int index)
{
#ifdef VELMORA_WRITTEN_LAYER_LOCATION
    velmora_WrittenLayer = index;
#endif
    return (uint(index) < uint(velmora_LayerRange.y) ? index : 0) + velmora_LayerRange.x;
}
)";

// The same uniform in the pixel shader is the program's one, which the geometry shader's draws
// set; with the written index passed on, that is read instead.
constexpr const char* kLayerReadHelpers = R"(uniform ivec2 velmora_LayerRange = ivec2(0, 2048);
#ifdef VELMORA_WRITTEN_LAYER_LOCATION
layout(location = VELMORA_WRITTEN_LAYER_LOCATION) flat in int velmora_WrittenLayer;
#endif
int velmora_ViewLayer()
{
#ifdef VELMORA_WRITTEN_LAYER_LOCATION
    return velmora_WrittenLayer;
#else
    return gl_Layer - velmora_LayerRange.x;
#endif
}
)";

bool IsIdentifierCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

size_t SkipSpaces(const std::string& text, size_t at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// Where the expression starting at `at` ends: the first ',', ')', ']' or ';' outside brackets.
size_t ExpressionEnd(const std::string& text, size_t at)
{
    int depth = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth == 0)
                return at;
            --depth;
        } else if ((c == ',' || c == ';') && depth == 0) {
            return at;
        }
    }
    return std::string::npos;
}

// Declarations go after the leading preprocessor lines (#version, #extension and the like).
std::string InsertDeclarations(const std::string& glsl, const std::string& declarations)
{
    size_t at = 0;
    while (at < glsl.size() && (glsl[at] == '#' || glsl[at] == '\n')) {
        const size_t end = glsl.find('\n', at);
        at = end == std::string::npos ? glsl.size() : end + 1;
    }
    return glsl.substr(0, at) + declarations + glsl.substr(at);
}

// The image built-in calls (imageLoad, imageStore, imageAtomic*, imageSize) whose image argument
// is glName or an element of it: where each call's name starts.
std::vector<size_t> CallsOn(const std::string& glsl, const std::string& glName)
{
    std::vector<size_t> calls;
    for (size_t at = glsl.find("image"); at != std::string::npos; at = glsl.find("image", at + 1)) {
        if (at > 0 && IsIdentifierCharacter(glsl[at - 1]))
            continue;
        size_t open = at + 5;
        while (open < glsl.size() && IsIdentifierCharacter(glsl[open]))
            ++open;
        if (open >= glsl.size() || glsl[open] != '(')
            continue;
        const size_t argument = SkipSpaces(glsl, open + 1);
        const size_t after = argument + glName.size();
        if (glsl.compare(argument, glName.size(), glName) == 0 && after < glsl.size() &&
            !IsIdentifierCharacter(glsl[after]))
            calls.push_back(at);
    }
    return calls;
}

// Rewrites the call at `call`: the texel it addresses goes through the range, and imageSize
// reports the range's size as the depth.
void RewriteCall(std::string& glsl, size_t call, const std::string& glName)
{
    const size_t open = glsl.find('(', call);
    const size_t image = SkipSpaces(glsl, open + 1);
    const size_t imageEnd = ExpressionEnd(glsl, image);
    if (imageEnd == std::string::npos)
        return;
    // An element of an array reads the range of the same element.
    const std::string element = glsl.substr(image + glName.size(), imageEnd - image - glName.size());
    const std::string range = VolumeRangeUniform(glName) + element;
    if (glsl.compare(call, open - call, "imageSize") == 0) {
        if (glsl[imageEnd] != ')')
            return;
        const std::string size = glsl.substr(call, imageEnd + 1 - call);
        glsl.replace(call, size.size(), "velmora_VolumeSize(" + size + ", " + range + ")");
        return;
    }
    if (glsl[imageEnd] != ',')
        return;
    const size_t texel = SkipSpaces(glsl, imageEnd + 1);
    const size_t texelEnd = ExpressionEnd(glsl, texel);
    if (texelEnd == std::string::npos)
        return;
    glsl.insert(texelEnd, ", " + range + ")");
    glsl.insert(texel, "velmora_VolumeTexel(");
}

} // namespace

std::vector<VolumeImage> NameVolumeImages(spvc_compiler compiler, spvc_resources resources, const std::string& prefix,
                                          GlslShader& shader)
{
    std::vector<VolumeImage> volumes;
    const spvc_reflected_resource* images = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STORAGE_IMAGE, &images, &count);
    for (size_t i = 0; i < count; ++i) {
        const spvc_type type = spvc_compiler_get_type_handle(compiler, images[i].type_id);
        if (spvc_type_get_image_dimension(type) != SpvDim3D)
            continue;
        GlslVolumeImage volume;
        volume.slot = SlotOfBinding(spvc_compiler_get_decoration(compiler, images[i].id, SpvDecorationBinding));
        if (spvc_type_get_num_array_dimensions(type) == 1)
            volume.arraySize = spvc_type_get_array_dimension(type, 0);
        const std::string name = prefix + "volume_u" + std::to_string(volume.slot);
        spvc_compiler_set_name(compiler, images[i].id, name.c_str());
        volume.rangeUniform = VolumeRangeUniform(name);
        volumes.push_back({name, volume.arraySize});
        shader.volumeImages.push_back(volume);
    }
    return volumes;
}

std::string VolumeRangeUniform(const std::string& glName)
{
    return "velmora_WSlices_" + glName;
}

std::string ApplyVolumeRanges(const std::string& glsl, const std::vector<VolumeImage>& volumes)
{
    if (volumes.empty())
        return glsl;
    std::string rewritten = glsl;
    std::string declarations;
    for (const VolumeImage& volume : volumes) {
        // Each rewrite changes only the text from its call on, so the calls are taken last first:
        // a call nested in another's arguments is rewritten before the one around it.
        std::vector<size_t> calls = CallsOn(rewritten, volume.glName);
        std::reverse(calls.begin(), calls.end());
        for (size_t call : calls)
            RewriteCall(rewritten, call, volume.glName);
        const std::string name = VolumeRangeUniform(volume.glName);
        if (volume.arraySize > 1) {
            const std::string count = std::to_string(volume.arraySize);
            std::string initial;
            for (uint32_t i = 0; i < volume.arraySize; ++i)
                initial += std::string(i ? ", " : "") + "ivec2(0, 2048)";
            declarations += "uniform ivec2 " + name + "[" + count + "] = ivec2[" + count + "](" + initial + ");\n";
        } else {
            declarations += "uniform ivec2 " + name + " = ivec2(0, 2048);\n";
        }
    }
    return InsertDeclarations(rewritten, declarations + kVolumeHelpers);
}

const char* LayerRangeUniform()
{
    return kLayerUniform;
}

std::string ApplyLayerRange(const std::string& glsl, bool& writesLayer)
{
    writesLayer = false;
    const std::string assignment = "gl_Layer = ";
    std::string rewritten = glsl;
    for (size_t at = rewritten.find(assignment); at != std::string::npos;
         at = rewritten.find(assignment, at + assignment.size())) {
        if (at > 0 && IsIdentifierCharacter(rewritten[at - 1]))
            continue;
        const size_t value = at + assignment.size();
        const size_t end = ExpressionEnd(rewritten, value);
        if (end == std::string::npos || rewritten[end] != ';')
            continue;
        rewritten.insert(end, 1, ')');
        rewritten.insert(value, "velmora_Layer(");
        writesLayer = true;
    }
    return writesLayer ? InsertDeclarations(rewritten, kLayerHelpers) : glsl;
}

std::string WithWrittenLayerLocation(const std::string& glsl, uint32_t location)
{
    const size_t version = glsl.find('\n') + 1;
    return glsl.substr(0, version) + "#define VELMORA_WRITTEN_LAYER_LOCATION " + std::to_string(location) + "\n" +
           glsl.substr(version);
}

std::string ApplyLayerRead(const std::string& glsl, bool& readsLayer)
{
    const std::string name = "gl_Layer";
    std::string rewritten = glsl;
    readsLayer = false;
    for (size_t at = rewritten.find(name); at != std::string::npos; at = rewritten.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at > 0 && IsIdentifierCharacter(rewritten[at - 1])) ||
            (end < rewritten.size() && IsIdentifierCharacter(rewritten[end])))
            continue;
        rewritten.replace(at, name.size(), "velmora_ViewLayer()");
        readsLayer = true;
    }
    return readsLayer ? InsertDeclarations(rewritten, kLayerReadHelpers) : glsl;
}

} // namespace hlsl
