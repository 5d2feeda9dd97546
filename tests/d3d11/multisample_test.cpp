// Four-sample render and depth targets: coverage at Direct3D's standard sample positions with
// the top-left rule (computed exactly on the CPU), per-sample reads through Texture2DMS, depth
// tested per sample, ResolveSubresource and its refusals, and what the device says it offers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// The size is repeated as plain numbers elsewhere, so it cannot change alone: kGeometry divides by
// 8, half of it, and the Load test expects 16 x 16 from GetDimensions.
constexpr UINT kSize = 16;
// Tied to the rows of kPattern, to the 4 in the Texture2DMS declaration of kReadSamples and to
// that shader's division and remainder by 4.
constexpr UINT kSamples = 4;

// Direct3D's standard 4-sample pattern (D3D11_STANDARD_MULTISAMPLE_PATTERN), in sixteenths of a
// pixel from the pixel's top-left corner: (-2, -6), (6, -2), (-6, 2), (2, 6) from its centre.
constexpr int kPattern[kSamples][2] = {{6, 2}, {14, 6}, {2, 10}, {10, 14}};

// Pixel coordinates, each a multiple of 1/16 so that the CPU's coverage is exact.
struct Point {
    // A multiple of 1/16 is exact in a float at this size, and so is its product with 16 in
    // Covers.
    float x, y;
};
using Triangle = std::array<Point, 3>;

// The memory layout is what the input layout in SetUp describes: position at byte 0, colour at
// byte 12 after three floats, 28 bytes from one vertex to the next.
struct Vertex {
    float x, y, depth;
    float r, g, b, a;
};

// VSMain takes pixel coordinates of the 16 x 16 target to clip space and turns y over, since clip
// space points up: pixel (4, 12) becomes (-0.5, -0.5). With w fixed at 1 the depth passes through
// undivided, so a vertex depth of 0.25 is stored as 0.25.
const char* const kGeometry = R"(
struct Out { float4 position : SV_Position; float4 colour : COLOR; };
Out VSMain(float3 pixel : POSITION, float4 colour : COLOR)
{
    Out result;
    result.position = float4(pixel.x / 8 - 1, 1 - pixel.y / 8, pixel.z, 1);
    result.colour = colour;
    return result;
}
float4 PSMain(Out input) : SV_Target { return input.colour; }
)";

// Every sample of a 16 x 16 four-sample texture side by side: pixel (4x + s, y) holds sample s
// of pixel (x, y), with the sample count GetDimensions reports in alpha.
const char* const kReadSamples = R"(
Texture2DMS<float4, 4> samples : register(t0);
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3 : -1, id == 2 ? -3 : 1, 0, 1);
}
float4 PSMain(float4 position : SV_Position) : SV_Target
{
    uint width, height, count;
    samples.GetDimensions(width, height, count);
    int2 pixel = int2(position.xy);
    float4 value = samples.Load(int2(pixel.x / 4, pixel.y), pixel.x % 4);
    return float4(value.rgb, count + width * 100 + height * 10000);
}
)";

// Whether a triangle covers a point (in sixteenths of a pixel) under Direct3D's top-left rule.
bool Covers(const Triangle& triangle, long long px, long long py)
{
    // Corners are held in sixteenths of a pixel, the unit of px and py. Integer arithmetic makes
    // "exactly on the edge" a true comparison with zero, which the top-left rule depends on.
    long long v[3][2];
    for (int i = 0; i < 3; ++i) {
        // The cast would cut off any finer fraction, so corners must be multiples of 1/16: 15.3125
        // becomes 245 with nothing lost.
        v[i][0] = static_cast<long long>(triangle[i].x * 16);
        v[i][1] = static_cast<long long>(triangle[i].y * 16);
    }
    // The cross product of the edge a to b with the vector from a to the point. With y pointing
    // down it is positive when the point lies on the right of the edge as one walks along it: for
    // a = (0, 0) and b = (1, 0) the point (0, 1), below the edge, gives 1.
    auto edge = [](const long long* a, const long long* b, long long x, long long y) {
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    };
    // Corners are visited clockwise on the screen, whichever way the triangle was given. Inside
    // then means a value that is not negative for each of the three edges, and the direction of an
    // edge tells which side of the triangle it bounds.
    int order[3] = {0, 1, 2};
    if (edge(v[0], v[1], v[2][0], v[2][1]) < 0)
        std::swap(order[1], order[2]);
    for (int i = 0; i < 3; ++i) {
        const long long* a = v[order[i]];
        const long long* b = v[order[(i + 1) % 3]];
        const long long value = edge(a, b, px, py);
        // In clockwise order the top edge is the horizontal one running right, and a left edge is
        // one running up, towards smaller y. A bottom edge runs left and a right edge runs down,
        // so neither test accepts them.
        const bool top = b[1] == a[1] && b[0] > a[0];
        const bool left = b[1] < a[1];
        // A point on an edge belongs to the triangle only if that edge is top or left. The second
        // entry of kTriangles has its top edge at y = 2.125, or 34 sixteenths, which is sample 0
        // of row 2 (32 + 2), so those samples count as covered between its ends.
        if (value < 0 || (value == 0 && !top && !left))
            return false;
    }
    return true;
}

// Turns a pixel and sample number into a point in sixteenths: sample 2 of pixel (3, 5) is at (48 +
// 2, 80 + 10) = (50, 90).
bool CoversSample(const Triangle& triangle, UINT column, UINT row, UINT sample)
{
    return Covers(triangle, 16LL * column + kPattern[sample][0], 16LL * row + kPattern[sample][1]);
}

// Triangles whose edges cross pixels at every slope, and edges that run exactly through
// sample positions (a top edge through sample 0's row, a left edge through sample 0's
// column, a right edge through sample 3's column and a bottom edge through sample 2's row).
const Triangle kTriangles[] = {
    {{{1.0625f, 0.5f}, {15.3125f, 4.75f}, {3.5f, 15.0f}}}, {{{0.0f, 2.125f}, {16.0f, 2.125f}, {8.0f, 10.625f}}},
    {{{4.375f, 0.0f}, {12.0f, 8.0f}, {4.375f, 16.0f}}},    {{{10.625f, 1.0f}, {10.625f, 15.0f}, {2.0f, 8.0f}}},
    {{{2.0f, 3.0f}, {14.0f, 9.625f}, {1.0f, 9.625f}}},
};

