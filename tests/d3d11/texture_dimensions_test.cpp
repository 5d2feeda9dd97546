// Textures beyond one 2D image: cube maps sampled by direction and rendered into face by face,
// 2D arrays whose slice the shader picks, volumes sampled at several depths, 1D textures, and the
// subresource numbering (mip + slice * levels) of Map, UpdateSubresource and the copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

constexpr UINT kFace = 4; // the side of each cube face

// The texel (x, y) of face f, told apart by every channel.
Rgba FaceTexel(UINT face, UINT x, UINT y)
{
    return {uint8_t(40 * face + 10), uint8_t(60 * x + 10), uint8_t(60 * y + 10), 255};
}

// Directions and the face texel each meets, by Direct3D's cube addressing: the major axis picks
// the face, and u, v run from the face's top left (u = (sc / |ma| + 1) / 2, v likewise with tc).
struct Direction {
    float x, y, z;
    UINT face, u, v;
};
const Direction kDirections[] = {
    {1, 0.6f, 0.6f, 0, 0, 0},   {1, -0.6f, -0.6f, 0, 3, 3}, {-1, 0.6f, -0.6f, 1, 0, 0},  {0.6f, 1, -0.6f, 2, 3, 0},
    {0.6f, -1, -0.6f, 3, 3, 3}, {-0.6f, 0.6f, 1, 4, 0, 0},  {-0.6f, -0.6f, -1, 5, 3, 3}, {-0.6f, 0.6f, -1, 5, 3, 0},
};
constexpr UINT kDirectionCount = sizeof(kDirections) / sizeof(kDirections[0]);

// One pixel per direction of kDirections, sampled with point filtering.
std::string CubeSampleShader()
{
    std::string directions;
    for (const Direction& d : kDirections)
        directions += "float3(" + std::to_string(d.x) + ", " + std::to_string(d.y) + ", " + std::to_string(d.z) + "),";
    directions.pop_back();
    return "TextureCube sky : register(t0);\nSamplerState smp : register(s0);\n"
           "static const float3 kDirections[" +
           std::to_string(kDirectionCount) + "] = {" + directions +
           "};\n"
           "float4 PSMain(float4 position : SV_Position) : SV_Target\n"
           "{ return sky.SampleLevel(smp, kDirections[uint(position.x)], 0); }\n";
}

class TextureDimensions : public DrawTest {
protected:
    void TearDown() override
    {
        mSampler.Reset();
        DrawTest::TearDown();
    }

    void UsePointSampler()
    {
        const D3D11_SAMPLER_DESC desc = PointClampSamplerDesc();
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&desc, &mSampler));
        ID3D11SamplerState* samplers[] = {mSampler.get()};
        mContext->PSSetSamplers(0, 1, samplers);
    }

    void BindView(ID3D11ShaderResourceView* view)
    {
        ID3D11ShaderResourceView* views[] = {view};
        mContext->PSSetShaderResources(0, 1, views);
    }

    // One subresource of any texture, copied into a staging 2D texture of its size and mapped.
    std::vector<Rgba> ReadSubresource(ID3D11Resource* resource, UINT subresource, UINT width, UINT height)
    {
        const D3D11_TEXTURE2D_DESC desc {
            width, height, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
        Ref<ID3D11Texture2D> staging;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &staging));
        if (!staging)
            return {};
        mContext->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, resource, subresource, nullptr);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        EXPECT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
        std::vector<Rgba> pixels(size_t {width} * height);
        for (UINT y = 0; y < height && mapped.pData; ++y)
            std::memcpy(&pixels[size_t {y} * width], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                        width * sizeof(Rgba));
        mContext->Unmap(staging.get(), 0);
        return pixels;
    }

    // A cube map of kFace-sided faces, each texel FaceTexel, that can also be rendered to.
    void MakeCube(Ref<ID3D11Texture2D>& cube, UINT mipLevels = 1, UINT miscFlags = 0)
    {
        std::vector<std::vector<Rgba>> faces(6);
        std::vector<D3D11_SUBRESOURCE_DATA> initial;
        for (UINT face = 0; face < 6; ++face) {
            for (UINT y = 0; y < kFace; ++y)
                for (UINT x = 0; x < kFace; ++x)
                    faces[face].push_back(FaceTexel(face, x, y));
        }
        for (UINT face = 0; face < 6; ++face)
            for (UINT level = 0; level < mipLevels; ++level)
                initial.push_back({faces[face].data(), kFace * 4, 0});
        const D3D11_TEXTURE2D_DESC desc {kFace,
                                         kFace,
                                         mipLevels,
                                         6,
                                         DXGI_FORMAT_R8G8B8A8_UNORM,
                                         {1, 0},
                                         D3D11_USAGE_DEFAULT,
                                         D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                         0,
                                         D3D11_RESOURCE_MISC_TEXTURECUBE | miscFlags};
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, miscFlags ? nullptr : initial.data(), &cube));
    }

    // Samples the cube in every direction of kDirections and checks the texel each meets.
    void ExpectCubeSampledByDirection(ID3D11Texture2D* cube, const char* when)
    {
        Ref<ID3D11ShaderResourceView> view;
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(cube, nullptr, &view));
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
        view->GetDesc(&viewDesc);
        EXPECT_EQ(D3D11_SRV_DIMENSION_TEXTURECUBE, viewDesc.ViewDimension);
        UseRenderTarget(kDirectionCount, 1);
        UsePointSampler();
        BindView(view.get());
        DrawFullScreen(CubeSampleShader());
        BindView(nullptr);
        const std::vector<Rgba> pixels = ReadTarget();
        for (UINT i = 0; i < kDirectionCount; ++i) {
            const Direction& d = kDirections[i];
            EXPECT_EQ(FaceTexel(d.face, d.u, d.v), PixelAt(pixels, i, 0))
                << when << ": direction (" << d.x << ", " << d.y << ", " << d.z << ")";
        }
    }

    Ref<ID3D11SamplerState> mSampler;
};

