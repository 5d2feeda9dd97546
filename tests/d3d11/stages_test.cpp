// The stages beyond vertex and pixel: a geometry shader and a pass-through tessellation of
// three-control-point patches.
#include <gtest/gtest.h>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// The position leaves this stage as plain POSITION, not SV_Position. The geometry or domain shader
// that follows has to supply SV_Position for the rasterizer.
const char* kVertexShader = R"(
struct P { float4 p : POSITION; };
P VSMain(float3 pos : POSITION) { P o; o.p = float4(pos, 1); return o; }
)";

// Covered pixels turn green over a black clear, so the tests can read coverage from the g channel
// alone.
const char* kPixelShader = R"(
float4 PSMain(float4 pos : SV_Position) : SV_Target { return float4(0, 1, 0, 1); }
)";

// Upper-left half, clockwise; the geometry shader mirrors it to the lower-right half.
const float kTriangle[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f};

// SetUp binds what the tests share: target, vertex and pixel shaders, layout and vertices. A test
// adds its own stages and the matching primitive topology before it draws.
class Stages : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        UseRenderTarget(8, 8);
        const float black[4] = {0, 0, 0, 0};
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        // The bytecode is needed twice: for the shader and for the input layout, which is checked
        // against the shader's input signature.
        const std::vector<uint8_t> code = Compile(kVertexShader, "VSMain", "vs_5_0");
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &mVertexShader));
        const D3D11_INPUT_ELEMENT_DESC element {
            "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(&element, 1, code.data(), code.size(), &mLayout));
        mPixelShader.Attach(MakePixelShader(kPixelShader));
        mVertices.Attach(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, kTriangle, sizeof(kTriangle)));
        ID3D11Buffer* buffers[] = {mVertices.get()};
        // A vertex is three floats, 12 bytes, matching R32G32B32_FLOAT in the layout.
        const UINT stride = 12;
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        mContext->IASetInputLayout(mLayout.get());
        mContext->VSSetShader(mVertexShader.get(), nullptr, 0);
        mContext->PSSetShader(mPixelShader.get(), nullptr, 0);
    }

    void TearDown() override
    {
        mVertexShader.Reset();
        mPixelShader.Reset();
        mLayout.Reset();
        mVertices.Reset();
        DeviceTest::TearDown();
    }

    Ref<ID3D11VertexShader> mVertexShader;
    Ref<ID3D11PixelShader> mPixelShader;
    Ref<ID3D11InputLayout> mLayout;
    Ref<ID3D11Buffer> mVertices;
};

TEST_F(Stages, AGeometryShaderReplacesTheTriangles)
{
    const char* source = R"(
struct P { float4 p : POSITION; };
struct G { float4 p : SV_Position; };
[maxvertexcount(3)]
void GSMain(triangle P input[3], inout TriangleStream<G> stream)
{
    // Mirrored through the centre: the lower-right half, still clockwise.
    for (int i = 0; i < 3; ++i) { G o; o.p = float4(-input[i].p.xy, input[i].p.zw); stream.Append(o); }
}
)";
    const std::vector<uint8_t> code = Compile(source, "GSMain", "gs_4_0");
    Ref<ID3D11GeometryShader> geometry;
    ASSERT_EQ(S_OK, mDevice->CreateGeometryShader(code.data(), code.size(), nullptr, &geometry));
    mContext->GSSetShader(geometry.get(), nullptr, 0);
    // The topology has to agree with the geometry shader's input, declared as triangle P input[3].
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->Draw(3, 0);
    const std::vector<Rgba> pixels = ReadTarget();
    // The original triangle would cover (0, 0), so black there shows that it was replaced and not
    // merely added to.
    EXPECT_EQ(0, PixelAt(pixels, 0, 0).g);
    EXPECT_EQ(255, PixelAt(pixels, 7, 7).g);
}

// The output is the patch's corners weighted by the barycentric location. At (1, 0, 0) it is
// exactly patch[0], so with all factors at 1 the patch comes out unchanged.
const char* kDomainSource = R"(
struct P { float4 p : POSITION; };
struct C { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };
[domain("tri")]
float4 DSMain(C c, float3 uvw : SV_DomainLocation, const OutputPatch<P, 3> patch) : SV_Position
{ return uvw.x * patch[0].p + uvw.y * patch[1].p + uvw.z * patch[2].p; }
)";