// The fixture behind these tests. The usual order is UseMultisampledTarget, a draw, then Resolve
// for the averaged pixels or ReadSamples for the separate samples. ReadSamples leaves its own
// target, viewport and shaders bound, so UseMultisampledTarget has to come again before the next
// draw into a four-sample target.
class Multisample : public DeviceTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below already use mDevice.
        DeviceTest::SetUp();
        mVertexShader.Attach(MakeVertexShader(kGeometry));
        mPixelShader.Attach(MakePixelShader(kGeometry));
        mReadVertexShader.Attach(MakeVertexShader(kReadSamples));
        mReadPixelShader.Attach(MakePixelShader(kReadSamples));
        // VSMain is compiled once more for its bytecode: CreateInputLayout checks the elements
        // against the input signature found there.
        const std::vector<uint8_t> code = Compile(kGeometry, "VSMain", "vs_4_0");
        // Names and order of the data must agree with VSMain's inputs and with Vertex; the 12 is
        // the size of the three position floats before the colour.
        const D3D11_INPUT_ELEMENT_DESC layout[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0}};
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(layout, 2, code.data(), code.size(), &mLayout));
        D3D11_RASTERIZER_DESC desc {};
        desc.FillMode = D3D11_FILL_SOLID;
        // Without culling both windings of a triangle are drawn, which the resolved-edges test
        // relies on. MultisampleEnable stays FALSE from the zero initialisation; it matters to
        // lines but not to the coverage of triangles.
        desc.CullMode = D3D11_CULL_NONE;
        desc.DepthClipEnable = TRUE;
        ASSERT_EQ(S_OK, mDevice->CreateRasterizerState(&desc, &mRasterizer));
    }

    void TearDown() override
    {
        // The fixture lets go of its shaders, states and target before the base class tears down,
        // so it holds none of them by the time DeviceTest::TearDown runs.
        mVertexShader.Reset();
        mPixelShader.Reset();
        mReadVertexShader.Reset();
        mReadPixelShader.Reset();
        mLayout.Reset();
        mRasterizer.Reset();
        mMultisampled.Reset();
        mMultisampledView.Reset();
        DeviceTest::TearDown();
    }

    // The caller receives the reference that CreateTexture2D hands out and must put it in a Ref. A
    // failed creation is recorded as a test failure and gives back null; EXPECT is used because
    // gtest's ASSERT macros need a function returning void.
    ID3D11Texture2D* MakeTexture(DXGI_FORMAT format, UINT bindFlags, UINT samples = kSamples, UINT quality = 0)
    {
        const D3D11_TEXTURE2D_DESC desc {kSize,     kSize, 1, 1, format, {samples, quality}, D3D11_USAGE_DEFAULT,
                                         bindFlags, 0,     0};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    }

    // A four-sample RGBA8 target (and view) cleared to black, bound with a viewport over it.
    void UseMultisampledTarget(ID3D11DepthStencilView* depth = nullptr)
    {
        // The shader-resource flag is there for ReadSamples, which views this same texture as
        // Texture2DMS. Each call makes a new texture in place of the last, so nothing drawn
        // earlier carries over.
        mMultisampled.Attach(
            MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE));
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mMultisampled.get(), nullptr, &mMultisampledView));
        const float black[4] = {0, 0, 0, 0};
        // Alpha is cleared to 0 too, though the tests look only at the colour channels they draw.
        mContext->ClearRenderTargetView(mMultisampledView.get(), black);
        ID3D11RenderTargetView* views[] = {mMultisampledView.get()};
        // A depth view given here must match the colour target in size and sample count; with the
        // default null there is no depth buffer, and later draws simply overwrite earlier ones.
        mContext->OMSetRenderTargets(1, views, depth);
        const D3D11_VIEWPORT viewport {0, 0, float(kSize), float(kSize), 0, 1};
        mContext->RSSetViewports(1, &viewport);
    }

    // Gives all three corners the same depth and colour, so interpolation yields one flat value
    // and differences between samples come from coverage alone. It sets the input layout,
    // topology, shaders and rasterizer state itself, so it works after draws that changed them,
    // but the target and viewport must already be bound.
    void DrawTriangle(const Triangle& triangle, float depth, const std::array<float, 4>& colour)
    {
        std::array<Vertex, 3> vertices;
        for (int i = 0; i < 3; ++i)
            vertices[i] = {triangle[i].x, triangle[i].y, depth, colour[0], colour[1], colour[2], colour[3]};
        // The buffer lives for this one draw; the context keeps its own reference to a bound
        // vertex buffer when the local one ends.
        Ref<ID3D11Buffer> buffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, vertices.data(), sizeof(vertices)));
        ID3D11Buffer* const buffers[] = {buffer.get()};
        const UINT stride = sizeof(Vertex);
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        mContext->IASetInputLayout(mLayout.get());
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->VSSetShader(mVertexShader.get(), nullptr, 0);
        mContext->PSSetShader(mPixelShader.get(), nullptr, 0);
        mContext->RSSetState(mRasterizer.get());
        mContext->Draw(3, 0);
    }

    // The RGBA8 target resolved into a single-sampled texture and read back.
    std::vector<Rgba> Resolve()
    {
        // ResolveSubresource needs a single-sampled destination of the same size, hence the sample
        // count of 1.
        Ref<ID3D11Texture2D> resolved(MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET, 1));
        mContext->ResolveSubresource(resolved.get(), 0, mMultisampled.get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
        mTargetWidth = kSize;
        return ReadPixels(resolved.get());
    }

    // Every sample of a four-sample texture through Texture2DMS.Load, as floats: four per
    // sample, kSamples samples per pixel, pixels in rows.
    std::vector<float> ReadSamples(ID3D11Texture2D* texture, DXGI_FORMAT viewFormat)
    {
        // One texel for each sample makes the target 64 x 16. Float channels keep depth values and
        // the packed size in alpha unrounded, which an 8-bit target could not.
        const D3D11_TEXTURE2D_DESC desc {
            kSize * kSamples,         kSize, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT,
            D3D11_BIND_RENDER_TARGET, 0,     0};
        Ref<ID3D11Texture2D> wide;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &wide));
        Ref<ID3D11RenderTargetView> wideView;
        EXPECT_EQ(S_OK, mDevice->CreateRenderTargetView(wide.get(), nullptr, &wideView));
        // The view names its format because the texture may be typeless: the depth test passes an
        // R32_TYPELESS texture and reads it as R32_FLOAT.
        D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc {};
        srvDesc.Format = viewFormat;
        srvDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DMS;
        Ref<ID3D11ShaderResourceView> samples;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(texture, &srvDesc, &samples));
        // Binding the wide target first takes the multisampled texture off the output stage.
        // Direct3D will not keep a resource bound for reading while it is still bound for writing,
        // so the shader resource has to follow.
        ID3D11RenderTargetView* views[] = {wideView.get()};
        mContext->OMSetRenderTargets(1, views, nullptr);
        const D3D11_VIEWPORT viewport {0, 0, float(kSize * kSamples), float(kSize), 0, 1};
        mContext->RSSetViewports(1, &viewport);
        ID3D11ShaderResourceView* const resources[] = {samples.get()};
        mContext->PSSetShaderResources(0, 1, resources);
        // The vertex shader builds its corners from SV_VertexID, so no vertex data is needed. The
        // three points (-1, 1), (3, 1) and (-1, -3) form one triangle that contains the whole clip
        // square, and their clockwise order passes default back-face culling as well.
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->VSSetShader(mReadVertexShader.get(), nullptr, 0);
        mContext->PSSetShader(mReadPixelShader.get(), nullptr, 0);
        mContext->Draw(3, 0);
        // The texture is taken off the shader stage again so that it can later be a render target
        // or copy destination without being bound both ways.
        ID3D11ShaderResourceView* const none[] = {nullptr};
        mContext->PSSetShaderResources(0, 1, none);
        const std::vector<uint8_t> bytes = ReadBytes(wide.get(), 0, 16);
        // 16 x 16 pixels of four samples and four channels make 4096 floats. Channel 0 of a sample
        // is at ((row * 16 + column) * 4 + sample) * 4: for pixel (2, 1), sample 3, that is (18 *
        // 4 + 3) * 4 = 300. Callers check the size before indexing.
        std::vector<float> values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), bytes.size());
        return values;
    }

    // This pair comes from kGeometry and serves DrawTriangle and the line test.
    Ref<ID3D11VertexShader> mVertexShader;
    Ref<ID3D11PixelShader> mPixelShader;
    // This pair comes from kReadSamples and serves ReadSamples.
    Ref<ID3D11VertexShader> mReadVertexShader;
    Ref<ID3D11PixelShader> mReadPixelShader;
    Ref<ID3D11InputLayout> mLayout;
    // DrawTriangle binds whatever state is here, so a test that replaces it changes its triangles
    // too.
    Ref<ID3D11RasterizerState> mRasterizer;
    // The target of the latest UseMultisampledTarget call, and the source that Resolve reads.
    Ref<ID3D11Texture2D> mMultisampled;
    Ref<ID3D11RenderTargetView> mMultisampledView;
};