TEST_F(TextureDimensions, CubeMapFacesAreSampledByDirection)
{
    Ref<ID3D11Texture2D> cube;
    MakeCube(cube);
    ExpectCubeSampledByDirection(cube.get(), "uploaded faces");
}

TEST_F(TextureDimensions, EachCubeFaceIsRenderedThroughAViewOfItsSlice)
{
    Ref<ID3D11Texture2D> cube;
    MakeCube(cube);
    const D3D11_VIEWPORT viewport {0, 0, float(kFace), float(kFace), 0, 1};
    const std::string facePainter = R"(
cbuffer Face : register(b0) { float4 face; };
float4 PSMain(float4 position : SV_Position) : SV_Target
{
    return float4(40 * face.x + 10, 60 * floor(position.x) + 10, 60 * floor(position.y) + 10, 255) / 255;
})";
    const float clearColor[4] = {0, 0, 0, 0};
    for (UINT face = 0; face < 6; ++face) {
        // Blank the face first, so that what is read is what the draw wrote.
        D3D11_RENDER_TARGET_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray = {0, face, 1};
        Ref<ID3D11RenderTargetView> target;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(cube.get(), &desc, &target));
        mContext->ClearRenderTargetView(target.get(), clearColor);
        const float constants[4] = {float(face), 0, 0, 0};
        Ref<ID3D11Buffer> buffer(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, constants, sizeof(constants)));
        ID3D11Buffer* buffers[] = {buffer.get()};
        mContext->PSSetConstantBuffers(0, 1, buffers);
        ID3D11RenderTargetView* targets[] = {target.get()};
        mContext->OMSetRenderTargets(1, targets, nullptr);
        mContext->RSSetViewports(1, &viewport);
        DrawFullScreen(facePainter);
        mContext->OMSetRenderTargets(0, nullptr, nullptr);
    }
    for (UINT face = 0; face < 6; ++face) {
        const std::vector<Rgba> texels = ReadSubresource(cube.get(), D3D11CalcSubresource(0, face, 1), kFace, kFace);
        ASSERT_EQ(kFace * kFace, texels.size());
        for (UINT y = 0; y < kFace; ++y)
            for (UINT x = 0; x < kFace; ++x)
                EXPECT_EQ(FaceTexel(face, x, y), texels[y * kFace + x])
                    << "face " << face << " texel (" << x << ", " << y << ")";
    }
    ExpectCubeSampledByDirection(cube.get(), "rendered faces");
}

