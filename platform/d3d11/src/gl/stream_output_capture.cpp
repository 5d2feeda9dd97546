/*
 * Turns a stream-output declaration into the GLSL a capturing stage gains and the varyings list GL
 * captures by. PlanCapture walks the declaration slot by slot, asks SourceOf which GLSL variable
 * holds each entry, and emits an output, a copy statement and a varying that share one name.
 * CapturedPrimitive is independent of that: it reads the SPIR-V execution modes of the bound
 * stages to find which primitive they produce.
 */
#include "stream_output_capture.h"

#include <algorithm>

namespace d3d11::gl {

namespace {

const char* ScalarType(hlsl::ComponentType type)
{
    switch (type) {
    case hlsl::ComponentType::UInt32: return "uint";
    case hlsl::ComponentType::SInt32: return "int";
    default: return "float";
    }
}

std::string VectorType(hlsl::ComponentType type, uint32_t count)
{
    if (count == 1)
        return ScalarType(type);
    const char* prefix = type == hlsl::ComponentType::UInt32   ? "uvec"
                         : type == hlsl::ComponentType::SInt32 ? "ivec"
                                                               : "vec";
    return prefix + std::to_string(count);
}

// The GLSL that holds an output: gl_Position for SV_Position, the named output otherwise.
bool SourceOf(const StreamOutputEntry& entry, const hlsl::Bytecode& bytecode, const hlsl::GlslShader& glsl,
              const hlsl::SignatureElement*& element, std::string& name, std::string& error)
{
    // The match needs name, index and stream, because geometry shader outputs on different streams
    // may share a semantic. Should several match, the last is taken.
    element = nullptr;
    for (const hlsl::SignatureElement& output : bytecode.outputs) {
        if (output.semanticName == entry.semanticName && output.semanticIndex == entry.semanticIndex &&
            output.stream == entry.stream)
            element = &output;
    }
    const std::string semantic = entry.semanticName + std::to_string(entry.semanticIndex);
    if (!element) {
        error = "the capturing stage writes no " + semantic;
        return false;
    }
    if (element->systemValue) {
        // Position is the one system value with a source here; any other makes the plan fail with
        // a message.
        if (entry.semanticName != "SV_POSITION") {
            error = "system value " + semantic + " cannot be captured on this device";
            return false;
        }
        name = "gl_Position";
        return true;
    }
    // Ordinary outputs are paired by number: the signature's register index must equal the GLSL
    // output's location.
    for (const hlsl::GlslOutput& output : glsl.outputs) {
        if (output.location == element->registerIndex) {
            name = output.glName;
            return true;
        }
    }
    error = "output " + semantic + " is not a plain vector output and cannot be captured on this device";
    return false;
}

void AddSkip(uint32_t components, std::vector<std::string>& varyings)
{
    // GL's skip names cover one to four components, so longer gaps are split: 6 becomes
    // gl_SkipComponents4 and then gl_SkipComponents2. Zero adds nothing.
    for (; components > 0; components -= std::min(components, 4u))
        varyings.push_back("gl_SkipComponents" + std::to_string(std::min(components, 4u)));
}

// SPIR-V's numbers for the execution modes that say what primitives leave a stage.
constexpr uint32_t kOpExecutionMode = 16;
constexpr uint32_t kModePointMode = 10;
constexpr uint32_t kModeIsolines = 25;
constexpr uint32_t kModeOutputPoints = 27;
constexpr uint32_t kModeOutputLineStrip = 28;
constexpr uint32_t kModeOutputTriangleStrip = 29;
constexpr size_t kSpirvHeaderWords = 5;

template <typename Visit>
void ForEachExecutionMode(const hlsl::Bytecode& bytecode, Visit visit)
{
    const std::vector<uint32_t>& words = bytecode.spirv;
    // A SPIR-V instruction's first word holds its length in words in the high half and its opcode
    // in the low half: 0x00030010 is a three-word OpExecutionMode. The mode is the third word,
    // after the entry point.
    for (size_t at = kSpirvHeaderWords; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        // A zero length would never advance, and a length past the end would read outside the
        // words, so either ends the walk.
        if (count == 0 || at + count > words.size())
            return;
        if ((words[at] & 0xFFFF) == kOpExecutionMode && count >= 3)
            visit(words[at + 2]);
        at += count;
    }
}

} // namespace

GLenum CapturedPrimitive(const hlsl::Bytecode* geometry, const hlsl::Bytecode* hull, const hlsl::Bytecode* domain)
{
    GLenum primitive = 0;
    // A geometry shader comes after tessellation, so its output mode alone decides and the other
    // stages are not looked at. Strips are captured as separate lines or triangles, hence GL_LINES
    // and GL_TRIANGLES.
    if (geometry) {
        ForEachExecutionMode(*geometry, [&](uint32_t mode) {
            if (mode == kModeOutputPoints)
                primitive = GL_POINTS;
            else if (mode == kModeOutputLineStrip)
                primitive = GL_LINES;
            else if (mode == kModeOutputTriangleStrip)
                primitive = GL_TRIANGLES;
        });
        return primitive;
    }
    if (!domain)
        return 0;
    primitive = GL_TRIANGLES;
    // The tessellation modes may stand in either stage, so both are read. Point mode wins over
    // isolines in whatever order they appear, and triangles remain when neither is found.
    for (const hlsl::Bytecode* stage : {hull, domain}) {
        if (!stage)
            continue;
        ForEachExecutionMode(*stage, [&](uint32_t mode) {
            if (mode == kModeIsolines && primitive != GL_POINTS)
                primitive = GL_LINES;
            else if (mode == kModePointMode)
                primitive = GL_POINTS;
        });
    }
    return primitive;
}

bool PlanCapture(const StreamOutputDeclaration& declaration, const hlsl::Bytecode& bytecode,
                 const hlsl::GlslShader& glsl, CapturePlan& plan, std::string& error)
{
    plan = {};
    size_t lastSlot = 0;
    // Slots after the last one with a stride get no gl_NextBuffer, but an empty slot between used
    // ones does. Strides of 16, 0, 8, 0 give two separators before slot 2's varyings, which keeps
    // slot 2 on buffer binding 2.
    for (size_t slot = 0; slot < kStreamOutputSlots; ++slot) {
        if (declaration.strides[slot])
            lastSlot = slot;
    }
    for (size_t slot = 0; slot <= lastSlot; ++slot) {
        if (slot > 0)
            plan.varyings.push_back("gl_NextBuffer");
        // Counted in 4-byte components, gaps included, to find the padding at the end of the slot.
        uint32_t written = 0;
        for (size_t i = 0; i < declaration.entries.size(); ++i) {
            const StreamOutputEntry& entry = declaration.entries[i];
            if (entry.outputSlot != slot)
                continue;
            written += entry.componentCount;
            if (entry.semanticName.empty()) {
                AddSkip(entry.componentCount, plan.varyings);
                continue;
            }
            const hlsl::SignatureElement* element = nullptr;
            std::string source;
            if (!SourceOf(entry, bytecode, glsl, element, source, error))
                return false;
            // The entry's place in the whole declaration makes the name unique across slots and
            // streams.
            const std::string copy = "velmora_so" + std::to_string(i);
            const std::string type = VectorType(element->componentType, entry.componentCount);
            // Only a geometry shader has streams; the other stages write stream 0.
            if (bytecode.stage == hlsl::Stage::Geometry)
                plan.glsl.declarations += "layout(stream = " +
                                          std::to_string(GlStream(entry.stream, declaration.swappedStream)) + ") ";
            plan.glsl.declarations += "out " + type + " " + copy + ";\n";
            // The copy is filed under the GL stream, matching the layout qualifier, so it runs
            // when that stream's vertex is emitted. Start component 1 with a count of 2 selects
            // "yz".
            plan.glsl.copies[GlStream(entry.stream, declaration.swappedStream)].push_back(
                copy + " = " + source + "." + std::string("xyzw").substr(entry.startComponent, entry.componentCount));
            plan.varyings.push_back(copy);
        }
        // A 32-byte stride is 8 components; with 6 written, 2 are skipped so that the next vertex
        // starts at the right byte.
        AddSkip(declaration.strides[slot] / 4 - written, plan.varyings);
    }
    return true;
}

} // namespace d3d11::gl
