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

    // What a compute shader of the linkage, with these instances and constant buffers (b0 on),
    // writes to the float4s of u0 (a structured buffer of `elements`).
    std::vector<float> Dispatch(const std::string& source, const std::vector<ID3D11ClassInstance*>& instances,
                                const std::vector<ID3D11Buffer*>& constants, UINT threads, UINT elements)
    {
        const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
        Ref<ID3D11ComputeShader> shader;
        EXPECT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), mLinkage.get(), &shader));
        const D3D11_BUFFER_DESC desc {elements * 16,
                                      D3D11_USAGE_DEFAULT,
                                      D3D11_BIND_UNORDERED_ACCESS,
                                      0,
                                      D3D11_RESOURCE_MISC_BUFFER_STRUCTURED,
                                      16};
        Ref<ID3D11Buffer> out;
        EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &out));
        Ref<ID3D11UnorderedAccessView> view;
        EXPECT_EQ(S_OK, mDevice->CreateUnorderedAccessView(out.get(), nullptr, &view));
        mContext->CSSetShader(shader.get(), instances.data(), static_cast<UINT>(instances.size()));
        mContext->CSSetConstantBuffers(0, static_cast<UINT>(constants.size()), constants.data());
        ID3D11UnorderedAccessView* uav = view.get();
        mContext->CSSetUnorderedAccessViews(0, 1, &uav, nullptr);
        mContext->Dispatch(threads, 1, 1);
        mContext->CSSetShader(nullptr, nullptr, 0);
        const std::vector<uint8_t> bytes = ReadBuffer(out.get());
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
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
    // CSMain calls through gLights only, so its elements are slots 0 and 1: gLight, which
    // only PSMain calls, takes none.
    const std::vector<float> values = Dispatch(source, {mDirectional.get(), mAmbient.get()}, {mLights.get()}, 1, 2);
    const float expected[8] = {1, 0, 0, 1, 0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], values[i]) << i;
}

// Direct3D reads a created instance's members from the constant buffer at ConstantBufferOffset,
// from 16-byte register ConstantVectorOffset on, packed as the class's members are: the same
// bytes a constant buffer holding a structure of those members there gives.
TEST_F(ClassLinkage, CreatedInstancesReadTheirMembersWhereTheyArePlaced)
{
    const struct {
        const char* what;
        const char* members;
        std::vector<const char*> reads; // float4 expressions; $ stands for where the members are
        UINT vectorOffset;
    } cases[] = {
        {"a scalar and a vector in one register", "float a; float3 b;", {"float4($a, $b)"}, 1},
        {"vectors in registers of their own",
         "float3 c; float4 d; float2 e;",
         {"float4($c, 0)", "$d", "float4($e, 0, 0)"},
         3},
        {"a matrix", "float4x4 m; float s;", {"$m[0]", "$m[1]", "$m[2]", "$m[3]", "float4($s, 0, 0, 0)"}, 2},
        {"a row-major matrix and integers",
         "row_major float3x3 r; int2 i;",
         {"float4($r[0], 0)", "float4($r[1], 0)", "float4($r[2], 0)", "float4(asfloat($i), 0, 0)"},
         5},
        {"an array", "float2 list[3];", {"float4($list[0], $list[1])", "float4($list[2], 0, 0)"}, 7},
    };
    std::vector<float> registers(64 * 4);
    for (size_t i = 0; i < registers.size(); ++i)
        registers[i] = 1.5f + static_cast<float>(i);
    Ref<ID3D11Buffer> data(
        MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, registers.data(), static_cast<UINT>(registers.size() * 4)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reads = [&](const std::string& where) {
            std::string body;
            for (size_t k = 0; k < c.reads.size(); ++k) {
                std::string read = c.reads[k];
                for (size_t at = read.find('$'); at != std::string::npos; at = read.find('$'))
                    read.replace(at, 1, where);
                body += "if (k == " + std::to_string(k) + ") return " + read + "; ";
            }
            return body + "return 0;";
        };
        const std::string count = std::to_string(c.reads.size());
        const std::string source = "interface iRead { float4 Read(uint k); };\n"
                                   "class cData : iRead { " +
                                   std::string(c.members) + " float4 Read(uint k) { " + reads("") +
                                   " } };\n"
                                   "struct SData { " +
                                   c.members +
                                   " };\n"
                                   "cbuffer cbPlain : register(b1) { float4 gPad[" +
                                   std::to_string(c.vectorOffset) +
                                   "]; SData gPlain; };\n"
                                   "float4 ReadPlain(uint k) { " +
                                   reads("gPlain.") +
                                   " }\n"
                                   "iRead gRead;\n"
                                   "RWStructuredBuffer<float4> gOut : register(u0);\n"
                                   "[numthreads(" +
                                   count +
                                   ", 1, 1)]\n"
                                   "void CSMain(uint3 id : SV_DispatchThreadID)\n"
                                   "{\n"
                                   "    gOut[id.x] = gRead.Read(id.x);\n"
                                   "    gOut[" +
                                   count + " + id.x] = ReadPlain(id.x);\n}\n";
        Ref<ID3D11ClassInstance> instance;
        ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cData", 0, c.vectorOffset, 0, 0, &instance));
        const std::vector<float> values = Dispatch(source, {instance.get()}, {data.get(), data.get()}, 1,
                                                   static_cast<UINT>(2 * c.reads.size()));
        const size_t half = values.size() / 2;
        EXPECT_EQ(1.5f + 4.0f * static_cast<float>(c.vectorOffset), values[0]) << "the first member's register";
        EXPECT_EQ(0, std::memcmp(values.data(), values.data() + half, half * sizeof(float)));
    }
}