// A cube-array view of one cube past the first samples that cube's faces by direction, as
// Direct3D addresses them, and nothing of the cubes before it.
TEST_F(TextureDimensions, AViewOfTheSecondCubeOfAnArraySamplesItsFaces)
{
    std::vector<std::vector<Rgba>> faces(12);
    std::vector<D3D11_SUBRESOURCE_DATA> initial;
    for (UINT face = 0; face < 12; ++face) {
        for (UINT y = 0; y < kFace; ++y)
            for (UINT x = 0; x < kFace; ++x)
                faces[face].push_back(face < 6 ? Rgba {1, 2, 3, 4} : FaceTexel(face - 6, x, y));
        initial.push_back({faces[face].data(), kFace * 4, 0});
    }
    const D3D11_TEXTURE2D_DESC desc {kFace,
                                     kFace,
                                     1,
                                     12,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     {1, 0},
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_SHADER_RESOURCE,
                                     0,
                                     D3D11_RESOURCE_MISC_TEXTURECUBE};
    Ref<ID3D11Texture2D> cubes;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, initial.data(), &cubes));
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
    viewDesc.TextureCubeArray = {0, 1, 6, 1};
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(cubes.get(), &viewDesc, &view));
    std::string shader = CubeSampleShader();
    shader.replace(shader.find("TextureCube "), 12, "TextureCubeArray ");
    shader.replace(shader.find("kDirections[uint(position.x)]"), 29, "float4(kDirections[uint(position.x)], 0)");
    UseRenderTarget(kDirectionCount, 1);
    UsePointSampler();
    BindView(view.get());
    DrawFullScreen(shader);
    BindView(nullptr);
    const std::vector<Rgba> pixels = ReadTarget();
    for (UINT i = 0; i < kDirectionCount; ++i) {
        const Direction& d = kDirections[i];
        EXPECT_EQ(FaceTexel(d.face, d.u, d.v), PixelAt(pixels, i, 0))
            << "direction (" << d.x << ", " << d.y << ", " << d.z << ")";
    }
}

// One draw into every face: a view of all six slices is a layered target, and a geometry shader
// sends each copy of the triangle to its face with SV_RenderTargetArrayIndex.
TEST_F(TextureDimensions, AGeometryShaderPicksTheFaceOfALayeredTarget)
{
    Ref<ID3D11Texture2D> cube;
    MakeCube(cube);
    Ref<ID3D11RenderTargetView> everyFace;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(cube.get(), nullptr, &everyFace));
    const float clearColor[4] = {0, 0, 0, 0};
    mContext->ClearRenderTargetView(everyFace.get(), clearColor);
    const char* source = R"(
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
struct GSOut { float4 pos : SV_Position; float face : FACE; uint slice : SV_RenderTargetArrayIndex; };
[maxvertexcount(18)]
void GSMain(triangle VSOut input[3], inout TriangleStream<GSOut> stream)
{
    for (uint face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            GSOut o;
            o.pos = input[i].pos;
            o.face = face;
            o.slice = face;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}
float4 PSMain(GSOut i) : SV_Target
{
    return float4(40 * i.face + 10, 60 * floor(i.pos.x) + 10, 60 * floor(i.pos.y) + 10, 128) / 255;
}
)";
    const std::vector<uint8_t> code = Compile(source, "GSMain", "gs_4_0");
    Ref<ID3D11GeometryShader> geometry;
    ASSERT_EQ(S_OK, mDevice->CreateGeometryShader(code.data(), code.size(), nullptr, &geometry));
    ID3D11RenderTargetView* targets[] = {everyFace.get()};
    mContext->OMSetRenderTargets(1, targets, nullptr);
    const D3D11_VIEWPORT viewport {0, 0, float(kFace), float(kFace), 0, 1};
    mContext->RSSetViewports(1, &viewport);
    mContext->GSSetShader(geometry.get(), nullptr, 0);
    DrawFullScreen(source);
    mContext->GSSetShader(nullptr, nullptr, 0);
    mContext->OMSetRenderTargets(0, nullptr, nullptr);
    for (UINT face = 0; face < 6; ++face) {
        const std::vector<Rgba> texels = ReadSubresource(cube.get(), face, kFace, kFace);
        ASSERT_EQ(kFace * kFace, texels.size());
        // The draw's alpha (128) tells its texels from the faces' initial ones.
        Rgba corner = FaceTexel(face, 0, 0);
        Rgba inside = FaceTexel(face, 3, 2);
        corner.a = inside.a = 128;
        EXPECT_EQ(corner, texels[0]) << "face " << face;
        EXPECT_EQ(inside, texels[2 * kFace + 3]) << "face " << face;
    }
}