std::string Describe(const Triangle& t)
{
    // std::to_string prints six decimals, enough to show multiples of 1/16 in full, and the corner
    // order tells the two windings apart in a failure trace.
    return "(" + std::to_string(t[0].x) + ", " + std::to_string(t[0].y) + ") (" + std::to_string(t[1].x) + ", " +
           std::to_string(t[1].y) + ") (" + std::to_string(t[2].x) + ", " + std::to_string(t[2].y) + ")";
}

// A white triangle on black, resolved: each pixel is the share of its four samples the
// triangle covers at the standard positions (0, 1/4, 1/2, 3/4 or all of 255, within the
// resolve's rounding).
TEST_F(Multisample, ResolvedEdgesMatchTheStandardPatternsCoverage)
{
    for (const Triangle& triangle : kTriangles) {
        // The second winding swaps the last two corners. Covers puts corners into clockwise order
        // itself, so both must give the same picture, including samples that lie exactly on an
        // edge.
        for (const Triangle& wound : {triangle, Triangle {triangle[0], triangle[2], triangle[1]}}) {
            SCOPED_TRACE(Describe(wound));
            UseMultisampledTarget();
            DrawTriangle(wound, 0.5f, {1, 1, 1, 1});
            const std::vector<Rgba> pixels = Resolve();
            ASSERT_EQ(size_t {kSize * kSize}, pixels.size());
            int partial = 0;
            for (UINT row = 0; row < kSize; ++row) {
                for (UINT column = 0; column < kSize; ++column) {
                    int covered = 0;
                    for (UINT sample = 0; sample < kSamples; ++sample)
                        covered += CoversSample(wound, column, row, sample);
                    // Counts pixels covered in part. The check after the loops makes sure that the
                    // triangle had such edges at all, as otherwise the comparison would say
                    // nothing about sample positions.
                    partial += covered != 0 && covered != int(kSamples);
                    // Integer division gives 0, 63, 127, 191 and 255 for zero to four samples. The
                    // exact quarter is 63.75, which a resolve may store as 64, so the comparison
                    // allows a difference of 1.
                    const int expected = 255 * covered / int(kSamples);
                    const int actual = pixels[row * kSize + column].r;
                    EXPECT_NEAR(expected, actual, 1) << "pixel (" << column << ", " << row << ")";
                }
            }
            EXPECT_GT(partial, 0);
        }
    }
}

// Texture2DMS.Load reads each sample on its own: exactly the samples the triangle covers are
// white, and GetDimensions tells 16 x 16 with 4 samples.
TEST_F(Multisample, Texture2DMSLoadReadsEachSample)
{
    for (const Triangle& triangle : kTriangles) {
        SCOPED_TRACE(Describe(triangle));
        UseMultisampledTarget();
        DrawTriangle(triangle, 0.5f, {1, 1, 1, 1});
        // The view format is the texture's own, so a stored 255 comes back as exactly 1.0 and the
        // colours can be compared without a tolerance.
        const std::vector<float> values = ReadSamples(mMultisampled.get(), DXGI_FORMAT_R8G8B8A8_UNORM);
        ASSERT_EQ(size_t {kSize * kSize * kSamples * 4}, values.size());
        for (UINT row = 0; row < kSize; ++row) {
            for (UINT column = 0; column < kSize; ++column) {
                for (UINT sample = 0; sample < kSamples; ++sample) {
                    const float* value = &values[((row * kSize + column) * kSamples + sample) * 4];
                    EXPECT_EQ(CoversSample(triangle, column, row, sample) ? 1.0f : 0.0f, value[0])
                        << "pixel (" << column << ", " << row << ") sample " << sample;
                    // The shader packs count + width * 100 + height * 10000, here 161604, a whole
                    // number that a 32-bit float holds exactly.
                    EXPECT_EQ(4 + 16 * 100 + 16 * 10000, value[3]);
                }
            }
        }
    }
}