// Attribute arguments must be literals in the source, so the topology is spliced into the text and
// each value needs its own compile. Factors of 1 leave the patch as a single triangle.
std::string PassThroughHullSource(const char* topology)
{
    return std::string(R"(
struct P { float4 p : POSITION; };
struct C { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };
C Constants(InputPatch<P, 3> patch) { C c; c.e[0] = c.e[1] = c.e[2] = 1; c.i = 1; return c; }
[domain("tri")] [partitioning("integer")] [outputtopology(")") +
           topology + R"(")]
[outputcontrolpoints(3)] [patchconstantfunc("Constants")]
P HSMain(InputPatch<P, 3> patch, uint id : SV_OutputControlPointID) { return patch[id]; }
)";
}

// With the default rasterizer state (back faces culled, clockwise in front) a pass-through
// tessellation shows the patch exactly when the hull shader's output winding keeps it clockwise.
TEST_F(Stages, PassThroughTessellationWindsAsTheHullShaderDeclares)
{
    struct Case {
        const char* topology;
        bool patchClockwise;
        bool drawn;
    };
    const std::vector<uint8_t> domainCode = Compile(kDomainSource, "DSMain", "ds_5_0");
    Ref<ID3D11DomainShader> domain;
    ASSERT_EQ(S_OK, mDevice->CreateDomainShader(domainCode.data(), domainCode.size(), nullptr, &domain));
    // These are the points of kTriangle with the last two swapped: the same area with the opposite
    // winding, so only culling can change the result.
    const float counterClockwise[] = {-1, 1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f};
    Ref<ID3D11Buffer> reversed(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, counterClockwise, sizeof(counterClockwise)));
    // All four combinations are tried. The patch is drawn when its winding and the declared one
    // agree: a counter-clockwise patch under triangle_ccw is turned back to clockwise.
    for (const Case& test : {Case {"triangle_cw", true, true}, Case {"triangle_cw", false, false},
                             Case {"triangle_ccw", true, false}, Case {"triangle_ccw", false, true}}) {
        SCOPED_TRACE(std::string(test.topology) +
                     (test.patchClockwise ? ", clockwise patch" : ", counter-clockwise patch"));
        const std::vector<uint8_t> hullCode = Compile(PassThroughHullSource(test.topology), "HSMain", "hs_5_0");
        Ref<ID3D11HullShader> hull;
        ASSERT_EQ(S_OK, mDevice->CreateHullShader(hullCode.data(), hullCode.size(), nullptr, &hull));
        ID3D11Buffer* buffers[] = {test.patchClockwise ? mVertices.get() : reversed.get()};
        const UINT stride = 12;
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        mContext->HSSetShader(hull.get(), nullptr, 0);
        mContext->DSSetShader(domain.get(), nullptr, 0);
        // The patch size must match InputPatch<P, 3>; three vertices then make exactly one patch.
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST);
        const float black[4] = {0, 0, 0, 0};
        // Each case starts from black, or green left by a drawn case would show up in a culled
        // one.
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        mContext->Draw(3, 0);
        const std::vector<Rgba> pixels = ReadTarget();
        const uint8_t covered = test.drawn ? 255 : 0;
        EXPECT_EQ(covered, PixelAt(pixels, 0, 0).g) << "the patch covers the upper-left half";
        // The slanted edge runs where x + y = 8 in pixel units. The centre of (6, 0) sums to 7 and
        // lies inside; that of (7, 0) would sum to 8 and fall on the edge.
        EXPECT_EQ(covered, PixelAt(pixels, 6, 0).g);
        EXPECT_EQ(0, PixelAt(pixels, 7, 7).g);
    }
    // Hull and domain shaders work as a pair, so both are unbound together.
    mContext->HSSetShader(nullptr, nullptr, 0);
    mContext->DSSetShader(nullptr, nullptr, 0);
}

} // namespace
} // namespace d3d11_test