TEST_F(TextureDimensions, ClearingOneSliceLeavesTheOthers)
{
    Ref<ID3D11Texture2D> cube;
    MakeCube(cube);
    D3D11_RENDER_TARGET_VIEW_DESC desc {};
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray = {0, 2, 1};
    Ref<ID3D11RenderTargetView> target;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(cube.get(), &desc, &target));
    const float white[4] = {1, 1, 1, 1};
    mContext->ClearRenderTargetView(target.get(), white);
    for (UINT face = 0; face < 6; ++face) {
        const std::vector<Rgba> texels = ReadSubresource(cube.get(), face, kFace, kFace);
        ASSERT_EQ(kFace * kFace, texels.size());
        const Rgba expected = face == 2 ? Rgba {255, 255, 255, 255} : FaceTexel(face, 1, 2);
        EXPECT_EQ(expected, texels[2 * kFace + 1]) << "face " << face;
    }
}

TEST_F(TextureDimensions, GenerateMipsFillsEveryFaceOfACube)
{
    Ref<ID3D11Texture2D> cube;
    MakeCube(cube, 0, D3D11_RESOURCE_MISC_GENERATE_MIPS);
    const float colors[6][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    for (UINT face = 0; face < 6; ++face) {
        D3D11_RENDER_TARGET_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray = {0, face, 1};
        Ref<ID3D11RenderTargetView> target;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(cube.get(), &desc, &target));
        mContext->ClearRenderTargetView(target.get(), colors[face]);
    }
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(cube.get(), nullptr, &view));
    mContext->GenerateMips(view.get());
    constexpr UINT kLevels = 3; // 4 x 4, 2 x 2, 1 x 1
    for (UINT face = 0; face < 6; ++face) {
        const std::vector<Rgba> smallest = ReadSubresource(cube.get(), D3D11CalcSubresource(2, face, kLevels), 1, 1);
        ASSERT_EQ(1u, smallest.size());
        const Rgba expected {uint8_t(colors[face][0] * 255), uint8_t(colors[face][1] * 255),
                             uint8_t(colors[face][2] * 255), 255};
        EXPECT_EQ(expected, smallest[0]) << "face " << face;
    }
}

// Slices of a 2D array, each one colour; the shader picks the slice of the view.
TEST_F(TextureDimensions, TheShaderPicksTheSliceOfAnArrayView)
{
    const Rgba slices[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<std::vector<Rgba>> texels;
    std::vector<D3D11_SUBRESOURCE_DATA> initial;
    for (const Rgba& color : slices)
        texels.push_back(std::vector<Rgba>(4, color));
    for (const auto& slice : texels)
        initial.push_back({slice.data(), 2 * 4, 0});
    const D3D11_TEXTURE2D_DESC desc {
        2, 2, 1, 4, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Ref<ID3D11Texture2D> array;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, initial.data(), &array));
    const char* shader = R"(
Texture2DArray layers : register(t0);
SamplerState smp : register(s0);
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
float4 PSMain(VSOut i) : SV_Target { return layers.Sample(smp, float3(i.uv, floor(i.pos.x))); }
)";
    struct Case {
        const char* name;
        UINT firstSlice;
        UINT sliceCount;
        Rgba expected[4]; // pixel x reads slice x of the view; beyond its end, its last slice
    };
    const Case cases[] = {
        {"every slice", 0, 4, {slices[0], slices[1], slices[2], slices[3]}},
        {"slices 1 and 2", 1, 2, {slices[1], slices[2], slices[2], slices[2]}},
        {"slice 3 alone", 3, 1, {slices[3], slices[3], slices[3], slices[3]}},
    };
    UseRenderTarget(4, 1);
    UsePointSampler();
    for (const Case& test : cases) {
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
        viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
        viewDesc.Texture2DArray = {0, 1, test.firstSlice, test.sliceCount};
        Ref<ID3D11ShaderResourceView> view;
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(array.get(), &viewDesc, &view)) << test.name;
        BindView(view.get());
        DrawFullScreen(shader);
        const std::vector<Rgba> pixels = ReadTarget();
        for (UINT x = 0; x < 4; ++x)
            EXPECT_EQ(test.expected[x], PixelAt(pixels, x, 0)) << test.name << ", pixel " << x;
    }
    BindView(nullptr);
}

