// A 1920 x 1080 5 x 5 box blur done by a compute shader, once through the Direct3D 11 stand-in
// and once written by hand in plain GL 4.5 compute, on the same picture.
#pragma once

#include <d3d11.h>
#include <plain_gl.h>

#include <cstdint>
#include <vector>

namespace bench {

constexpr unsigned kBlurWidth = 1920;
constexpr unsigned kBlurHeight = 1080;

// The picture both blur: a fixed pattern of RGBA8 texels, rows from the top.
std::vector<uint32_t> BlurSource();

class D3D11Blur {
public:
    bool Create(const std::vector<uint32_t>& source);
    ~D3D11Blur();
    void Run(); // one dispatch over the picture, finished
    std::vector<uint32_t> Read();

private:
    ID3D11Device* mDevice = nullptr;
    ID3D11DeviceContext* mContext = nullptr;
    ID3D11Texture2D* mSource = nullptr;
    ID3D11Texture2D* mTarget = nullptr;
    ID3D11ShaderResourceView* mSourceView = nullptr;
    ID3D11UnorderedAccessView* mTargetView = nullptr;
    ID3D11ComputeShader* mShader = nullptr;
};

class GlBlur {
public:
    GlBlur() = default;
    ~GlBlur();
    GlBlur(const GlBlur&) = delete;
    GlBlur& operator=(const GlBlur&) = delete;

    bool Create(const std::vector<uint32_t>& source);
    void Run();
    std::vector<uint32_t> Read();

private:
    plain_gl::Context mContext;
    GLuint mSource = 0;
    GLuint mTarget = 0;
    GLuint mProgram = 0;
};

} // namespace bench
