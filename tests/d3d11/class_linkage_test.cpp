// Dynamic shader linkage as Microsoft's "Dynamic Linking" pages describe it: a lighting
// interface, classes implementing it, their instances in a constant buffer (or created), and
// the instance bound to the interface slot choosing what the shader computes, draw by draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

// cbLights packs as HLSL does: gAmbient at 0 (a float3), gDirectional at 16 (two float3 in
// registers of their own), gWhite takes no space, gNormal at 48.
const char* const kLighting = R"(
interface iLight
{
    float3 Illuminate(float3 normal);
};
interface iTint
{
    float3 Tint();
};

class cAmbient : iLight
{
    float3 mColor;
    float3 Illuminate(float3 normal) { return mColor; }
};
class cDirectional : iLight
{
    float3 mColor;
    float3 mDirection;
    float3 Illuminate(float3 normal) { return mColor * saturate(dot(normal, mDirection)); }
};
class cWhite : iLight
{
    float3 Illuminate(float3 normal) { return float3(1, 1, 1); }
};
class cRed : iTint
{
    float3 Tint() { return float3(1, 0, 0); }
};

cbuffer cbLights : register(b0)
{
    cAmbient gAmbient;
    cDirectional gDirectional;
    cWhite gWhite;
    float4 gNormal;
};

iLight gLight;

float4 PSMain(float4 position : SV_Position) : SV_Target
{
    return float4(gLight.Illuminate(gNormal.xyz), 1);
}
)";

struct Lights {
    float ambient[4];
    float directionalColor[4];
    float direction[4];
    float normal[4];
};

class ClassLinkage : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        UseRenderTarget(4, 4);
        ASSERT_EQ(S_OK, mDevice->CreateClassLinkage(&mLinkage));
        // Created instances may come before the shader that uses them.
        ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cWhite", 0, 0, 0, 0, &mWhite));
        const std::vector<uint8_t> code = Compile(kLighting, "PSMain", "ps_5_0");
        ASSERT_EQ(S_OK, mDevice->CreatePixelShader(code.data(), code.size(), mLinkage.get(), &mLighting));
        mFullScreen.Attach(MakeVertexShader(kFullScreenVertexShader));
        const Lights lights {{0.25f, 0.5f, 0.75f, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
        mLights.Attach(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, &lights, sizeof(lights)));
        ASSERT_EQ(S_OK, mLinkage->GetClassInstance("gAmbient", 0, &mAmbient));
        ASSERT_EQ(S_OK, mLinkage->GetClassInstance("gDirectional", 0, &mDirectional));
    }

    void TearDown() override
    {
        mAmbient.Reset();
        mDirectional.Reset();
        mWhite.Reset();
        mLighting.Reset();
        mLinkage.Reset();
        mLights.Reset();
        DrawTest::TearDown();
    }

    // The pixel a full-screen draw with the lighting shader leaves on a grey target.
    Rgba Draw(ID3D11ClassInstance* const* instances, UINT count)
    {
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        mContext->ClearRenderTargetView(mTargetView.get(), grey);
        mContext->VSSetShader(mFullScreen.get(), nullptr, 0);
        mContext->PSSetShader(mLighting.get(), instances, count);
        ID3D11Buffer* buffer = mLights.get();
        mContext->PSSetConstantBuffers(0, 1, &buffer);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->Draw(3, 0);
        return PixelAt(ReadTarget(), 1, 1);
    }

    Ref<ID3D11ClassLinkage> mLinkage;
    Ref<ID3D11PixelShader> mLighting;
    Ref<ID3D11Buffer> mLights;
    Ref<ID3D11ClassInstance> mAmbient;
    Ref<ID3D11ClassInstance> mDirectional;
    Ref<ID3D11ClassInstance> mWhite;
};

const Rgba kGrey {128, 128, 128, 255};

TEST_F(ClassLinkage, TheInstanceBoundToTheSlotChoosesTheLightDrawByDraw)
{
    const struct {
        const char* what;
        ID3D11ClassInstance* instance;
        Rgba expected;
    } cases[] = {
        {"ambient, from the constant buffer", mAmbient.get(), {64, 128, 191, 255}},
        {"directional, from the constant buffer", mDirectional.get(), {255, 0, 0, 255}},
        {"white, created", mWhite.get(), {255, 255, 255, 255}},
        {"ambient again", mAmbient.get(), {64, 128, 191, 255}},
    };
    for (const auto& c : cases) {
        ID3D11ClassInstance* instance = c.instance;
        EXPECT_EQ(c.expected, Draw(&instance, 1)) << c.what;
    }
}