// Two slots with created instances of one class read each its own place, and what the buffers
// hold at each draw: the instances and their data change without a new shader.
TEST_F(ClassLinkage, TwoSlotsReadTwoCreatedInstancesOfOneClass)
{
    const std::string source = std::string(kLighting) + R"(
iLight gPair[2];
RWStructuredBuffer<float4> gOut : register(u0);
[numthreads(1, 1, 1)]
void CSMain()
{
    gOut[0] = float4(gPair[0].Illuminate(gNormal.xyz), 1);
    gOut[1] = float4(gPair[1].Illuminate(gNormal.xyz), 1);
}
)";
    const float first[12] = {9, 9, 9, 9, 9, 9, 9, 9, 0.125f, 0.25f, 0.5f, 9}; // register 2
    const float second[4] = {0.75f, 1.5f, 2.5f, 9}; // register 0
    Ref<ID3D11Buffer> firstBuffer(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, first, sizeof(first)));
    Ref<ID3D11Buffer> secondBuffer(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, second, sizeof(second)));
    Ref<ID3D11ClassInstance> atFirst;
    Ref<ID3D11ClassInstance> atSecond;
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cAmbient", 1, 2, 0, 0, &atFirst));
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cAmbient", 2, 0, 0, 0, &atSecond));
    const std::vector<ID3D11Buffer*> buffers {mLights.get(), firstBuffer.get(), secondBuffer.get()};
    const struct {
        const char* what;
        std::vector<ID3D11ClassInstance*> instances;
        float expected[8];
    } cases[] = {
        {"two created", {atFirst.get(), atSecond.get()}, {0.125f, 0.25f, 0.5f, 1, 0.75f, 1.5f, 2.5f, 1}},
        {"swapped", {atSecond.get(), atFirst.get()}, {0.75f, 1.5f, 2.5f, 1, 0.125f, 0.25f, 0.5f, 1}},
        {"one gotten, one created", {mAmbient.get(), atSecond.get()}, {0.25f, 0.5f, 0.75f, 1, 0.75f, 1.5f, 2.5f, 1}},
        {"one created twice", {atSecond.get(), atSecond.get()}, {0.75f, 1.5f, 2.5f, 1, 0.75f, 1.5f, 2.5f, 1}},
    };
    for (const auto& c : cases) {
        const std::vector<float> values = Dispatch(source, c.instances, buffers, 1, 2);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(c.expected[i], values[i]) << c.what << " " << i;
    }
    const float changed[4] = {4, 5, 6, 9};
    mContext->UpdateSubresource(secondBuffer.get(), 0, nullptr, changed, 0, 0);
    const std::vector<float> values = Dispatch(source, {atFirst.get(), atSecond.get()}, buffers, 1, 2);
    EXPECT_EQ(4, values[4]);
    EXPECT_EQ(6, values[6]);
}

