// A variant keeps only the blocks of the created instances its slots select: GL counts every
// std140 block a shader declares against its stage's blocks, referenced or not, so the others
// become plain structures, which the variant's folded switch never reads.
#include "hlsl/glsl_translation.h"

#include <algorithm>

namespace hlsl {
namespace {

// "layout(std140) uniform NAME\n{ members } INSTANCE;" -> "struct NAME\n{ members }; NAME INSTANCE;"
// with the members' layout qualifiers, which structures cannot take, removed.
bool BlockToStructure(std::string& source, const std::string& name)
{
    const std::string head = "layout(std140) uniform " + name + "\n";
    const size_t begin = source.find(head);
    if (begin == std::string::npos)
        return false;
    const size_t close = source.find("\n}", begin);
    const size_t instanceEnd = close == std::string::npos ? close : source.find(';', close);
    if (instanceEnd == std::string::npos)
        return false;
    const std::string instance = source.substr(close + 3, instanceEnd - close - 3);
    std::string body = source.substr(begin + head.size(), close + 2 - begin - head.size());
    for (const std::string qualifier : {"layout(row_major) ", "layout(column_major) "}) {
        for (size_t at = body.find(qualifier); at != std::string::npos; at = body.find(qualifier, at))
            body.erase(at, qualifier.size());
    }
    source.replace(begin, instanceEnd + 1 - begin,
                   "struct " + name + "\n" + body + ";\n" + name + " " + instance + ";");
    return true;
}

} // namespace

void KeepBoundClassData(GlslShader& shader, const std::vector<uint32_t>& slots)
{
    std::vector<GlslUniformBlock> kept;
    for (const GlslUniformBlock& block : shader.uniformBlocks) {
        const bool bound = std::find(slots.begin(), slots.end(), block.classDataSite) != slots.end();
        if (!block.classDataSite || block.flattened || bound || !BlockToStructure(shader.source, block.glName))
            kept.push_back(block);
    }
    shader.uniformBlocks = std::move(kept);
}

} // namespace hlsl