// A four-sample depth buffer keeps a depth per sample: a near red triangle hides a far blue
// full-screen one exactly at the samples it covers, and the depth read back through a typeless
// texture's R32_FLOAT view is the near depth there and the far one elsewhere.
TEST_F(Multisample, DepthIsTestedAndKeptPerSample)
{
    // A typeless texture can carry both views this test needs: D32_FLOAT for the depth test and
    // R32_FLOAT for the shader. A texture created as D32_FLOAT could not be viewed as R32_FLOAT.
    Ref<ID3D11Texture2D> depth(
        MakeTexture(DXGI_FORMAT_R32_TYPELESS, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE));
    D3D11_DEPTH_STENCIL_VIEW_DESC dsvDesc {};
    dsvDesc.Format = DXGI_FORMAT_D32_FLOAT;
    dsvDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DMS;
    Ref<ID3D11DepthStencilView> depthView;
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(depth.get(), &dsvDesc, &depthView));
    const Triangle near = kTriangles[0];
    // The long side runs along x + y = 32, and the last sample, at (15.625, 15.875), adds up to
    // 31.5, so the whole target lies inside.
    const Triangle screen {{{0, 0}, {32, 0}, {0, 32}}};

    UseMultisampledTarget(depthView.get());
    // Clearing to 1.0 lets both triangles pass where nothing has been drawn, as 0.25 and 0.75 are
    // nearer.
    mContext->ClearDepthStencilView(depthView.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    // The near triangle must be drawn first: the blue one then has to be rejected by the stored
    // 0.25. In the other order red would win by being drawn last, with or without a depth test.
    DrawTriangle(near, 0.25f, {1, 0, 0, 1});
    DrawTriangle(screen, 0.75f, {0, 0, 1, 1});
    const std::vector<Rgba> pixels = Resolve();
    // Takes the depth view off the output stage before ReadSamples binds the same texture as a
    // shader resource.
    mContext->OMSetRenderTargets(0, nullptr, nullptr);
    const std::vector<float> depths = ReadSamples(depth.get(), DXGI_FORMAT_R32_FLOAT);
    ASSERT_EQ(size_t {kSize * kSize}, pixels.size());
    ASSERT_EQ(size_t {kSize * kSize * kSamples * 4}, depths.size());
    for (UINT row = 0; row < kSize; ++row) {
        for (UINT column = 0; column < kSize; ++column) {
            int covered = 0;
            for (UINT sample = 0; sample < kSamples; ++sample) {
                const bool inside = CoversSample(near, column, row, sample);
                covered += inside;
                // Both depths are exact in binary and constant across their triangles, so an exact
                // comparison works. The depth arrives in the first channel, the only one an
                // R32_FLOAT view fills from the texture.
                EXPECT_EQ(inside ? 0.25f : 0.75f, depths[((row * kSize + column) * kSamples + sample) * 4])
                    << "pixel (" << column << ", " << row << ") sample " << sample;
            }
            const Rgba pixel = pixels[row * kSize + column];
            EXPECT_NEAR(255 * covered / int(kSamples), pixel.r, 1) << "pixel (" << column << ", " << row << ")";
            // Blue holds the samples red left over: with three covered, red is 191 and blue 255 -
            // 191 = 64.
            EXPECT_NEAR(255 - 255 * covered / int(kSamples), pixel.b, 1) << "pixel (" << column << ", " << row << ")";
        }
    }
}

// SV_SampleIndex runs the pixel shader once per sample: each sample keeps its own index.
TEST_F(Multisample, SampleIndexShadesEverySampleOnItsOwn)
{
    const char* const perSample = R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3 : -1, id == 2 ? -3 : 1, 0, 1);
}
float4 PSMain(float4 position : SV_Position, uint sample : SV_SampleIndex) : SV_Target
{
    return float4(sample / 4.0, 0, 0, 1);
}
)";
    Ref<ID3D11VertexShader> vertexShader(MakeVertexShader(perSample));
    Ref<ID3D11PixelShader> pixelShader(MakePixelShader(perSample));
    // The target has to be bound before the draw; the pipeline is then set by hand because
    // DrawTriangle would bind the kGeometry shaders.
    UseMultisampledTarget();
    mContext->IASetInputLayout(nullptr);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->VSSetShader(vertexShader.get(), nullptr, 0);
    mContext->PSSetShader(pixelShader.get(), nullptr, 0);
    mContext->Draw(3, 0);
    const std::vector<float> values = ReadSamples(mMultisampled.get(), DXGI_FORMAT_R8G8B8A8_UNORM);
    ASSERT_EQ(size_t {kSize * kSize * kSamples * 4}, values.size());
    for (UINT pixel = 0; pixel < kSize * kSize; ++pixel) {
        // The 8-bit target rounds the index: 1 / 4 is stored as 64 / 255, about 0.251, well within
        // the tolerance of 1 / 255.
        for (UINT sample = 0; sample < kSamples; ++sample)
            EXPECT_NEAR(sample / 4.0f, values[(pixel * kSamples + sample) * 4], 1.0f / 255) << pixel << "/" << sample;
    }
}

// SV_Coverage written by the pixel shader and the blend state's sample mask each keep a draw to
// the samples they name.
TEST_F(Multisample, CoverageOutputAndSampleMaskChooseTheSamplesWritten)
{
    // Bit n of SV_Coverage stands for sample n, so 0x5 (binary 101) keeps samples 0 and 2.
    const char* const shaders = R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3 : -1, id == 2 ? -3 : 1, 0, 1);
}
float4 PSMain() : SV_Target { return float4(1, 1, 1, 1); }
float4 PSCoverage(out uint coverage : SV_Coverage) : SV_Target
{
    coverage = 0x5;
    return float4(1, 1, 1, 1);
}
)";
    // Each case pairs a pixel shader with a blend-state mask and lists the red value expected in
    // samples 0 to 3.
    struct Case {
        const char* entryPoint;
        UINT sampleMask;
        std::array<float, kSamples> expected;
    };
    // A sample is written only if both masks have its bit. The last case has 0x5 from the shader
    // and 0x3 from the state, which leaves 0x1, sample 0 alone.
    const Case cases[] = {
        {"PSMain", 0xFFFFFFFF, {1, 1, 1, 1}},
        {"PSCoverage", 0xFFFFFFFF, {1, 0, 1, 0}},
        {"PSMain", 0x2, {0, 1, 0, 0}},
        {"PSCoverage", 0x3, {1, 0, 0, 0}},
    };
    Ref<ID3D11VertexShader> vertexShader(MakeVertexShader(shaders));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entryPoint << " with sample mask 0x" << std::hex << c.sampleMask);
        Ref<ID3D11PixelShader> pixelShader(MakePixelShader(shaders, c.entryPoint));
        UseMultisampledTarget();
        // A null blend state means the default one, without blending, so only the mask changes.
        mContext->OMSetBlendState(nullptr, nullptr, c.sampleMask);
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->VSSetShader(vertexShader.get(), nullptr, 0);
        mContext->PSSetShader(pixelShader.get(), nullptr, 0);
        mContext->Draw(3, 0);
        // The mask stays on the context and would also apply to the draw in ReadSamples. With 0x2
        // the single sample of the wide target, bit 0, would be masked out and nothing would be
        // written there.
        mContext->OMSetBlendState(nullptr, nullptr, D3D11_DEFAULT_SAMPLE_MASK);
        const std::vector<float> values = ReadSamples(mMultisampled.get(), DXGI_FORMAT_R8G8B8A8_UNORM);
        ASSERT_EQ(size_t {kSize * kSize * kSamples * 4}, values.size());
        // The draw fills the target, so a few pixels stand for the rest. A step of 37 moves two
        // rows and five columns on, giving seven pixels in different rows and columns: 0, 37, 74
        // and so on up to 222.
        for (UINT pixel = 0; pixel < kSize * kSize; pixel += 37) {
            for (UINT sample = 0; sample < kSamples; ++sample)
                EXPECT_EQ(c.expected[sample], values[(pixel * kSamples + sample) * 4]) << pixel << "/" << sample;
        }
    }
}

