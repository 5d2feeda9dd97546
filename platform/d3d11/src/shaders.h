// The six shader kinds: each is our byte code, checked for its stage, translated to GLSL and
// compiled as a GL shader object that the program cache links with the others bound.
#pragma once

#include <epoxy/gl.h>
#include <hlsl/bytecode.h>
#include <hlsl/glsl_translation.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "device_child.h"
#include "gl/program_cache.h"

namespace d3d11 {

class ClassLinkage;

// What every shader kind shares. A shader with interface slots is compiled again for each set of
// class instances bound to them (a variant: the slots' specialisation constants set in its
// GLSL), once per set, and kept until the shader goes.
class ShaderCode {
public:
    ShaderCode(hlsl::Bytecode bytecode, hlsl::GlslShader glsl, GLuint shader)
        : mBytecode(std::move(bytecode)), mGlsl(std::move(glsl)), mShader(shader)
    {
    }
    ~ShaderCode();
    ShaderCode(const ShaderCode&) = delete;
    ShaderCode& operator=(const ShaderCode&) = delete;

    // Reads, checks and compiles byte code of one stage; call names the creating call.
    // rasterizedStream: a geometry shader's stream (1 to 3) that GL's stream 0 is to carry.
    static HRESULT Compile(const char* call, hlsl::Stage stage, const void* bytecode, SIZE_T length,
                           std::unique_ptr<ShaderCode>& code, uint32_t rasterizedStream = 0);

    const hlsl::Bytecode& Bytecode() const { return mBytecode; }
    const hlsl::GlslShader& Glsl() const { return mGlsl; }
    GLuint Shader() const { return mShader; }

    // The class linkage the shader was created with (its object id), 0 for none.
    uint64_t LinkageId() const { return mLinkageId; }
    void SetLinkageId(uint64_t id) { mLinkageId = id; }

    // The shader with each interface slot set to the given value (hlsl::ClassLinkageTable);
    // null when the driver refuses it, which is reported once. Call with a GL context current.
    struct Variant {
        uint64_t id = 0; // the program cache's key for it
        hlsl::GlslShader glsl;
        GLuint shader = 0;
    };
    const Variant* VariantFor(const char* call, hlsl::Stage stage, const std::vector<uint32_t>& slots);
    // The ids of every variant made, for the caches built from them.
    std::vector<uint64_t> VariantIds() const;
    // A geometry shader made with stream output; its byte code may be a vertex or domain
    // shader's, which only names what is captured (no GL shader then).
    const gl::StreamOutputDeclaration* StreamOutput() const { return mStreamOutput.get(); }
    void SetStreamOutput(std::unique_ptr<gl::StreamOutputDeclaration> declaration)
    {
        mStreamOutput = std::move(declaration);
    }

private:
    hlsl::Bytecode mBytecode;
    hlsl::GlslShader mGlsl;
    GLuint mShader;
    std::unique_ptr<gl::StreamOutputDeclaration> mStreamOutput;
    uint64_t mLinkageId = 0;
    mutable std::mutex mVariantsMutex; // a deferred context's recorded state may bind it on another thread
    std::map<std::vector<uint32_t>, std::unique_ptr<Variant>> mVariants;
};

template <typename Interface, hlsl::Stage kStage>
class Shader final : public DeviceChild<Interface> {
public:
    static HRESULT Create(Device& device, const char* call, const char* interfaceName, const void* bytecode,
                          SIZE_T length, ID3D11ClassLinkage* linkage, Shader** shader);

    static Shader* Adopt(Device& device, const char* interfaceName, std::unique_ptr<ShaderCode> code)
    {
        return new Shader(device, interfaceName, std::move(code));
    }

    gl::StageCode AsStageCode() const
    {
        if (mCode->Bytecode().stage != kStage)
            return {this->Id(), 0, nullptr, nullptr, mCode->StreamOutput()};
        return {this->Id(), mCode->Shader(), &mCode->Glsl(), &mCode->Bytecode(), mCode->StreamOutput()};
    }
    // The stage code with the interface slots set; a stage without code when the variant fails.
    gl::StageCode AsStageCode(const std::vector<uint32_t>& slots) const
    {
        const ShaderCode::Variant* variant = mCode->VariantFor("SetShader", kStage, slots);
        if (!variant || mCode->Bytecode().stage != kStage)
            return {};
        return {variant->id, variant->shader, &variant->glsl, &mCode->Bytecode(), mCode->StreamOutput()};
    }
    const ShaderCode& Code() const { return *mCode; }

private:
    Shader(Device& device, const char* interfaceName, std::unique_ptr<ShaderCode> code)
        : DeviceChild<Interface>(device, interfaceName), mCode(std::move(code))
    {
    }
    ~Shader() override;

    std::unique_ptr<ShaderCode> mCode;
};

using VertexShader = Shader<ID3D11VertexShader, hlsl::Stage::Vertex>;
using PixelShader = Shader<ID3D11PixelShader, hlsl::Stage::Pixel>;
using GeometryShader = Shader<ID3D11GeometryShader, hlsl::Stage::Geometry>;
using HullShader = Shader<ID3D11HullShader, hlsl::Stage::Hull>;
using DomainShader = Shader<ID3D11DomainShader, hlsl::Stage::Domain>;
using ComputeShader = Shader<ID3D11ComputeShader, hlsl::Stage::Compute>;

} // namespace d3d11