// A 2 x 2 x 4 volume, each depth slice one colour, sampled at the centre of each slice.
TEST_F(TextureDimensions, AVolumeIsSampledAtEachDepth)
{
    const Rgba depths[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<Rgba> texels;
    for (const Rgba& color : depths)
        texels.insert(texels.end(), 4, color);
    const D3D11_TEXTURE3D_DESC desc {2,
                                     2,
                                     4,
                                     1,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                     0,
                                     0};
    const D3D11_SUBRESOURCE_DATA initial {texels.data(), 2 * 4, 2 * 2 * 4};
    Ref<ID3D11Texture3D> volume;
    ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, &initial, &volume));
    D3D11_TEXTURE3D_DESC described {};
    volume->GetDesc(&described);
    EXPECT_EQ(4u, described.Depth);
    D3D11_RESOURCE_DIMENSION dimension {};
    volume->GetType(&dimension);
    EXPECT_EQ(D3D11_RESOURCE_DIMENSION_TEXTURE3D, dimension);

    // Depth slice 2 is replaced through a box, and slice 1 drawn through a view of its W slice.
    const std::vector<Rgba> gray(4, Rgba {128, 128, 128, 255});
    const D3D11_BOX box {0, 0, 2, 2, 2, 3};
    mContext->UpdateSubresource(volume.get(), 0, &box, gray.data(), 2 * 4, 2 * 2 * 4);
    D3D11_RENDER_TARGET_VIEW_DESC targetDesc {};
    targetDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    targetDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE3D;
    targetDesc.Texture3D = {0, 1, 1};
    Ref<ID3D11RenderTargetView> slice;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(volume.get(), &targetDesc, &slice));
    const float magenta[4] = {1, 0, 1, 1};
    mContext->ClearRenderTargetView(slice.get(), magenta);
    const Rgba expected[4] = {depths[0], {255, 0, 255, 255}, gray[0], depths[3]};

    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(volume.get(), nullptr, &view));
    UseRenderTarget(4, 1);
    UsePointSampler();
    BindView(view.get());
    DrawFullScreen(R"(
Texture3D volume : register(t0);
SamplerState smp : register(s0);
float4 PSMain(float4 position : SV_Position) : SV_Target
{ return volume.Sample(smp, float3(0.5, 0.5, (floor(position.x) + 0.5) / 4)); }
)");
    BindView(nullptr);
    const std::vector<Rgba> pixels = ReadTarget();
    for (UINT z = 0; z < 4; ++z)
        EXPECT_EQ(expected[z], PixelAt(pixels, z, 0)) << "depth " << z;

    // The staging copy maps with a depth pitch between the slices.
    D3D11_TEXTURE3D_DESC stagingDesc = desc;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.BindFlags = 0;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    Ref<ID3D11Texture3D> staging;
    ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&stagingDesc, nullptr, &staging));
    mContext->CopyResource(staging.get(), volume.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    EXPECT_EQ(8u, mapped.RowPitch);
    EXPECT_EQ(16u, mapped.DepthPitch);
    for (UINT z = 0; z < 4; ++z) {
        Rgba texel {};
        std::memcpy(&texel, static_cast<const uint8_t*>(mapped.pData) + z * mapped.DepthPitch + mapped.RowPitch + 4,
                    sizeof(texel));
        EXPECT_EQ(expected[z], texel) << "mapped depth " << z;
    }
    mContext->Unmap(staging.get(), 0);
}

// A 1D texture and a 1D array, each read at its texels' centres.
TEST_F(TextureDimensions, OneDimensionalTexturesAndArraysAreSampled)
{
    const Rgba row[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    const Rgba other[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const D3D11_SUBRESOURCE_DATA initial[2] = {{row, 16, 0}, {other, 16, 0}};
    struct Case {
        const char* name;
        UINT arraySize;
        const char* shader;
        const Rgba* expected;
    };
    const Case cases[] = {
        {"1D texture", 1, R"(
Texture1D strip : register(t0);
SamplerState smp : register(s0);
float4 PSMain(float4 position : SV_Position) : SV_Target { return strip.Sample(smp, (floor(position.x) + 0.5) / 4); }
)",
         row},
        {"slice 1 of a 1D array", 2, R"(
Texture1DArray strips : register(t0);
SamplerState smp : register(s0);
float4 PSMain(float4 position : SV_Position) : SV_Target
{ return strips.Sample(smp, float2((floor(position.x) + 0.5) / 4, 1)); }
)",
         other},
    };
    UseRenderTarget(4, 1);
    UsePointSampler();
    for (const Case& test : cases) {
        const D3D11_TEXTURE1D_DESC desc {
            4, 1, test.arraySize, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
        Ref<ID3D11Texture1D> texture;
        ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&desc, initial, &texture)) << test.name;
        Ref<ID3D11ShaderResourceView> view;
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view)) << test.name;
        BindView(view.get());
        DrawFullScreen(test.shader);
        BindView(nullptr);
        const std::vector<Rgba> pixels = ReadTarget();
        for (UINT x = 0; x < 4; ++x)
            EXPECT_EQ(test.expected[x], PixelAt(pixels, x, 0)) << test.name << ", texel " << x;
    }
}

