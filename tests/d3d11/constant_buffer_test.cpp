// Constant buffers as HLSL packs them, including layouts std140 cannot express, checked by the
// values a pixel shader reads from them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

struct LayoutCase {
    const char* name;
    const char* declarations; // the cbuffer's members
    const char* result; // the float4 the shader returns
    std::array<float, 4> expected;
};

// The buffer holds 0.01, 0.02, 0.03, ... : the float at byte offset 4k is 0.01 * (k + 1).
std::vector<float> Ramp(size_t count)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = 0.01f * float(i + 1);
    return values;
}

const LayoutCase kLayouts[] = {
    {"OneVector", "float4 a;", "a", {0.01f, 0.02f, 0.03f, 0.04f}},
    {"ScalarThenFloat3SharesARegister", "float a; float3 b;", "float4(b, a)", {0.02f, 0.03f, 0.04f, 0.01f}},
    {"Float2Pair", "float2 a; float2 b;", "float4(b, a)", {0.03f, 0.04f, 0.01f, 0.02f}},
    {"Float3ThenScalar", "float3 a; float b;", "float4(b, a)", {0.04f, 0.01f, 0.02f, 0.03f}},
    {"ScalarFloat2Scalar", "float a; float2 b; float c;", "float4(c, b, a)", {0.04f, 0.02f, 0.03f, 0.01f}},
    {"Float3CannotStraddleARegister", "float2 a; float3 b;", "float4(b, a.x)", {0.05f, 0.06f, 0.07f, 0.01f}},
    {"ArrayElementsTakeWholeRegisters", "float a[3];", "float4(a[0], a[1], a[2], 0)", {0.01f, 0.05f, 0.09f, 0}},
    {"ScalarAfterArrayFillsTheLastRegister",
     "float a[2]; float b;",
     "float4(a[0], a[1], b, 0)",
     {0.01f, 0.05f, 0.06f, 0}},
    {"RowMajorMatrixRowIsStoredRow",
     "row_major float4x4 m;",
     "mul(float4(0, 1, 0, 0), m)",
     {0.05f, 0.06f, 0.07f, 0.08f}},
    {"ColumnMajorMatrixTimesVectorReadsRows",
     "float4x4 m;",
     "mul(m, float4(0, 1, 0, 0))",
     {0.05f, 0.06f, 0.07f, 0.08f}},
    {"FrameConstantsLightDirection",
     "float4x4 wvp; float4x4 world; float4 light;",
     "light",
     {0.33f, 0.34f, 0.35f, 0.36f}},
    {"SecondVectorAfterAScalar", "float a; float4 b;", "b", {0.05f, 0.06f, 0.07f, 0.08f}},
    {"PackoffsetPlacesAVector", "float4 a : packoffset(c2);", "a", {0.09f, 0.10f, 0.11f, 0.12f}},
    {"PackoffsetComponentsLeaveGaps",
     "float a : packoffset(c0.y); float3 b : packoffset(c3);",
     "float4(b, a)",
     {0.13f, 0.14f, 0.15f, 0.02f}},
    {"PackoffsetNeedNotFollowTheDeclarationOrder",
     "float a : packoffset(c1.z); float b : packoffset(c0);",
     "float4(a, b, 0, 0)",
     {0.07f, 0.01f, 0, 0}},
};

class ConstantBufferLayout : public DrawTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ConstantBufferLayout, ShaderReadsWhatHlslPackingPlacesThere)
{
    const LayoutCase& test = GetParam();
    const std::vector<float> data = Ramp(36); // 144 bytes
    Ref<ID3D11Buffer> constants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, data.data(), UINT(data.size() * 4)));
    ID3D11Buffer* buffers[] = {constants.get()};
    mContext->PSSetConstantBuffers(0, 1, buffers);
    const std::string source = std::string("cbuffer Constants : register(b0) { ") + test.declarations +
                               " };\nfloat4 PSMain() : SV_Target { return " + test.result + "; }\n";
    const std::array<float, 4> color = DrawFullScreenAsFloats(source);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(test.expected[i], color[i]) << "component " << i;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConstantBufferLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                             return std::string(param.param.name);
                         });