// Lines on a multisampled target: without MultisampleEnable they are aliased (each pixel's
// samples all alike), with it quadrilaterals covering samples in part; triangles are
// multisampled either way.
TEST_F(Multisample, LinesAreMultisampledOnlyWithMultisampleEnable)
{
    struct Line {
        float x0, y0, x1, y1;
    };
    for (const BOOL multisample : {FALSE, TRUE}) {
        SCOPED_TRACE(multisample ? "MultisampleEnable" : "no MultisampleEnable");
        D3D11_RASTERIZER_DESC desc {};
        desc.FillMode = D3D11_FILL_SOLID;
        desc.CullMode = D3D11_CULL_NONE;
        desc.DepthClipEnable = TRUE;
        desc.MultisampleEnable = multisample;
        // The new state replaces the fixture's, so the DrawTriangle call below uses the same
        // MultisampleEnable value as the line. That is how one pass checks both primitives under
        // one state.
        mRasterizer.Reset();
        ASSERT_EQ(S_OK, mDevice->CreateRasterizerState(&desc, &mRasterizer));
        UseMultisampledTarget();
        // The line goes 14 pixels across and 8.6875 down, so it is steered by x and lights at
        // least one pixel in each column it crosses, which gives the lower bound of 14 below.
        const std::array<Vertex, 2> line {{{1.0f, 2.5f, 0.5f, 1, 1, 1, 1}, {15.0f, 11.1875f, 0.5f, 1, 1, 1, 1}}};
        Ref<ID3D11Buffer> buffer(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, line.data(), sizeof(line)));
        ID3D11Buffer* const buffers[] = {buffer.get()};
        const UINT stride = sizeof(Vertex);
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        mContext->IASetInputLayout(mLayout.get());
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
        mContext->VSSetShader(mVertexShader.get(), nullptr, 0);
        mContext->PSSetShader(mPixelShader.get(), nullptr, 0);
        mContext->RSSetState(mRasterizer.get());
        mContext->Draw(2, 0);
        const Triangle triangle = kTriangles[0];
        // Moving the first corner down 16 pixels turns the triangle into a thin sliver between
        // (1.0625, 16.5) and (15.3125, 4.75), whose slanted edges cut through pixels and leave
        // them partly covered.
        DrawTriangle({{{triangle[0].x, triangle[0].y + 16}, triangle[1], triangle[2]}}, 0.5f, {0, 1, 0, 1});
        const std::vector<float> values = ReadSamples(mMultisampled.get(), DXGI_FORMAT_R8G8B8A8_UNORM);
        ASSERT_EQ(size_t {kSize * kSize * kSamples * 4}, values.size());
        // A pixel counts as partly lit when one to three of its samples have the colour. An
        // aliased line gives whole pixels, so its count must be zero, while the triangle must show
        // partial pixels in both passes.
        int partlyRed = 0;
        int partlyGreen = 0;
        int lit = 0;
        for (UINT pixel = 0; pixel < kSize * kSize; ++pixel) {
            int red = 0;
            int green = 0;
            for (UINT sample = 0; sample < kSamples; ++sample) {
                const float* value = &values[(pixel * kSamples + sample) * 4];
                red += value[0] == 1.0f;
                green += value[1] == 1.0f && value[0] == 0.0f;
            }
            lit += red > 0;
            partlyRed += red != 0 && red != int(kSamples);
            partlyGreen += green != 0 && green != int(kSamples);
        }
        EXPECT_GE(lit, 14);
        EXPECT_GT(partlyGreen, 0);
        if (multisample)
            EXPECT_GT(partlyRed, 0);
        else
            EXPECT_EQ(0, partlyRed);
    }
}

// The slices of a multisampled array are targets and resolve sources of their own.
TEST_F(Multisample, ArraySlicesResolveOnTheirOwn)
{
    const D3D11_TEXTURE2D_DESC desc {kSize,
                                     kSize,
                                     1,
                                     2,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     {kSamples, 0},
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                                     0,
                                     0};
    Ref<ID3D11Texture2D> array;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &array));
    Ref<ID3D11ShaderResourceView> srv;
    // With no description the view takes its kind and range from the texture, and GetDesc below
    // shows what was chosen: a multisampled array view over both slices.
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(array.get(), nullptr, &srv));
    D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc {};
    srv->GetDesc(&srvDesc);
    EXPECT_EQ(D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY, srvDesc.ViewDimension);
    EXPECT_EQ(2u, srvDesc.Texture2DMSArray.ArraySize);
    const float colours[2][4] = {{1, 0, 0, 1}, {0.25f, 0.5f, 0.75f, 1}};
    // Both slices are cleared before either is resolved. A clear of slice 1 that spilled into
    // slice 0 would therefore show up as the wrong colour there.
    for (UINT slice = 0; slice < 2; ++slice) {
        D3D11_RENDER_TARGET_VIEW_DESC rtvDesc {};
        rtvDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        rtvDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY;
        // The pair is the first slice and the number of slices, so each view reaches exactly one.
        rtvDesc.Texture2DMSArray = {slice, 1};
        Ref<ID3D11RenderTargetView> view;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(array.get(), &rtvDesc, &view));
        mContext->ClearRenderTargetView(view.get(), colours[slice]);
    }
    // The second colour rounds to 8 bits: 0.25 * 255 = 63.75 gives 64, 0.5 gives 128 and 0.75
    // gives 191.
    const Rgba expected[2] = {{255, 0, 0, 255}, {64, 128, 191, 255}};
    for (UINT slice = 0; slice < 2; ++slice) {
        Ref<ID3D11Texture2D> resolved(MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET, 1));
        // A subresource index is mip + slice * mip levels. With one mip level the slice number is
        // the index itself.
        mContext->ResolveSubresource(resolved.get(), 0, array.get(), slice, DXGI_FORMAT_R8G8B8A8_UNORM);
        mTargetWidth = kSize;
        const std::vector<Rgba> pixels = ReadPixels(resolved.get());
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(expected[slice], PixelAt(pixels, 3, 9)) << "slice " << slice;
    }
}