TEST_F(ClassLinkage, AGottenInstanceReadsTheConstantBufferOfTheDraw)
{
    ID3D11ClassInstance* instance = mAmbient.get();
    const Lights dimmer {{0, 0, 1, 0}, {}, {}, {}};
    mContext->UpdateSubresource(mLights.get(), 0, nullptr, &dimmer, 0, 0);
    EXPECT_EQ((Rgba {0, 0, 255, 255}), Draw(&instance, 1));
}

TEST_F(ClassLinkage, InstancesDescribeWhereTheirDataLies)
{
    D3D11_CLASS_INSTANCE_DESC desc {};
    mDirectional->GetDesc(&desc);
    EXPECT_EQ(0u, desc.ConstantBuffer);
    EXPECT_EQ(1u, desc.BaseConstantBufferOffset); // register 1: byte 16
    EXPECT_EQ(0u, desc.InstanceIndex);
    EXPECT_FALSE(desc.Created);

    Ref<ID3D11ClassInstance> created;
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cDirectional", 2, 5, 3, 1, &created));
    created->GetDesc(&desc);
    EXPECT_EQ(2u, desc.ConstantBuffer);
    EXPECT_EQ(5u, desc.BaseConstantBufferOffset);
    EXPECT_EQ(3u, desc.BaseTexture);
    EXPECT_EQ(1u, desc.BaseSampler);
    EXPECT_TRUE(desc.Created);
    D3D11_CLASS_INSTANCE_DESC gotten {};
    mDirectional->GetDesc(&gotten);
    EXPECT_EQ(gotten.TypeId, desc.TypeId) << "one type, one id in the linkage";

    char name[32] = {};
    SIZE_T length = sizeof(name);
    mDirectional->GetInstanceName(name, &length);
    EXPECT_STREQ("gDirectional", name);
    length = 0;
    mDirectional->GetTypeName(nullptr, &length);
    EXPECT_EQ(sizeof("cDirectional"), length);
    length = sizeof(name);
    created->GetInstanceName(name, &length);
    EXPECT_STREQ("", name) << "only gotten instances have names";

    Ref<ID3D11ClassLinkage> linkage;
    created->GetClassLinkage(&linkage);
    EXPECT_EQ(mLinkage.get(), linkage.get());
}

TEST_F(ClassLinkage, GetClassInstanceFindsOnlyInstancesWithDataOfItsShaders)
{
    const struct {
        const char* name;
        UINT index;
    } refused[] = {
        {"gWhite", 0}, // no data members: left out of the shader, as Direct3D's compiler leaves it out
        {"gAmbient", 1}, // not an array
        {"gMissing", 0},
        {"gNormal", 0}, // not a class instance
    };
    for (const auto& r : refused) {
        ID3D11ClassInstance* instance = reinterpret_cast<ID3D11ClassInstance*>(this);
        DebugOutput output;
        EXPECT_EQ(E_INVALIDARG, mLinkage->GetClassInstance(r.name, r.index, &instance)) << r.name;
        EXPECT_EQ(nullptr, instance);
        EXPECT_NE(std::string::npos, output.Stop().find("GetClassInstance")) << r.name;
    }
    // Another linkage knows none of this shader's instances.
    Ref<ID3D11ClassLinkage> other;
    ASSERT_EQ(S_OK, mDevice->CreateClassLinkage(&other));
    Ref<ID3D11ClassInstance> instance;
    DebugOutput output;
    EXPECT_EQ(E_INVALIDARG, other->GetClassInstance("gAmbient", 0, &instance));
}

// Direct3D: "each interface pointer must have a corresponding class instance or the assigned
// shader will be disabled"; a disabled pixel shader writes no colour.
TEST_F(ClassLinkage, SlotsLeftUnfilledDisableTheShader)
{
    Ref<ID3D11ClassLinkage> otherLinkage;
    ASSERT_EQ(S_OK, mDevice->CreateClassLinkage(&otherLinkage));
    Ref<ID3D11ClassInstance> foreign;
    ASSERT_EQ(S_OK, otherLinkage->CreateClassInstance("cWhite", 0, 0, 0, 0, &foreign));
    Ref<ID3D11ClassInstance> tint;
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cRed", 0, 0, 0, 0, &tint));
    Ref<ID3D11ClassInstance> unknown;
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cNowhere", 0, 0, 0, 0, &unknown));
    ID3D11ClassInstance* const two[] = {mAmbient.get(), mAmbient.get()};
    ID3D11ClassInstance* const none[] = {nullptr};
    ID3D11ClassInstance* const fromAnotherLinkage[] = {foreign.get()};
    ID3D11ClassInstance* const wrongInterface[] = {tint.get()};
    ID3D11ClassInstance* const unknownClass[] = {unknown.get()};
    const struct {
        const char* what;
        ID3D11ClassInstance* const* instances;
        UINT count;
        const char* message;
    } cases[] = {
        {"no array", nullptr, 0, "0 class instance(s) for a shader with 1 interface slot(s)"},
        {"two for one slot", two, 2, "2 class instance(s) for a shader with 1 interface slot(s)"},
        {"an empty slot", none, 1, "interface slot 0 (gLight) has no class instance"},
        {"another linkage's instance", fromAnotherLinkage, 1, "another class linkage"},
        {"a class of another interface", wrongInterface, 1, "does not implement 'iLight'"},
        {"a class the shader lacks", unknownClass, 1, "is not one of the shader's"},
    };
    for (const auto& c : cases) {
        DebugOutput output;
        EXPECT_EQ(kGrey, Draw(c.instances, c.count)) << c.what;
        EXPECT_NE(std::string::npos, output.Stop().find(c.message)) << c.what;
    }
    ID3D11ClassInstance* instance = mWhite.get();
    EXPECT_EQ((Rgba {255, 255, 255, 255}), Draw(&instance, 1)) << "a full set enables it again";
}