class ConstantBuffers : public DrawTest {};

TEST_F(ConstantBuffers, EachStageHasItsOwnSlotZero)
{
    const float pixelValues[4] = {0.25f, 0.5f, 0.75f, 1};
    const float vertexValues[4] = {0.9f, 0.9f, 0.9f, 0.9f};
    Ref<ID3D11Buffer> pixelConstants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, pixelValues, 16));
    Ref<ID3D11Buffer> vertexConstants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, vertexValues, 16));
    ID3D11Buffer* pixel[] = {pixelConstants.get()};
    ID3D11Buffer* vertex[] = {vertexConstants.get()};
    mContext->PSSetConstantBuffers(0, 1, pixel);
    mContext->VSSetConstantBuffers(0, 1, vertex);
    const std::array<float, 4> color = DrawFullScreenAsFloats(
        "cbuffer C : register(b0) { float4 v; };\nfloat4 PSMain() : SV_Target { return v; }\n");
    EXPECT_FLOAT_EQ(0.25f, color[0]);
    EXPECT_FLOAT_EQ(1.0f, color[3]);
}

TEST_F(ConstantBuffers, WriteDiscardUpdatesReachTheNextDraw)
{
    const char* source = "cbuffer C : register(b0) { float a; float3 b; };\n"
                         "float4 PSMain() : SV_Target { return float4(a, b); }\n";
    Ref<ID3D11Buffer> constants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, nullptr, 16, D3D11_USAGE_DYNAMIC));
    ID3D11Buffer* buffers[] = {constants.get()};
    mContext->PSSetConstantBuffers(0, 1, buffers);
    for (float value : {0.125f, 0.5f}) {
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mContext->Map(constants.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        const float values[4] = {value, value * 2, 0, 0};
        std::memcpy(mapped.pData, values, sizeof(values));
        mContext->Unmap(constants.get(), 0);
        const std::array<float, 4> color = DrawFullScreenAsFloats(source);
        EXPECT_FLOAT_EQ(value, color[0]);
        EXPECT_FLOAT_EQ(value * 2, color[1]);
    }
}

// Direct3D keeps the initialisers of cbuffer members and globals only as reflection's default
// values: the shader reads what the bound buffer holds. Static constants and locals keep theirs.
TEST_F(ConstantBuffers, InitialisersOfMembersGiveWayToTheBoundValues)
{
    const float values[8] = {0.5f, 0.25f, 1, 0, 2, 0, 0, 0};
    Ref<ID3D11Buffer> constants(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, values, sizeof(values)));
    ID3D11Buffer* buffers[] = {constants.get()};
    mContext->PSSetConstantBuffers(0, 1, buffers);
    const std::array<float, 4> color = DrawFullScreenAsFloats(
        "cbuffer C : register(b0) { float4 tint = float4(0.1, 0.1, 0.1, 0.1); float gain = 1.0 / 3.0; };\n"
        "static const float k = 0.5;\n"
        "float4 PSMain() : SV_Target { float local = 0.125; return tint * gain * k + local; }\n");
    const float expected[4] = {0.625f, 0.375f, 1.125f, 0.125f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(expected[i], color[i]) << "component " << i;
}

// Buffers of more than 4,096 constants are valid since Direct3D 11.1; a shader still sees the
// first 4,096 of them.
TEST_F(ConstantBuffers, ALargerBufferShowsItsFirst4096Constants)
{
    std::vector<float> values(8192 * 4, 0.0f);
    const float last[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::copy(last, last + 4, values.begin() + 4095 * 4);
    Ref<ID3D11Buffer> constants(
        MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, values.data(), static_cast<UINT>(values.size() * sizeof(float))));
    ASSERT_TRUE(constants);
    ID3D11Buffer* buffers[] = {constants.get()};
    mContext->PSSetConstantBuffers(0, 1, buffers);
    const std::array<float, 4> color = DrawFullScreenAsFloats(
        "cbuffer C : register(b0) { float4 v[4096]; };\nfloat4 PSMain() : SV_Target { return v[4095]; }\n");
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(last[i], color[i]) << "component " << i;
}

} // namespace
} // namespace d3d11_test