// Each slot and class with data has a block in the shader, more than a stage can bind: a set of
// instances takes only the blocks its created instances select.
TEST_F(ClassLinkage, EightSlotsOfCreatedInstancesFitTheStagesBlocks)
{
    const std::string source = std::string(kLighting) + R"(
iLight gEight[8];
RWStructuredBuffer<float4> gOut : register(u0);
[numthreads(8, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    gOut[id.x] = float4(gEight[id.x].Illuminate(gNormal.xyz), 1);
}
)";
    float registers[8][4] = {};
    for (int i = 0; i < 8; ++i)
        registers[i][0] = static_cast<float>(i + 1);
    Ref<ID3D11Buffer> data(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, registers, sizeof(registers)));
    std::vector<Ref<ID3D11ClassInstance>> created(8);
    std::vector<ID3D11ClassInstance*> instances;
    for (UINT i = 0; i < 8; ++i) {
        ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cAmbient", 1, 7 - i, 0, 0, &created[i]));
        instances.push_back(created[i].get());
    }
    const std::vector<float> values = Dispatch(source, instances, {mLights.get(), data.get()}, 1, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<float>(8 - i), values[i * 4]) << i;
}

// A class's texture and sampler members: a created instance reads them from t# TextureOffset and
// s# SamplerOffset on, in declaration order; one declared in the source from the registers its
// description gives.
TEST_F(ClassLinkage, TextureAndSamplerMembersComeFromTheInstancesRegisters)
{
    const char* source = R"(
interface iColour
{
    float4 Colour(float2 uv);
};
class cTextured : iColour
{
    float4 mTint;
    Texture2D mTexture;
    SamplerState mSampler;
    float4 Fetch(float2 uv) { return mTexture.SampleLevel(mSampler, uv, 0); }
    float4 Colour(float2 uv) { return Fetch(uv) * mTint; }
};
class cLoaded : iColour
{
    Texture2D<float4> mFirst, mSecond;
    float4 Colour(float2 uv) { return mFirst.Load(int3(0, 0, 0)) + 10 * mSecond.Load(int3(0, 0, 0)); }
};
cbuffer cbScene : register(b0)
{
    cTextured gDeclared;
};
Texture2D gOwn : register(t0);
iColour gPair[2];
RWStructuredBuffer<float4> gOut : register(u0);
[numthreads(1, 1, 1)]
void CSMain()
{
    gOut[0] = gPair[0].Colour(float2(1.5, 1.5));
    gOut[1] = gPair[1].Colour(float2(1.5, 1.5));
    gOut[2] = gOwn.Load(int3(0, 0, 0));
}
)";
    // Texel i of t# i is (i, i, i, i); s2 reads a border of 0.5 outside the texture, the others clamp.
    std::vector<Ref<ID3D11ShaderResourceView>> views(8);
    for (int i = 0; i < 8; ++i) {
        const float texel[4] = {float(i), float(i), float(i), float(i)};
        const D3D11_TEXTURE2D_DESC desc {
            1, 1, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
        const D3D11_SUBRESOURCE_DATA data {texel, 16, 16};
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &data, &texture));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &views[i]));
    }
    D3D11_SAMPLER_DESC clampDesc = PointClampSamplerDesc();
    D3D11_SAMPLER_DESC borderDesc = clampDesc;
    borderDesc.AddressU = borderDesc.AddressV = borderDesc.AddressW = D3D11_TEXTURE_ADDRESS_BORDER;
    for (float& c : borderDesc.BorderColor)
        c = 0.5f;
    Ref<ID3D11SamplerState> clamp;
    Ref<ID3D11SamplerState> border;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&clampDesc, &clamp));
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&borderDesc, &border));
    std::vector<ID3D11ShaderResourceView*> bound;
    for (const auto& view : views)
        bound.push_back(view.get());
    ID3D11SamplerState* samplers[] = {clamp.get(), clamp.get(), border.get(), clamp.get()};
    mContext->CSSetShaderResources(0, static_cast<UINT>(bound.size()), bound.data());
    mContext->CSSetSamplers(0, 4, samplers);
    const float tints[8] = {2, 2, 2, 2, 3, 3, 3, 3}; // gDeclared's at register 0, the created's at 1
    Ref<ID3D11Buffer> tint(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, tints, sizeof(tints)));

    Ref<ID3D11ClassInstance> texturedAt3;
    Ref<ID3D11ClassInstance> texturedAt5;
    Ref<ID3D11ClassInstance> loadedAt3;
    Ref<ID3D11ClassInstance> loadedAt5;
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cTextured", 0, 1, 3, 2, &texturedAt3));
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cTextured", 0, 1, 5, 1, &texturedAt5));
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cLoaded", 0, 0, 3, 0, &loadedAt3));
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cLoaded", 0, 0, 5, 0, &loadedAt5));
    const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), mLinkage.get(), &shader));
    Ref<ID3D11ClassInstance> declared;
    ASSERT_EQ(S_OK, mLinkage->GetClassInstance("gDeclared", 0, &declared));
    D3D11_CLASS_INSTANCE_DESC desc {};
    declared->GetDesc(&desc);
    EXPECT_EQ(1u, desc.BaseTexture) << "the first t# the source leaves free";
    EXPECT_EQ(0u, desc.BaseSampler);

    const struct {
        const char* what;
        std::vector<ID3D11ClassInstance*> instances;
        float first; // x of gOut[0] and gOut[1]
        float second;
    } cases[] = {
        {"t3 with the border sampler s2, then t5 + 10 * t6", {texturedAt3.get(), loadedAt5.get()}, 0.5f * 3, 65},
        {"t3 + 10 * t4, then t5 with the clamping s1", {loadedAt3.get(), texturedAt5.get()}, 43, 5 * 3},
        {"the declared instance: t1 with s0, tinted from b0", {declared.get(), loadedAt3.get()}, 1 * 2, 43},
    };
    for (const auto& c : cases) {
        const std::vector<float> values = Dispatch(source, c.instances, {tint.get()}, 1, 3);
        EXPECT_EQ(c.first, values[0]) << c.what;
        EXPECT_EQ(c.second, values[4]) << c.what;
        EXPECT_EQ(0, values[8]) << c.what << ": the shader's own t0";
    }
    ID3D11ShaderResourceView* none[8] = {};
    mContext->CSSetShaderResources(0, 8, none);
}