TEST_F(ClassLinkage, GetShaderHandsBackTheInstancesBoundWithIt)
{
    ID3D11ClassInstance* instance = mDirectional.get();
    mContext->PSSetShader(mLighting.get(), &instance, 1);
    Ref<ID3D11PixelShader> shader;
    ID3D11ClassInstance* instances[2] = {};
    UINT count = 2;
    mContext->PSGetShader(&shader, instances, &count);
    EXPECT_EQ(mLighting.get(), shader.get());
    EXPECT_EQ(1u, count);
    EXPECT_EQ(mDirectional.get(), instances[0]);
    EXPECT_EQ(nullptr, instances[1]);
    if (instances[0])
        instances[0]->Release();
    count = 0;
    mContext->PSGetShader(nullptr, nullptr, &count);
    EXPECT_EQ(1u, count);
}

// A deferred context records the instances with the shader; playing the list back binds both.
TEST_F(ClassLinkage, ACommandListBindsTheInstancesItRecorded)
{
    Ref<ID3D11DeviceContext> deferred;
    ASSERT_EQ(S_OK, mDevice->CreateDeferredContext(0, &deferred));
    ID3D11ClassInstance* instance = mDirectional.get();
    deferred->PSSetShader(mLighting.get(), &instance, 1);
    UINT count = 0;
    deferred->PSGetShader(nullptr, nullptr, &count);
    EXPECT_EQ(1u, count);
    Ref<ID3D11CommandList> list;
    ASSERT_EQ(S_OK, deferred->FinishCommandList(FALSE, &list));
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    mContext->ClearRenderTargetView(mTargetView.get(), grey);
    mContext->ExecuteCommandList(list.get(), TRUE);
    ID3D11ClassInstance* bound = nullptr;
    count = 1;
    Ref<ID3D11PixelShader> shader;
    mContext->PSGetShader(&shader, &bound, &count);
    EXPECT_EQ(0u, count) << "the list leaves the context's own state behind it";
    EXPECT_EQ(nullptr, shader.get());

    deferred->PSSetShader(mLighting.get(), &instance, 1);
    deferred->VSSetShader(mFullScreen.get(), nullptr, 0);
    ID3D11Buffer* buffer = mLights.get();
    deferred->PSSetConstantBuffers(0, 1, &buffer);
    ID3D11RenderTargetView* target = mTargetView.get();
    deferred->OMSetRenderTargets(1, &target, nullptr);
    const D3D11_VIEWPORT viewport {0, 0, 4, 4, 0, 1};
    deferred->RSSetViewports(1, &viewport);
    deferred->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    deferred->Draw(3, 0);
    ASSERT_EQ(S_OK, deferred->FinishCommandList(FALSE, &list));
    mContext->ExecuteCommandList(list.get(), FALSE);
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(ReadTarget(), 1, 1));
}

// The compute stage binds instances the same way: each thread writes what its light gives.
TEST_F(ClassLinkage, AComputeShaderCallsThroughItsInterfaceSlots)
{
    const std::string source = std::string(kLighting) + R"(
iLight gLights[2];
RWStructuredBuffer<float4> gOut : register(u0);
[numthreads(2, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    gOut[id.x] = float4(gLights[id.x].Illuminate(gNormal.xyz), 1);
}
)";
    const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), mLinkage.get(), &shader));
    D3D11_BUFFER_DESC desc {
        32, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16};
    Ref<ID3D11Buffer> out;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &out));
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(out.get(), nullptr, &view));
    // CSMain calls through gLights only, so its elements are slots 0 and 1: gLight, which
    // only PSMain calls, takes none.
    ID3D11ClassInstance* const instances[] = {mDirectional.get(), mAmbient.get()};
    mContext->CSSetShader(shader.get(), instances, 2);
    ID3D11Buffer* buffer = mLights.get();
    mContext->CSSetConstantBuffers(0, 1, &buffer);
    ID3D11UnorderedAccessView* uav = view.get();
    mContext->CSSetUnorderedAccessViews(0, 1, &uav, nullptr);
    mContext->Dispatch(1, 1, 1);
    desc = {32, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    Ref<ID3D11Buffer> staging;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &staging));
    mContext->CopyResource(staging.get(), out.get());
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
    float values[8] = {};
    std::memcpy(values, mapped.pData, sizeof(values));
    mContext->Unmap(staging.get(), 0);
    const float expected[8] = {1, 0, 0, 1, 0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], values[i]) << i;
    mContext->CSSetShader(nullptr, nullptr, 0);
}