// One call of ResolveSubresource: the two textures, the subresource and format passed to it, and
// the outcome. Only the destination's width can differ from kSize; its height does not vary.
struct ResolveCase {
    const char* name;
    DXGI_FORMAT sourceFormat;
    UINT sourceSamples;
    DXGI_FORMAT destinationFormat;
    UINT destinationSamples;
    UINT destinationWidth;
    UINT sourceSubresource;
    // The format argument of the call, separate from the formats the textures were created with.
    DXGI_FORMAT format;
    const char* message; // null: the resolve happens
};

TEST_F(Multisample, ResolveSubresourceFollowsTheFormatRules)
{
    constexpr UINT colour = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    // The first three cases succeed, and the rest each break one rule. For a typeless pair the
    // format argument decides how the data is read; a typed texture leaves it no choice, so even
    // the sRGB twin of its format is refused.
    const ResolveCase cases[] = {
        {"typed pair", DXGI_FORMAT_R8G8B8A8_UNORM, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, kSize, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM, nullptr},
        {"typeless source, typed destination", DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, kSize,
         0, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr},
        {"typeless pair read as sRGB", DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, DXGI_FORMAT_R8G8B8A8_TYPELESS, 1, kSize, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, nullptr},
        {"single-sampled source", DXGI_FORMAT_R8G8B8A8_UNORM, 1, DXGI_FORMAT_R8G8B8A8_UNORM, 1, kSize, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM, "must be multisampled"},
        {"multisampled destination", DXGI_FORMAT_R8G8B8A8_UNORM, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 4, kSize, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM, "must be single-sampled"},
        {"different sizes", DXGI_FORMAT_R8G8B8A8_UNORM, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, kSize / 2, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM, "the same size"},
        {"typed pair, other format asked", DXGI_FORMAT_R8G8B8A8_UNORM, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, kSize, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, "does not fit"},
        {"formats of two families", DXGI_FORMAT_R8G8B8A8_UNORM, 4, DXGI_FORMAT_R16G16B16A16_FLOAT, 1, kSize, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM, "does not fit"},
        {"typeless format asked", DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, DXGI_FORMAT_R8G8B8A8_TYPELESS, 1, kSize, 0,
         DXGI_FORMAT_R8G8B8A8_TYPELESS, "does not fit"},
        {"integer format", DXGI_FORMAT_R32_UINT, 4, DXGI_FORMAT_R32_UINT, 1, kSize, 0, DXGI_FORMAT_R32_UINT,
         "cannot be resolved"},
        {"source subresource 1", DXGI_FORMAT_R8G8B8A8_UNORM, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, kSize, 1,
         DXGI_FORMAT_R8G8B8A8_UNORM, "SrcSubresource 1"},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const D3D11_TEXTURE2D_DESC sourceDesc {
            kSize, kSize, 1, 1, c.sourceFormat, {c.sourceSamples, 0}, D3D11_USAGE_DEFAULT, colour, 0, 0};
        const D3D11_TEXTURE2D_DESC destinationDesc {
            c.destinationWidth,  kSize,  1, 1, c.destinationFormat, {c.destinationSamples, 0},
            D3D11_USAGE_DEFAULT, colour, 0, 0};
        Ref<ID3D11Texture2D> source;
        Ref<ID3D11Texture2D> destination;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&sourceDesc, nullptr, &source));
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&destinationDesc, nullptr, &destination));
        // Only a resolve that goes ahead needs known contents; a refused one is judged by its
        // message.
        if (!c.message) {
            D3D11_RENDER_TARGET_VIEW_DESC rtvDesc {};
            // In the sRGB case the clear goes through a plain UNORM view, so the bytes 64, 128 and
            // 191 are stored without encoding. Averaging four equal samples in linear space and
            // encoding them again gives those bytes back, so all successful cases share one
            // expected pixel.
            rtvDesc.Format = c.format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ? DXGI_FORMAT_R8G8B8A8_UNORM : c.format;
            rtvDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMS;
            Ref<ID3D11RenderTargetView> view;
            ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(source.get(), &rtvDesc, &view));
            const float grey[4] = {0.25f, 0.5f, 0.75f, 1.0f};
            mContext->ClearRenderTargetView(view.get(), grey);
        }
        // Capture starts after the textures are made and cleared, so the messages belong to the
        // resolve alone.
        DebugOutput output;
        mContext->ResolveSubresource(destination.get(), 0, source.get(), c.sourceSubresource, c.format);
        const std::string messages = output.Stop();
        // ResolveSubresource returns nothing, so a refusal can be seen only in the debug output.
        if (c.message) {
            EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
            continue;
        }
        EXPECT_EQ("", messages);
        mTargetWidth = kSize;
        const std::vector<Rgba> pixels = ReadPixels(destination.get());
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ((Rgba {64, 128, 191, 255}), PixelAt(pixels, 5, 7));
    }
}