// Map addresses slice s, level m of a staging array as m + s * MipLevels: each subresource keeps
// what was written to it, with the row pitch of its level.
TEST_F(TextureDimensions, SubresourcesOfAnArrayAreNumberedMipFirst)
{
    const D3D11_TEXTURE2D_DESC desc {4,
                                     4,
                                     3,
                                     2,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     {1, 0},
                                     D3D11_USAGE_STAGING,
                                     0,
                                     D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE,
                                     0};
    Ref<ID3D11Texture2D> staging;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &staging));
    struct Case {
        UINT level, slice, width;
    };
    const Case cases[] = {{0, 0, 4}, {2, 0, 1}, {0, 1, 4}, {1, 1, 2}, {2, 1, 1}};
    auto markOf = [](const Case& test) { return Rgba {uint8_t(test.level), uint8_t(test.slice), 7, 9}; };
    for (const Case& test : cases) {
        const UINT subresource = D3D11CalcSubresource(test.level, test.slice, desc.MipLevels);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mContext->Map(staging.get(), subresource, D3D11_MAP_WRITE, 0, &mapped));
        const Rgba mark = markOf(test);
        std::memcpy(mapped.pData, &mark, sizeof(mark));
        mContext->Unmap(staging.get(), subresource);
    }
    for (const Case& test : cases) {
        const UINT subresource = D3D11CalcSubresource(test.level, test.slice, desc.MipLevels);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mContext->Map(staging.get(), subresource, D3D11_MAP_READ, 0, &mapped));
        EXPECT_EQ(test.width * 4, mapped.RowPitch) << "level " << test.level << ", slice " << test.slice;
        Rgba read {};
        std::memcpy(&read, mapped.pData, sizeof(read));
        EXPECT_EQ(markOf(test), read) << "level " << test.level << ", slice " << test.slice;
        mContext->Unmap(staging.get(), subresource);
    }
    D3D11_MAPPED_SUBRESOURCE mapped {};
    EXPECT_EQ(E_INVALIDARG, mContext->Map(staging.get(), 6, D3D11_MAP_READ, 0, &mapped));
}