// A domain shader is translated again for its hull shader when the program links; the variant
// for its class instances survives that.
TEST_F(ClassLinkage, ADomainShaderKeepsItsInstancesWithItsHullShader)
{
    const char* source = R"(
struct P { float4 p : POSITION; };
struct C { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };
interface iScale { float Scale(); };
class cKeep : iScale { float Scale() { return 1; } };
class cCollapse : iScale { float Scale() { return 0; } };
iScale gScale;
P VSMain(float3 pos : POSITION) { P o; o.p = float4(pos, 1); return o; }
C Constants(InputPatch<P, 3> patch) { C c; c.e[0] = c.e[1] = c.e[2] = 1; c.i = 1; return c; }
[domain("tri")] [partitioning("integer")] [outputtopology("triangle_cw")]
[outputcontrolpoints(3)] [patchconstantfunc("Constants")]
P HSMain(InputPatch<P, 3> patch, uint id : SV_OutputControlPointID) { return patch[id]; }
[domain("tri")]
float4 DSMain(C c, float3 uvw : SV_DomainLocation, const OutputPatch<P, 3> patch) : SV_Position
{
    float4 p = uvw.x * patch[0].p + uvw.y * patch[1].p + uvw.z * patch[2].p;
    return float4(p.xy * gScale.Scale(), p.zw);
}
float4 PSMain(float4 pos : SV_Position) : SV_Target { return float4(0, 1, 0, 1); }
)";
    const std::vector<uint8_t> vertexCode = Compile(source, "VSMain", "vs_5_0");
    const std::vector<uint8_t> hullCode = Compile(source, "HSMain", "hs_5_0");
    const std::vector<uint8_t> domainCode = Compile(source, "DSMain", "ds_5_0");
    Ref<ID3D11VertexShader> vertex;
    Ref<ID3D11HullShader> hull;
    Ref<ID3D11DomainShader> domain;
    ASSERT_EQ(S_OK, mDevice->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr, &vertex));
    ASSERT_EQ(S_OK, mDevice->CreateHullShader(hullCode.data(), hullCode.size(), nullptr, &hull));
    ASSERT_EQ(S_OK, mDevice->CreateDomainShader(domainCode.data(), domainCode.size(), mLinkage.get(), &domain));
    Ref<ID3D11PixelShader> green(MakePixelShader(source));
    const D3D11_INPUT_ELEMENT_DESC element {
        "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    Ref<ID3D11InputLayout> layout;
    ASSERT_EQ(S_OK, mDevice->CreateInputLayout(&element, 1, vertexCode.data(), vertexCode.size(), &layout));
    const float upperLeft[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f};
    Ref<ID3D11Buffer> vertices(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, upperLeft, sizeof(upperLeft)));
    ID3D11Buffer* buffer = vertices.get();
    const UINT stride = 12;
    const UINT offset = 0;
    mContext->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    mContext->IASetInputLayout(layout.get());
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST);
    mContext->VSSetShader(vertex.get(), nullptr, 0);
    mContext->HSSetShader(hull.get(), nullptr, 0);
    mContext->PSSetShader(green.get(), nullptr, 0);
    for (const auto& [className, covered] : {std::pair {"cKeep", 255}, std::pair {"cCollapse", 0}}) {
        Ref<ID3D11ClassInstance> instance;
        ASSERT_EQ(S_OK, mLinkage->CreateClassInstance(className, 0, 0, 0, 0, &instance));
        ID3D11ClassInstance* bound = instance.get();
        mContext->DSSetShader(domain.get(), &bound, 1);
        const float black[4] = {0, 0, 0, 0};
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        mContext->Draw(3, 0);
        EXPECT_EQ(covered, PixelAt(ReadTarget(), 0, 0).g) << className;
    }
    mContext->HSSetShader(nullptr, nullptr, 0);
    mContext->DSSetShader(nullptr, nullptr, 0);
    mContext->IASetInputLayout(nullptr);
}

} // namespace
} // namespace d3d11_test