// The created instance's data in a pixel shader, at a draw, from a buffer bound after the shader.
TEST_F(ClassLinkage, ACreatedInstanceLightsTheDrawFromItsBuffer)
{
    const Lights placed {{9, 9, 9, 0}, {0.25f, 0.75f, 0.5f, 0}, {}, {0, 0, 1, 0}};
    Ref<ID3D11Buffer> buffer(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, &placed, sizeof(placed)));
    Ref<ID3D11ClassInstance> created;
    ASSERT_EQ(S_OK, mLinkage->CreateClassInstance("cAmbient", 3, 1, 0, 0, &created));
    ID3D11ClassInstance* instance = created.get();
    DebugOutput output;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    mContext->ClearRenderTargetView(mTargetView.get(), grey);
    mContext->VSSetShader(mFullScreen.get(), nullptr, 0);
    mContext->PSSetShader(mLighting.get(), &instance, 1);
    ID3D11Buffer* buffers[] = {mLights.get(), nullptr, nullptr, buffer.get()};
    mContext->PSSetConstantBuffers(0, 4, buffers);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->Draw(3, 0);
    EXPECT_EQ((Rgba {64, 191, 128, 255}), PixelAt(ReadTarget(), 1, 1));
    EXPECT_EQ("", output.Stop());
    ID3D11Buffer* none[4] = {};
    mContext->PSSetConstantBuffers(0, 4, none);
}

// Parameters and locals of an interface type carry the instance of the slot they were given.
TEST_F(ClassLinkage, InterfaceParametersAndLocalsCallTheInstanceTheyHold)
{
    const std::string source = std::string(kLighting) + R"(
iLight gPair[2];
float3 Lit(iLight light, float3 n) { return light.Illuminate(n); }
RWStructuredBuffer<float4> gOut : register(u0);
[numthreads(2, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    iLight chosen = gPair[id.x], other = gPair[1 - id.x];
    float3 sum = Lit(chosen, gNormal.xyz) + 0.5 * other.Illuminate(gNormal.xyz);
    for (uint i = 0; i < 2; ++i)
    {
        iLight each = gPair[i];
        sum += 0.25 * each.Illuminate(gNormal.xyz);
    }
    gOut[id.x] = float4(sum, Lit(gPair[0], gNormal.xyz).x);
}
)";
    const std::vector<float> values = Dispatch(source, {mDirectional.get(), mAmbient.get()}, {mLights.get()}, 1, 2);
    // Directional gives (1, 0, 0), ambient (0.25, 0.5, 0.75); each loop adds a quarter of both.
    const float expected[8] = {1.125f + 0.3125f, 0.25f + 0.125f, 0.375f + 0.1875f, 1,
                               0.75f + 0.3125f,  0.5f + 0.125f,  0.75f + 0.1875f,  1};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], values[i]) << i;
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
