// Textures from files on the Direct3D 11 stand-in's device: descriptions as D3DX11's defaults
// make them, texels read back the right way up, and the failures' result codes and messages.
#include <d3dx11.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "d3d11_test_support.h"

namespace {

using d3d11_test::Ref;
using d3d11_test::Rgba;
using ::testing::HasSubstr;

class TextureFromFile : public d3d11_test::DeviceTest {
protected:
    // The view's texture and its description.
    D3D11_TEXTURE2D_DESC Describe(ID3D11ShaderResourceView* view, Ref<ID3D11Texture2D>& texture)
    {
        Ref<ID3D11Resource> resource;
        view->GetResource(&resource);
        EXPECT_EQ(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)), S_OK);
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        return desc;
    }
};

struct LoadedFile {
    const char* name;
    const char* path;
    UINT width;
    UINT height;
    UINT mipLevels;
    DXGI_FORMAT format;
};

class LoadFile : public TextureFromFile, public ::testing::WithParamInterface<LoadedFile> {};

TEST_P(LoadFile, CreatesATextureAsTheDefaultLoadDescribesIt)
{
    const LoadedFile& file = GetParam();
    Ref<ID3D11ShaderResourceView> view;
    HRESULT result = E_FAIL;
    ASSERT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, file.path, NULL, NULL, &view, &result), S_OK);
    EXPECT_EQ(result, S_OK);
    Ref<ID3D11Texture2D> texture;
    const D3D11_TEXTURE2D_DESC desc = Describe(view.get(), texture);
    EXPECT_EQ(desc.Width, file.width);
    EXPECT_EQ(desc.Height, file.height);
    EXPECT_EQ(desc.MipLevels, file.mipLevels);
    EXPECT_EQ(desc.ArraySize, 1u);
    EXPECT_EQ(desc.Format, file.format);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE));
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    view->GetDesc(&viewDesc);
    EXPECT_EQ(viewDesc.ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D);
    EXPECT_EQ(viewDesc.Texture2D.MipLevels, file.mipLevels);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadFile,
    ::testing::Values(
        LoadedFile {"Jpeg", "/usr/share/assimp/models/OBJ/SpiderTex.jpg", 249, 250, 8, DXGI_FORMAT_R8G8B8A8_UNORM},
        LoadedFile {"Png", "/usr/share/assimp/models/LWO/LWO2/boxuv.png", 512, 512, 10, DXGI_FORMAT_R8G8B8A8_UNORM},
        LoadedFile {"Tga", "/usr/share/assimp/models/SMD/holygrail.tga", 256, 512, 10, DXGI_FORMAT_R8G8B8A8_UNORM},
        LoadedFile {"Bmp", "/usr/share/assimp/models/LWO/LWO2/white.bmp", 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM},
        LoadedFile {"DdsBc1WithBackslashes", "tests\\d3dx11\\data\\bc1_64x32.dds", 64, 32, 7, DXGI_FORMAT_BC1_UNORM},
        LoadedFile {"DdsBc3", "tests/d3dx11/data/bc3_64x32.dds", 64, 32, 1, DXGI_FORMAT_BC3_UNORM},
        LoadedFile {"DdsBgraGetsItsChainCompleted", "tests/d3dx11/data/bgra_16x8.dds", 16, 8, 5,
                    DXGI_FORMAT_B8G8R8A8_UNORM},
        LoadedFile {"Dds24BitBecomesRgba", "tests/d3dx11/data/bgr_16x8.dds", 16, 8, 5, DXGI_FORMAT_R8G8B8A8_UNORM}),
    [](const ::testing::TestParamInfo<LoadedFile>& param) { return std::string(param.param.name); });

TEST_F(TextureFromFile, TexelsReadBackTopRowFirstWithTheirMipChain)
{
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, "/usr/share/assimp/models/SMD/holygrail.tga", NULL, NULL,
                                                      &view, NULL),
              S_OK);
    Ref<ID3D11Texture2D> texture;
    Describe(view.get(), texture);
    const std::vector<Rgba> top = ReadPixels(texture.get(), 0);
    ASSERT_EQ(top.size(), 256u * 512u);
    // The file is stored bottom-up; these are its top-left texels.
    EXPECT_EQ(top[0], (Rgba {176, 152, 48, 255}));
    EXPECT_EQ(top[3 * 256 + 5], (Rgba {112, 100, 32, 255}));
    const std::vector<Rgba> last = ReadPixels(texture.get(), 9);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].a, 255);
}

TEST_F(TextureFromFile, PixelShaderSeesTheImageTheRightWayUp)
{
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, "/usr/share/assimp/models/SMD/holygrail.tga", NULL, NULL,
                                                      &view, NULL),
              S_OK);
    UseRenderTarget(8, 8);
    Ref<ID3D11VertexShader> vs(
        MakeVertexShader("float4 VSMain(uint id : SV_VertexID) : SV_Position\n"
                         "{ return float4(float2((id << 1) & 2, id & 2) * float2(2, -2) + float2(-1, 1), 0, 1); }\n"));
    Ref<ID3D11PixelShader> ps(MakePixelShader("Texture2D image : register(t0);\n"
                                              "float4 PSMain(float4 p : SV_Position) : SV_Target\n"
                                              "{ return image.Load(int3(p.xy, 0)); }\n"));
    ID3D11ShaderResourceView* views[] = {view.get()};
    mContext->PSSetShaderResources(0, 1, views);
    mContext->VSSetShader(vs.get(), NULL, 0);
    mContext->PSSetShader(ps.get(), NULL, 0);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->Draw(3, 0);
    const std::vector<Rgba> pixels = ReadTarget();
    EXPECT_EQ(PixelAt(pixels, 0, 0), (Rgba {176, 152, 48, 255}));
    EXPECT_EQ(PixelAt(pixels, 5, 3), (Rgba {112, 100, 32, 255}));
    mContext->ClearState();
}