// A compute shader writes every texel of a 1D array, a 2D array and a volume through their
// unordered-access views; each texel reads back as (x, y, slice).
TEST_F(TextureDimensions, ComputeWritesEverySliceThroughItsView)
{
    struct Case {
        const char* name;
        D3D11_RESOURCE_DIMENSION dimension;
        const char* declaration;
        const char* store;
        UINT width, height, slices;
    };
    const Case cases[] = {
        {"1D array", D3D11_RESOURCE_DIMENSION_TEXTURE1D, "RWTexture1DArray<uint4> target : register(u0);",
         "target[id.xz] = uint4(id.x, 0, id.z, 1);", 4, 1, 3},
        {"2D array", D3D11_RESOURCE_DIMENSION_TEXTURE2D, "RWTexture2DArray<uint4> target : register(u0);",
         "target[id] = uint4(id, 1);", 4, 2, 3},
        {"volume", D3D11_RESOURCE_DIMENSION_TEXTURE3D, "RWTexture3D<uint4> target : register(u0);",
         "target[id] = uint4(id, 1);", 4, 2, 3},
    };
    for (const Case& test : cases) {
        const DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UINT;
        const UINT bind = D3D11_BIND_UNORDERED_ACCESS;
        Ref<ID3D11Resource> texture;
        Ref<ID3D11Resource> staging;
        if (test.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) {
            D3D11_TEXTURE1D_DESC desc {test.width, 1, test.slices, format, D3D11_USAGE_DEFAULT, bind, 0, 0};
            ID3D11Texture1D* created = nullptr;
            ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&desc, nullptr, &created)) << test.name;
            texture.Attach(created);
            desc = {test.width, 1, test.slices, format, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
            ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&desc, nullptr, &created)) << test.name;
            staging.Attach(created);
        } else if (test.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
            D3D11_TEXTURE2D_DESC desc {test.width, test.height,         1,    test.slices, format,
                                       {1, 0},     D3D11_USAGE_DEFAULT, bind, 0,           0};
            ID3D11Texture2D* created = nullptr;
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &created)) << test.name;
            texture.Attach(created);
            desc.Usage = D3D11_USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &created)) << test.name;
            staging.Attach(created);
        } else {
            D3D11_TEXTURE3D_DESC desc {test.width,          test.height, test.slices, 1, format,
                                       D3D11_USAGE_DEFAULT, bind,        0,           0};
            ID3D11Texture3D* created = nullptr;
            ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, &created)) << test.name;
            texture.Attach(created);
            desc.Usage = D3D11_USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
            ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, &created)) << test.name;
            staging.Attach(created);
        }
        Ref<ID3D11UnorderedAccessView> view;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(texture.get(), nullptr, &view)) << test.name;
        const std::string source = std::string(test.declaration) +
                                   "\n[numthreads(1, 1, 1)] void CSMain(uint3 id : SV_DispatchThreadID) { " +
                                   test.store + " }\n";
        const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
        Ref<ID3D11ComputeShader> shader;
        ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader)) << test.name;
        ID3D11UnorderedAccessView* views[] = {view.get()};
        mContext->CSSetShader(shader.get(), nullptr, 0);
        mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
        const bool oneD = test.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D;
        mContext->Dispatch(test.width, oneD ? 1 : test.height, test.slices);
        ID3D11UnorderedAccessView* none[] = {nullptr};
        mContext->CSSetUnorderedAccessViews(0, 1, none, nullptr);
        mContext->CopyResource(staging.get(), texture.get());
        const bool volume = test.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D;
        for (UINT slice = 0; slice < (volume ? 1 : test.slices); ++slice) {
            D3D11_MAPPED_SUBRESOURCE mapped {};
            ASSERT_EQ(S_OK, mContext->Map(staging.get(), slice, D3D11_MAP_READ, 0, &mapped)) << test.name;
            for (UINT z = 0; z < (volume ? test.slices : 1); ++z)
                for (UINT y = 0; y < test.height; ++y)
                    for (UINT x = 0; x < test.width; ++x) {
                        Rgba texel {};
                        std::memcpy(&texel,
                                    static_cast<const uint8_t*>(mapped.pData) + z * mapped.DepthPitch +
                                        y * mapped.RowPitch + x * 4,
                                    4);
                        const Rgba expected {uint8_t(x), uint8_t(y), uint8_t(volume ? z : slice), 1};
                        EXPECT_EQ(expected, texel)
                            << test.name << " at (" << x << ", " << y << ", " << (volume ? z : slice) << ")";
                    }
            mContext->Unmap(staging.get(), slice);
        }
    }
}

TEST_F(TextureDimensions, DescriptionsTheRuntimeRefusesAreRefused)
{
    auto cube = [](UINT width, UINT height, UINT arraySize) {
        return D3D11_TEXTURE2D_DESC {width,
                                     height,
                                     1,
                                     arraySize,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     {1, 0},
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_SHADER_RESOURCE,
                                     0,
                                     D3D11_RESOURCE_MISC_TEXTURECUBE};
    };
    struct Case2D {
        const char* name;
        D3D11_TEXTURE2D_DESC desc;
        HRESULT expected;
    };
    const Case2D cases2D[] = {
        {"a cube of six faces", cube(8, 8, 6), S_OK},
        {"a cube array of two cubes", cube(8, 8, 12), S_OK},
        {"a cube of five faces", cube(8, 8, 5), E_INVALIDARG},
        {"a cube of oblong faces", cube(8, 4, 6), E_INVALIDARG},
        {"an array of 2049 slices",
         {4, 4, 1, 2049, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0},
         E_INVALIDARG},
    };
    for (const Case2D& test : cases2D) {
        Ref<ID3D11Texture2D> texture;
        EXPECT_EQ(test.expected, mDevice->CreateTexture2D(&test.desc, nullptr, &texture)) << test.name;
    }
    struct Case3D {
        const char* name;
        D3D11_TEXTURE3D_DESC desc;
        HRESULT expected;
    };
    const Case3D cases3D[] = {
        {"a volume of 2048 slices",
         {4, 4, 2048, 1, DXGI_FORMAT_R8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0},
         S_OK},
        {"a volume of 2049 slices",
         {4, 4, 2049, 1, DXGI_FORMAT_R8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0},
         E_INVALIDARG},
        {"a depth-stencil volume",
         {4, 4, 4, 1, DXGI_FORMAT_D32_FLOAT, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL, 0, 0},
         E_INVALIDARG},
        {"a cube volume",
         {4, 4, 6, 1, DXGI_FORMAT_R8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0,
          D3D11_RESOURCE_MISC_TEXTURECUBE},
         E_INVALIDARG},
        {"more levels than 4 x 4 x 16 has",
         {4, 4, 16, 6, DXGI_FORMAT_R8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0},
         E_INVALIDARG},
    };
    for (const Case3D& test : cases3D) {
        Ref<ID3D11Texture3D> texture;
        EXPECT_EQ(test.expected, mDevice->CreateTexture3D(&test.desc, nullptr, &texture)) << test.name;
    }
    const D3D11_TEXTURE1D_DESC compressed1D {
        16, 1, 1, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Ref<ID3D11Texture1D> line;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateTexture1D(&compressed1D, nullptr, &line)) << "a block-compressed 1D";
}