// Copies between multisampled textures take every sample; Direct3D refuses copies between
// sample counts, parts of a multisampled subresource and CPU updates of one.
TEST_F(Multisample, CopiesKeepEverySampleAndRefuseWhatDirect3DRefuses)
{
    constexpr UINT colour = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    UseMultisampledTarget();
    DrawTriangle(kTriangles[0], 0.5f, {1, 1, 1, 1});
    Ref<ID3D11Texture2D> copy(MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, colour));
    Ref<ID3D11Texture2D> regionCopy(MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, colour));
    // The two calls ask for the same whole-texture copy: a null box at offset zero in
    // CopySubresourceRegion covers the entire subresource.
    mContext->CopyResource(copy.get(), mMultisampled.get());
    mContext->CopySubresourceRegion(regionCopy.get(), 0, 0, 0, 0, mMultisampled.get(), 0, nullptr);
    // Source and copies are read through the same path, and comparing the whole vectors covers
    // each channel of each sample.
    const std::vector<float> original = ReadSamples(mMultisampled.get(), DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(original, ReadSamples(copy.get(), DXGI_FORMAT_R8G8B8A8_UNORM));
    EXPECT_EQ(original, ReadSamples(regionCopy.get(), DXGI_FORMAT_R8G8B8A8_UNORM));

    Ref<ID3D11Texture2D> oneSample(MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, colour, 1));
    // The box is left, top, front, right, bottom, back: an 8 x 8 corner of the 16 x 16 texture.
    const D3D11_BOX part {0, 0, 0, 8, 8, 1};
    struct Refusal {
        const char* name;
        // Lambdas that capture nothing convert to this plain function pointer. That is why the
        // textures and the box arrive as arguments, and why each entry leaves unnamed the ones it
        // does not use.
        void (*call)(ID3D11DeviceContext* context, ID3D11Texture2D* multisampled, ID3D11Texture2D* other,
                     ID3D11Texture2D* single, const D3D11_BOX* box);
        const char* message;
    };
    const Refusal refusals[] = {
        {"CopyResource to one sample",
         [](ID3D11DeviceContext* context, ID3D11Texture2D* multisampled, ID3D11Texture2D*, ID3D11Texture2D* single,
            const D3D11_BOX*) { context->CopyResource(single, multisampled); },
         "sample count"},
        {"CopySubresourceRegion to one sample",
         [](ID3D11DeviceContext* context, ID3D11Texture2D* multisampled, ID3D11Texture2D*, ID3D11Texture2D* single,
            const D3D11_BOX*) { context->CopySubresourceRegion(single, 0, 0, 0, 0, multisampled, 0, nullptr); },
         "the same count"},
        {"CopySubresourceRegion of a box",
         [](ID3D11DeviceContext* context, ID3D11Texture2D* multisampled, ID3D11Texture2D* other, ID3D11Texture2D*,
            const D3D11_BOX* box) { context->CopySubresourceRegion(other, 0, 0, 0, 0, multisampled, 0, box); },
         "copied whole"},
        {"CopySubresourceRegion to an offset",
         [](ID3D11DeviceContext* context, ID3D11Texture2D* multisampled, ID3D11Texture2D* other, ID3D11Texture2D*,
            const D3D11_BOX*) { context->CopySubresourceRegion(other, 0, 4, 0, 0, multisampled, 0, nullptr); },
         "copied whole"},
        {"UpdateSubresource",
         [](ID3D11DeviceContext* context, ID3D11Texture2D* multisampled, ID3D11Texture2D*, ID3D11Texture2D*,
            const D3D11_BOX*) {
             // The data has the size a single-sampled texture would need, 16 rows of 64 bytes, so
             // the sample count is the reason for the refusal and not a short buffer.
             const std::vector<uint32_t> texels(kSize * kSize);
             context->UpdateSubresource(multisampled, 0, nullptr, texels.data(), kSize * 4, 0);
         },
         "multisampled"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        DebugOutput output;
        refusal.call(mContext, mMultisampled.get(), copy.get(), oneSample.get(), &part);
        const std::string messages = output.Stop();
        EXPECT_NE(std::string::npos, messages.find(refusal.message)) << messages;
    }
    // The copy was the destination of the box and offset calls, so finding it unchanged shows that
    // these refusals wrote nothing to it.
    EXPECT_EQ(original, ReadSamples(copy.get(), DXGI_FORMAT_R8G8B8A8_UNORM));
}

// A texture description with the result expected from CreateTexture2D. The message is a piece of
// text to find in the debug output, or null when there must be no output.
struct CreationCase {
    const char* name;
    D3D11_TEXTURE2D_DESC desc;
    bool withData;
    HRESULT result;
    const char* message;
};

// The trailing defaults describe an ordinary one-mip, one-slice texture, so a case spells out only
// what it changes. The order of the parameters differs from that of the structure's fields.
D3D11_TEXTURE2D_DESC Desc(DXGI_FORMAT format, UINT bind, UINT samples, UINT quality, UINT mips = 1,
                          D3D11_USAGE usage = D3D11_USAGE_DEFAULT, UINT cpu = 0, UINT misc = 0, UINT slices = 1)
{
    return {kSize, kSize, mips, slices, format, {samples, quality}, usage, bind, cpu, misc};
}

TEST_F(Multisample, CreationFollowsTheMultisampleRules)
{
    constexpr UINT rt = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    constexpr UINT ds = D3D11_BIND_DEPTH_STENCIL;
    constexpr DXGI_FORMAT rgba = DXGI_FORMAT_R8G8B8A8_UNORM;
    // Each refused case starts from a valid four-sample description and changes what its name
    // says. Quality 1 is refused because the format has one level, which makes 0 the highest
    // ordinary quality; the standard pattern is a special value accepted apart from that range.
    // MipLevels 0 asks for a full chain, so it fails just as 2 does.
    const CreationCase cases[] = {
        {"quality 0", Desc(rgba, rt, 4, 0), false, S_OK, nullptr},
        {"standard pattern", Desc(rgba, rt, 4, D3D11_STANDARD_MULTISAMPLE_PATTERN), false, S_OK, nullptr},
        {"depth-stencil", Desc(DXGI_FORMAT_D24_UNORM_S8_UINT, ds, 4, 0), false, S_OK, nullptr},
        {"typeless depth read by shaders", Desc(DXGI_FORMAT_R24G8_TYPELESS, ds | D3D11_BIND_SHADER_RESOURCE, 4, 0),
         false, S_OK, nullptr},
        {"integer target", Desc(DXGI_FORMAT_R32_UINT, rt, 4, 0), false, S_OK, nullptr},
        {"center pattern", Desc(rgba, rt, 4, D3D11_CENTER_MULTISAMPLE_PATTERN), false, E_INVALIDARG,
         "D3D11_CENTER_MULTISAMPLE_PATTERN"},
        {"quality beyond the levels", Desc(rgba, rt, 4, 1), false, E_INVALIDARG, "SampleDesc.Quality 1"},
        {"no samples", Desc(rgba, rt, 0, 0), false, E_INVALIDARG, "SampleDesc.Count 0"},
        {"33 samples", Desc(rgba, rt, 33, 0), false, E_INVALIDARG, "SampleDesc.Count 33"},
        {"one sample of quality 1", Desc(rgba, rt, 1, 1), false, E_INVALIDARG, "SampleDesc.Quality 1"},
        {"mip levels", Desc(rgba, rt, 4, 0, 2), false, E_INVALIDARG, "MipLevels 2"},
        {"full mip chain", Desc(rgba, rt, 4, 0, 0), false, E_INVALIDARG, "MipLevels 0"},
        {"initial data", Desc(rgba, rt, 4, 0), true, E_INVALIDARG, "pInitialData"},
        {"unordered access", Desc(rgba, rt | D3D11_BIND_UNORDERED_ACCESS, 4, 0), false, E_INVALIDARG,
         "unordered access"},
        {"staging", Desc(rgba, 0, 4, 0, 1, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ), false, E_INVALIDARG,
         "D3D11_USAGE_DEFAULT"},
        {"mips to generate", Desc(rgba, rt, 4, 0, 1, D3D11_USAGE_DEFAULT, 0, D3D11_RESOURCE_MISC_GENERATE_MIPS), false,
         E_INVALIDARG, "MiscFlags"},
        {"cube", Desc(rgba, rt, 4, 0, 1, D3D11_USAGE_DEFAULT, 0, D3D11_RESOURCE_MISC_TEXTURECUBE, 6), false,
         E_INVALIDARG, "MiscFlags"},
        {"compressed format", Desc(DXGI_FORMAT_BC1_UNORM, D3D11_BIND_SHADER_RESOURCE, 4, 0), false, E_INVALIDARG,
         "cannot be multisampled"},
    };
    std::vector<uint8_t> texels(kSize * kSize * 4);
    // Complete data for a single-sampled texture, with rows of 64 bytes, so only the fact that
    // initial data was given can be at fault in the case that uses it.
    const D3D11_SUBRESOURCE_DATA data {texels.data(), kSize * 4, 0};
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        DebugOutput output;
        Ref<ID3D11Texture2D> texture;
        // The creation lies between the start and stop of the capture, so an accepted description
        // is also checked to produce no message at all.
        EXPECT_EQ(c.result, mDevice->CreateTexture2D(&c.desc, c.withData ? &data : nullptr, &texture));
        const std::string messages = output.Stop();
        if (c.message)
            EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
        else
            EXPECT_EQ("", messages);
    }
}