TEST_F(TextureFromFile, SameFileTwiceGivesTwoViews)
{
    Ref<ID3D11ShaderResourceView> first;
    Ref<ID3D11ShaderResourceView> second;
    ASSERT_EQ(
        D3DX11CreateShaderResourceViewFromFileA(mDevice, "tests/d3dx11/data/bgra_16x8.dds", NULL, NULL, &first, NULL),
        S_OK);
    ASSERT_EQ(
        D3DX11CreateShaderResourceViewFromFileA(mDevice, "tests/d3dx11/data/bgra_16x8.dds", NULL, NULL, &second, NULL),
        S_OK);
    EXPECT_NE(first.get(), second.get());
}

TEST_F(TextureFromFile, MissingFileIsFileNotFound)
{
    ID3D11ShaderResourceView* view = reinterpret_cast<ID3D11ShaderResourceView*>(1);
    HRESULT result = S_OK;
    EXPECT_EQ(
        D3DX11CreateShaderResourceViewFromFileA(mDevice, "Assets\\NoSuchFolder\\tex.png", NULL, NULL, &view, &result),
        D3D11_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(result, D3D11_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(view, nullptr);
}

TEST_F(TextureFromFile, EveryFormLoadsTheSameImage)
{
    const char* path = "/usr/share/assimp/models/LWO/LWO2/boxuv.png";
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Ref<ID3D11ShaderResourceView>> views(2);
    ASSERT_EQ(D3DX11CreateShaderResourceViewFromFileW(mDevice, L"/usr/share/assimp/models/LWO/LWO2/boxuv.png", NULL,
                                                      NULL, &views[0], NULL),
              S_OK);
    ASSERT_EQ(
        D3DX11CreateShaderResourceViewFromMemory(mDevice, bytes.data(), bytes.size(), NULL, NULL, &views[1], NULL),
        S_OK);
    std::vector<Ref<ID3D11Resource>> textures(3);
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, path, NULL, NULL, &textures[0], NULL), S_OK);
    ASSERT_EQ(D3DX11CreateTextureFromFileW(mDevice, L"/usr/share/assimp/models/LWO/LWO2/boxuv.png", NULL, NULL,
                                           &textures[1], NULL),
              S_OK);
    ASSERT_EQ(D3DX11CreateTextureFromMemory(mDevice, bytes.data(), bytes.size(), NULL, NULL, &textures[2], NULL), S_OK);
    for (auto& view : views) {
        Ref<ID3D11Texture2D> texture;
        const D3D11_TEXTURE2D_DESC desc = Describe(view.get(), texture);
        EXPECT_EQ(desc.Width, 512u);
        EXPECT_EQ(desc.MipLevels, 10u);
    }
    for (auto& resource : textures) {
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)), S_OK);
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 512u);
        EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE));
    }
}

TEST_F(TextureFromFile, ADeviceIsNotFoundAndNamed)
{
    for (const char* path : {"/dev/zero", "/dev/null"}) {
        ID3D11ShaderResourceView* view = nullptr;
        d3d11_test::DebugOutput output;
        EXPECT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, path, NULL, NULL, &view, NULL),
                  D3D11_ERROR_FILE_NOT_FOUND);
        EXPECT_THAT(output.Stop(), HasSubstr(std::string("'") + path + "' is a character device, not a regular file"));
    }
}

struct UnloadableFile {
    const char* name;
    const char* path;
    const char* reason;
};

class UnloadableFileTest : public TextureFromFile, public ::testing::WithParamInterface<UnloadableFile> {};

TEST_P(UnloadableFileTest, FailsWithOneDebuggerLineNamingTheFile)
{
    const UnloadableFile& file = GetParam();
    ID3D11ShaderResourceView* view = nullptr;
    HRESULT result = S_OK;
    d3d11_test::DebugOutput output;
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, file.path, NULL, NULL, &view, &result), E_FAIL);
    const std::string text = output.Stop();
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(view, nullptr);
    EXPECT_THAT(text,
                HasSubstr(std::string("D3DX11CreateShaderResourceViewFromFileA: cannot load '") + file.path + "'"));
    EXPECT_THAT(text, HasSubstr(file.reason));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnloadableFileTest,
    ::testing::Values(UnloadableFile {"Text", "tests/d3dx11/data/not_an_image.png", "not a PNG, JPEG, BMP, TGA or DDS"},
                      UnloadableFile {"TooWide", "tests/d3dx11/data/too_wide.png",
                                      "20000 x 512 is outside 1 to 16384"}),
    [](const ::testing::TestParamInfo<UnloadableFile>& param) { return std::string(param.param.name); });

TEST_F(TextureFromFile, MissingArgumentsAreInvalid)
{
    ID3D11ShaderResourceView* view = nullptr;
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromFileA(NULL, "tests/d3dx11/data/bgra_16x8.dds", NULL, NULL, &view, NULL),
              E_INVALIDARG);
    EXPECT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, NULL, NULL, NULL, &view, NULL), E_INVALIDARG);
    EXPECT_EQ(
        D3DX11CreateShaderResourceViewFromFileA(mDevice, "tests/d3dx11/data/bgra_16x8.dds", NULL, NULL, NULL, NULL),
        E_INVALIDARG);
}

} // namespace