TEST_F(TextureDimensions, ViewsThatDoNotFitTheTextureAreRefused)
{
    const D3D11_TEXTURE2D_DESC arrayDesc {4,
                                          4,
                                          2,
                                          6,
                                          DXGI_FORMAT_R8G8B8A8_UNORM,
                                          {1, 0},
                                          D3D11_USAGE_DEFAULT,
                                          D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                          0,
                                          0};
    Ref<ID3D11Texture2D> plainArray;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&arrayDesc, nullptr, &plainArray));
    D3D11_TEXTURE2D_DESC cubeDesc = arrayDesc;
    cubeDesc.ArraySize = 12;
    cubeDesc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
    Ref<ID3D11Texture2D> cubes;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&cubeDesc, nullptr, &cubes));
    auto srv = [](D3D11_SRV_DIMENSION dimension, UINT a, UINT b, UINT c, UINT d) {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = dimension;
        desc.TextureCubeArray = {a, b, c, d};
        return desc;
    };
    struct Case {
        const char* name;
        ID3D11Texture2D* texture;
        D3D11_SHADER_RESOURCE_VIEW_DESC desc;
        HRESULT expected;
        const char* named;
    };
    const Case cases[] = {
        {"a cube of a cube texture", cubes.get(), srv(D3D11_SRV_DIMENSION_TEXTURECUBE, 0, 2, 0, 0), S_OK, ""},
        {"the second cube", cubes.get(), srv(D3D11_SRV_DIMENSION_TEXTURECUBEARRAY, 0, 2, 6, 1), S_OK, ""},
        {"a cube past the last face", cubes.get(), srv(D3D11_SRV_DIMENSION_TEXTURECUBEARRAY, 0, 2, 8, 1), E_INVALIDARG,
         "First2DArrayFace 8"},
        {"a cube of a plain array", plainArray.get(), srv(D3D11_SRV_DIMENSION_TEXTURECUBE, 0, 2, 0, 0), E_INVALIDARG,
         "TEXTURECUBE"},
        {"slices 2 to 5", plainArray.get(), srv(D3D11_SRV_DIMENSION_TEXTURE2DARRAY, 0, 2, 2, 4), S_OK, ""},
        {"slices past the last", plainArray.get(), srv(D3D11_SRV_DIMENSION_TEXTURE2DARRAY, 0, 2, 5, 2), E_INVALIDARG,
         "FirstArraySlice 5"},
        {"a volume view of a 2D array", plainArray.get(), srv(D3D11_SRV_DIMENSION_TEXTURE3D, 0, 2, 0, 0), E_INVALIDARG,
         "ViewDimension 8"},
        {"a 1D view of a 2D array", plainArray.get(), srv(D3D11_SRV_DIMENSION_TEXTURE1D, 0, 2, 0, 0), E_INVALIDARG,
         "ViewDimension 2"},
    };
    for (const Case& test : cases) {
        Ref<ID3D11ShaderResourceView> view;
        DebugOutput output;
        EXPECT_EQ(test.expected, mDevice->CreateShaderResourceView(test.texture, &test.desc, &view)) << test.name;
        const std::string message = output.Stop();
        EXPECT_NE(std::string::npos, message.find(test.named)) << test.name << ": " << message;
    }
    D3D11_RENDER_TARGET_VIEW_DESC target {};
    target.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    target.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
    target.Texture2DArray = {2, 0, 1};
    Ref<ID3D11RenderTargetView> view;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRenderTargetView(plainArray.get(), &target, &view)) << "MipSlice 2 of 2";
}

} // namespace
} // namespace d3d11_test
