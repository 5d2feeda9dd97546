#include "program_cache.h"

#include <algorithm>
#include <optional>
#include <string>

#include "../debug_message.h"
#include "shader_object.h"

namespace d3d11::gl {

namespace {

GLint UniformLocation(GLuint program, const std::string& name)
{
    const GLint location = glGetUniformLocation(program, name.c_str());
    return location >= 0 ? location : glGetUniformLocation(program, (name + "[0]").c_str());
}

GLenum UniformType(GLuint program, const std::string& name)
{
    GLuint index = glGetProgramResourceIndex(program, GL_UNIFORM, name.c_str());
    if (index == GL_INVALID_INDEX)
        index = glGetProgramResourceIndex(program, GL_UNIFORM, (name + "[0]").c_str());
    const GLenum property = GL_TYPE;
    GLint type = GL_SAMPLER_2D;
    if (index != GL_INVALID_INDEX)
        glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &property, 1, nullptr, &type);
    return static_cast<GLenum>(type);
}

// Direct3D declares tessellation spacing and winding in the hull shader, GL in the evaluation
// stage: with both bound, the domain shader is translated again for its hull shader.
GLuint DomainShaderForHull(const StageCode& domain, const StageCode& hull, hlsl::GlslShader& glsl)
{
    std::string error;
    if (!hlsl::TranslateDomainToGlsl(*domain.bytecode, *hull.bytecode, glsl, error)) {
        Report("Draw: the domain shader cannot be combined with the hull shader: %s", error.c_str());
        return 0;
    }
    // A variant for class instances carries its interface slots' definitions after the version
    // line; the new translation keeps them.
    const std::string& bound = domain.glsl->source;
    const size_t first = bound.find('\n') + 1;
    size_t end = first;
    while (bound.compare(end, 31, "#define SPIRV_CROSS_CONSTANT_ID") == 0)
        end = bound.find('\n', end) + 1;
    glsl.source.insert(glsl.source.find('\n') + 1, bound, first, end - first);
    const GLuint shader = CompileShader(hlsl::Stage::Domain, glsl.source, error);
    if (!shader)
        Report("Draw: the driver rejected the domain shader for this hull shader: %s", error.c_str());
    return shader;
}

// The last stage before the rasterizer, which stream output captures.
hlsl::Stage CapturingStage(const std::array<StageCode, kStageCount>& stages)
{
    for (hlsl::Stage stage : {hlsl::Stage::Geometry, hlsl::Stage::Domain}) {
        if (stages[static_cast<size_t>(stage)].shader)
            return stage;
    }
    return hlsl::Stage::Vertex;
}

// A pixel shader that reads the index a geometry shader writes (SV_RenderTargetArrayIndex) gets
// it as written, not as brought into the targets' layers: both are compiled again to pass it
// through a varying after the geometry shader's outputs (made: the new shaders), and the location
// is returned. A geometry shader with stream output is compiled again for the capture anyway, so
// only the pixel shader is made here; the varying is not captured, as stream output names the
// varyings it takes. Nothing is made when the stages do not both take part or no location is left.
std::optional<uint32_t> PassWrittenLayer(StageCode& geometry, StageCode& pixel, std::array<GLuint, 2>& made)
{
    if (!geometry.shader || !pixel.shader || !geometry.glsl || !pixel.glsl ||
        (geometry.streamOutput && !geometry.streamOutput->rasterizes) || geometry.glsl->layerRangeUniform.empty() ||
        !pixel.glsl->readsLayer)
        return std::nullopt;
    uint32_t location = 0;
    for (const hlsl::GlslOutput& output : geometry.glsl->outputs)
        location = std::max(location, output.location + 1);
    // Direct3D's geometry shader has 32 output registers, GL's 32 vec4 locations here.
    constexpr uint32_t kLocations = 32;
    if (location >= kLocations)
        return std::nullopt;
    std::string error;
    if (!geometry.streamOutput)
        made[0] = CompileShader(hlsl::Stage::Geometry, hlsl::WithWrittenLayerLocation(geometry.glsl->source, location),
                                error);
    made[1] = CompileShader(hlsl::Stage::Pixel, hlsl::WithWrittenLayerLocation(pixel.glsl->source, location), error);
    if ((!made[0] && !geometry.streamOutput) || !made[1]) {
        Report("Draw: the shaders that pass on SV_RenderTargetArrayIndex were rejected (%s); the pixel shader reads "
               "the index brought into range",
               error.c_str());
        glDeleteShader(made[0]);
        glDeleteShader(made[1]);
        made = {0, 0};
        return std::nullopt;
    }
    if (made[0])
        geometry.shader = made[0];
    pixel.shader = made[1];
    return location;
}

// The capturing stage compiled again from source with the copies stream output reads, and the
// varyings it captures set on the program; 0 (reported) when the declaration does not fit the
// stage.
GLuint PrepareCapture(GLuint program, const StreamOutputDeclaration& declaration, StageCode& stage, hlsl::Stage kind,
                      const std::string& source)
{
    CapturePlan plan;
    std::string error;
    if (!stage.bytecode || !PlanCapture(declaration, *stage.bytecode, *stage.glsl, plan, error)) {
        Report("Draw: the stream-output declaration does not fit the bound shaders: %s", error.c_str());
        return 0;
    }
    const GLuint shader = CompileShader(kind, source, error, &plan.glsl);
    if (!shader) {
        Report("Draw: the driver rejected the shader with stream output: %s", error.c_str());
        return 0;
    }
    std::vector<const char*> names;
    for (const std::string& varying : plan.varyings)
        names.push_back(varying.c_str());
    glTransformFeedbackVaryings(program, static_cast<GLsizei>(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
    return shader;
}

Program Link(std::array<StageCode, kStageCount> stages)
{
    Program program;
    StageCode& domain = stages[static_cast<size_t>(hlsl::Stage::Domain)];
    const StageCode& hull = stages[static_cast<size_t>(hlsl::Stage::Hull)];
    hlsl::GlslShader domainGlsl;
    GLuint domainForHull = 0;
    if (domain.shader && hull.shader) {
        domainForHull = DomainShaderForHull(domain, hull, domainGlsl);
        if (!domainForHull)
            return program;
        domain.shader = domainForHull;
        domain.glsl = &domainGlsl;
    }
    std::array<GLuint, 2> writtenLayerShaders {};
    const std::optional<uint32_t> writtenLayer = PassWrittenLayer(stages[static_cast<size_t>(hlsl::Stage::Geometry)],
                                                                  stages[static_cast<size_t>(hlsl::Stage::Pixel)],
                                                                  writtenLayerShaders);
    const GLuint name = glCreateProgram();
    const StreamOutputDeclaration* streamOutput = stages[static_cast<size_t>(hlsl::Stage::Geometry)].streamOutput;
    GLuint captureShader = 0;
    if (streamOutput) {
        // Nothing reaches the pixel shader, so it is left out and need not link with a stream
        // it does not read.
        if (!streamOutput->rasterizes)
            stages[static_cast<size_t>(hlsl::Stage::Pixel)] = StageCode {};
        const hlsl::Stage capturing = CapturingStage(stages);
        StageCode& captured = stages[static_cast<size_t>(capturing)];
        const std::string source = writtenLayer && capturing == hlsl::Stage::Geometry
                                       ? hlsl::WithWrittenLayerLocation(captured.glsl->source, *writtenLayer)
                                       : captured.glsl->source;
        captureShader = PrepareCapture(name, *streamOutput, captured, capturing, source);
        if (!captureShader) {
            glDeleteProgram(name);
            if (domainForHull)
                glDeleteShader(domainForHull);
            return program;
        }
        stages[static_cast<size_t>(capturing)].shader = captureShader;
    }
    for (const StageCode& stage : stages) {
        if (stage.shader)
            glAttachShader(name, stage.shader);
    }
    glLinkProgram(name);
    // The program keeps what it needs of the shaders made for it.
    if (domainForHull)
        glDeleteShader(domainForHull);
    if (captureShader)
        glDeleteShader(captureShader);
    for (GLuint shader : writtenLayerShaders)
        glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(name, length, nullptr, log.data());
        Report("Draw: the bound shaders do not link together: %s", log.c_str());
        glDeleteProgram(name);
        return program;
    }
    program.name = name;
    if (streamOutput) {
        program.capturesStreamOutput = true;
        program.streamOutputStrides = streamOutput->strides;
        program.streamOutputStreams = streamOutput->streams;
        program.swappedStream = streamOutput->swappedStream;
        program.rasterizes = streamOutput->rasterizes;
        const auto bytecodeOf = [&](hlsl::Stage stage) {
            const StageCode& code = stages[static_cast<size_t>(stage)];
            return code.shader ? code.bytecode : nullptr;
        };
        program.capturedPrimitive = CapturedPrimitive(bytecodeOf(hlsl::Stage::Geometry), bytecodeOf(hlsl::Stage::Hull),
                                                      bytecodeOf(hlsl::Stage::Domain));
    }
    // The last stage before the rasterizer turns clip space upside down (see CompileShader).
    for (hlsl::Stage last : {hlsl::Stage::Geometry, hlsl::Stage::Domain, hlsl::Stage::Vertex}) {
        if (!stages[static_cast<size_t>(last)].shader)
            continue;
        const GLint flip = glGetUniformLocation(name, FlipYUniform(last));
        if (flip >= 0)
            glProgramUniform1f(name, flip, -1.0f);
        break;
    }
    std::vector<std::string> unitNames;
    for (size_t stage = 0; stage < kStageCount; ++stage) {
        const hlsl::GlslShader* glsl = stages[stage].glsl;
        if (!glsl)
            continue;
        for (const hlsl::GlslUniformBlock& block : glsl->uniformBlocks) {
            if (!block.flattened)
                continue;
            const GLint location = UniformLocation(name, block.glName);
            if (location >= 0)
                program.flattened.push_back(
                    {static_cast<uint8_t>(stage), block.slot, location, static_cast<GLsizei>(block.vec4Count), 0, 0});
        }
        for (const hlsl::GlslVolumeImage& volume : glsl->volumeImages) {
            for (uint32_t element = 0; element < volume.arraySize; ++element) {
                const std::string uniform = volume.arraySize > 1
                                                ? volume.rangeUniform + "[" + std::to_string(element) + "]"
                                                : volume.rangeUniform;
                const GLint location = glGetUniformLocation(name, uniform.c_str());
                if (location >= 0)
                    program.volumeRanges.push_back({volume.slot + element, location});
            }
        }
        if (!glsl->layerRangeUniform.empty()) {
            program.layerRange.location = glGetUniformLocation(name, glsl->layerRangeUniform.c_str());
            program.writesLayer = program.layerRange.location >= 0;
        }
        const hlsl::Bytecode* bytecode = stages[stage].bytecode;
        if (bytecode && !FindClassDataBlocks(name, static_cast<uint8_t>(stage), *glsl, *bytecode, program.classData)) {
            glDeleteProgram(name);
            return Program {};
        }
        for (const hlsl::GlslStorageBlock& block : glsl->storageBlocks) {
            const GLuint index = glGetProgramResourceIndex(name, GL_SHADER_STORAGE_BLOCK, block.glName.c_str());
            if (index == GL_INVALID_INDEX)
                continue;
            const auto binding = kFirstShaderResourceStorageBinding + static_cast<GLuint>(program.storageBlocks.size());
            glShaderStorageBlockBinding(name, index, binding);
            program.storageBlocks.push_back({static_cast<uint8_t>(stage), block.slot, binding});
        }
        for (const hlsl::GlslSampler& sampler : glsl->samplers) {
            // An array takes one unit per element, each reading the next t# register.
            for (uint32_t element = 0; element < sampler.arraySize; ++element) {
                const std::string uniform = sampler.arraySize > 1 ? sampler.glName + "[" + std::to_string(element) + "]"
                                                                  : sampler.glName;
                // An element the GLSL compiler dropped has no location; asking for "name[1][0]"
                // would give the first element's.
                const GLint location = sampler.arraySize > 1 ? glGetUniformLocation(name, uniform.c_str())
                                                             : UniformLocation(name, uniform);
                if (location < 0)
                    continue;
                // A name seen in an earlier stage is the same GL uniform and keeps its unit.
                if (std::find(unitNames.begin(), unitNames.end(), uniform) != unitNames.end())
                    continue;
                const auto unit = static_cast<GLuint>(unitNames.size());
                unitNames.push_back(uniform);
                glProgramUniform1i(name, location, static_cast<GLint>(unit));
                program.samplers.push_back({static_cast<uint8_t>(stage), sampler.textureSlot + element,
                                            sampler.samplerSlot, unit, UniformType(name, uniform)});
                if (bytecode)
                    MarkClassMember(*bytecode, program.samplers.back());
            }
        }
    }
    return program;
}

} // namespace

Program* ProgramCache::Get(const std::array<StageCode, kStageCount>& stages)
{
    Key key {};
    for (size_t i = 0; i < kStageCount; ++i)
        key[i] = stages[i].id;
    auto found = mPrograms.find(key);
    if (found == mPrograms.end())
        found = mPrograms.emplace(key, Link(stages)).first;
    return &found->second;
}

void ProgramCache::Forget(uint64_t shaderId)
{
    for (auto it = mPrograms.begin(); it != mPrograms.end();) {
        if (std::find(it->first.begin(), it->first.end(), shaderId) != it->first.end()) {
            glDeleteProgram(it->second.name);
            it = mPrograms.erase(it);
        } else {
            ++it;
        }
    }
}

void ProgramCache::Clear()
{
    for (auto& entry : mPrograms)
        glDeleteProgram(entry.second.name);
    mPrograms.clear();
}

} // namespace d3d11::gl