// Views of a multisampled texture are TEXTURE2DMS, and a single-sampled texture has none.
TEST_F(Multisample, ViewsOfMultisampledTexturesAreTexture2DMS)
{
    Ref<ID3D11Texture2D> texture(
        MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE));
    Ref<ID3D11ShaderResourceView> srv;
    // Without a description the device picks the dimension and format from the texture, and
    // GetDesc reports the choice.
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &srv));
    D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc {};
    srv->GetDesc(&srvDesc);
    EXPECT_EQ(D3D11_SRV_DIMENSION_TEXTURE2DMS, srvDesc.ViewDimension);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, srvDesc.Format);
    Ref<ID3D11RenderTargetView> rtv;
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(texture.get(), nullptr, &rtv));
    D3D11_RENDER_TARGET_VIEW_DESC rtvDesc {};
    rtv->GetDesc(&rtvDesc);
    EXPECT_EQ(D3D11_RTV_DIMENSION_TEXTURE2DMS, rtvDesc.ViewDimension);

    DebugOutput output;
    // The description came from a view that was accepted, and only the dimension is altered, so
    // the refusal can come from nothing else.
    rtvDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRenderTargetView(texture.get(), &rtvDesc, &rtv));
    Ref<ID3D11Texture2D> single(MakeTexture(DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET, 1));
    // The opposite mismatch: a multisampled view asked of a texture with one sample.
    rtvDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMS;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateRenderTargetView(single.get(), &rtvDesc, &rtv));
    // One capture spans both refusals, so both texts are looked for in the same string.
    const std::string messages = output.Stop();
    EXPECT_NE(std::string::npos, messages.find("its views are TEXTURE2DMS")) << messages;
    EXPECT_NE(std::string::npos, messages.find("needs a multisampled texture")) << messages;
}

// The number of quality levels expected for a format at a sample count; 0 means the combination is
// not offered.
struct QualityCase {
    DXGI_FORMAT format;
    UINT samples;
    UINT levels;
};

// Four samples are what feature level 11_0 requires of every render-target and depth format
// and what every GL 4.5 driver has; formats that cannot be rendered to have none.
TEST_F(Multisample, QualityLevelsFollowTheFormatTable)
{
    const QualityCase cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1},
        {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, 1},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, 4, 1},
        {DXGI_FORMAT_R32_UINT, 4, 1},
        {DXGI_FORMAT_D24_UNORM_S8_UINT, 4, 1},
        {DXGI_FORMAT_D32_FLOAT, 4, 1},
        {DXGI_FORMAT_R24G8_TYPELESS, 4, 1},
        {DXGI_FORMAT_R32G32B32_FLOAT, 4, 0},
        {DXGI_FORMAT_BC1_UNORM, 4, 0},
        {DXGI_FORMAT_R9G9B9E5_SHAREDEXP, 4, 0},
        {DXGI_FORMAT_R8G8B8A8_UNORM, 3, 0},
    };
    for (const QualityCase& c : cases) {
        // Starting from 99 shows that the call writes its answer even when that answer is 0.
        UINT levels = 99;
        // An unsupported combination is no error: the call still returns S_OK and says so through
        // zero levels.
        EXPECT_EQ(S_OK, mDevice->CheckMultisampleQualityLevels(c.format, c.samples, &levels));
        EXPECT_EQ(c.levels, levels) << "format " << c.format << ", " << c.samples << " samples";
    }
    UINT support = 0;
    ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(DXGI_FORMAT_R8G8B8A8_UNORM, &support));
    EXPECT_TRUE(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET);
    EXPECT_TRUE(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE);
    EXPECT_TRUE(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD);
    // An integer format can be multisampled but not averaged, in line with the integer case
    // refused in the resolve test.
    ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(DXGI_FORMAT_R32_UINT, &support));
    EXPECT_FALSE(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE);
    ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(DXGI_FORMAT_D32_FLOAT, &support));
    // For a depth format, of these three flags only the render-target one may be set. The braces
    // turn the enumerator into a UINT so that both sides have the same type.
    EXPECT_EQ(UINT {D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET},
              support & (D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET | D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE |
                         D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD));
}

// Every sample count from 2 to 32 is offered exactly when it has quality levels: a texture of
// that count is made, and one of a count without levels is refused naming it (this driver has
// no 2- or 8-sample mode).
TEST_F(Multisample, EveryCountWithQualityLevelsMakesTextures)
{
    for (UINT samples = 2; samples <= D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT; ++samples) {
        for (DXGI_FORMAT format : {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_D32_FLOAT}) {
            UINT levels = 0;
            ASSERT_EQ(S_OK, mDevice->CheckMultisampleQualityLevels(format, samples, &levels));
            // A depth format cannot be bound as a render target, so each format gets the bind flag
            // that suits it; the wrong one would be refused whatever the sample count.
            const UINT bind = format == DXGI_FORMAT_D32_FLOAT ? UINT {D3D11_BIND_DEPTH_STENCIL}
                                                              : UINT {D3D11_BIND_RENDER_TARGET};
            const D3D11_TEXTURE2D_DESC desc = Desc(format, bind, samples, 0);
            DebugOutput output;
            // With a null output pointer CreateTexture2D only checks the description and answers
            // S_FALSE when it is valid, so the loop tries each count without allocating a texture.
            const HRESULT result = mDevice->CreateTexture2D(&desc, nullptr, nullptr);
            const std::string messages = output.Stop();
            EXPECT_EQ(levels > 0 ? S_FALSE : E_INVALIDARG, result) << samples << " samples, format " << format;
            // The refusal must name the count that was asked for, so 3 samples without levels have
            // to give "SampleDesc.Count 3".
            if (levels == 0) {
                EXPECT_NE(std::string::npos, messages.find("SampleDesc.Count " + std::to_string(samples))) << messages;
            }
        }
    }
}

} // namespace
} // namespace d3d11_test
