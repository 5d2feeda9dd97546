/*
 * Makes the picture that both blurs share and blurs it with an OpenGL compute shader. Create
 * builds the program and both textures, Run binds them and dispatches, and Read fetches the
 * target. Run and Read first make this object's context current, since another one may have been
 * used in between.
 */
#include "compute_blur.h"

namespace bench {

namespace {

const char* const kWho = "bench_compute_blur";

const char* const kBlurShader = R"(#version 450
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D source;
layout(binding = 0, rgba8) uniform writeonly image2D target;
void main()
{
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    if (id.x >= 1920 || id.y >= 1080)
        return;
    vec4 sum = vec4(0);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            sum += texelFetch(source, clamp(id + ivec2(dx, dy), ivec2(0), ivec2(1919, 1079)), 0);
    imageStore(target, id, sum / 25.0);
}
)";

} // namespace

std::vector<uint32_t> BlurSource()
{
    std::vector<uint32_t> pixels(size_t {kBlurWidth} * kBlurHeight);
    uint32_t seed = 2026;
    for (uint32_t& pixel : pixels) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined and the same on
        // each call.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is alpha on a little-endian machine, so each texel is opaque.
        pixel = seed | 0xFF000000u;
    }
    return pixels;
}

bool GlBlur::Create(const std::vector<uint32_t>& source)
{
    if (!mContext.Create(kWho, 1, 1))
        return false;
    // Nothing after the link returns false, so a non-zero mProgram tells the destructor that the
    // textures were made too.
    mProgram = plain_gl::LinkProgram(kWho, {{GL_COMPUTE_SHADER, {kBlurShader}}});
    if (!mProgram)
        return false;
    glCreateTextures(GL_TEXTURE_2D, 1, &mSource);
    glTextureStorage2D(mSource, 1, GL_RGBA8, kBlurWidth, kBlurHeight);
    glTextureSubImage2D(mSource, 0, 0, 0, kBlurWidth, kBlurHeight, GL_RGBA, GL_UNSIGNED_BYTE, source.data());
    glTextureParameteri(mSource, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(mSource, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glCreateTextures(GL_TEXTURE_2D, 1, &mTarget);
    glTextureStorage2D(mTarget, 1, GL_RGBA8, kBlurWidth, kBlurHeight);
    return true;
}

GlBlur::~GlBlur()
{
    if (!mProgram)
        return; // nothing was made in the context
    mContext.MakeCurrent();
    glDeleteTextures(1, &mSource);
    glDeleteTextures(1, &mTarget);
    glDeleteProgram(mProgram);
}

void GlBlur::Run()
{
    mContext.MakeCurrent();
    glUseProgram(mProgram);
    glBindTextureUnit(0, mSource);
    glBindImageTexture(0, mTarget, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
    glDispatchCompute((kBlurWidth + 15) / 16, (kBlurHeight + 15) / 16, 1);
    // Image writes are not ordered against later reads by themselves: the barrier makes them
    // visible to the fetch in Read, and glFinish holds the caller until the GPU is done.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glFinish();
}

std::vector<uint32_t> GlBlur::Read()
{
    mContext.MakeCurrent();
    std::vector<uint32_t> pixels(size_t {kBlurWidth} * kBlurHeight);
    glGetTextureImage(mTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(pixels.size() * 4), pixels.data());
    return pixels;
}

} // namespace bench
