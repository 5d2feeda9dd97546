// Draws whose arguments a buffer holds: written at creation, by UpdateSubresource or by a compute
// shader, and recorded on a deferred context, each draws the pixels of the same direct draw;
// argument buffers Direct3D refuses draw nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// Eight columns of two pixels and four rows of one fill the target. The vertex shader divides by 8
// and 2, half of these sizes, to reach clip space, so the constants and the shader must change
// together.
constexpr UINT kWidth = 16;
constexpr UINT kHeight = 4;

// Six vertices make a one-pixel-high quad: the vertex number picks its row, the instance's
// column value its two columns; the colour tells instance, row and column apart.
const char* const kShaders = R"(
struct Out { float4 position : SV_Position; float4 color : COLOR; };
static const float2 kCorners[6] = {
    float2(0, 0), float2(1, 0), float2(0, 1), float2(1, 0), float2(1, 1), float2(0, 1) };
Out VSMain(float column : COLUMN, uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID)
{
    float2 corner = kCorners[vertexId % 6];
    float row = float(vertexId / 6);
    float2 pixel = float2(2 * column + 2 * corner.x, row + corner.y);
    Out result;
    result.position = float4(pixel.x / 8 - 1, 1 - pixel.y / 2, 0, 1);
    result.color = float4((column + 1) / 16, (row + 1) / 4, (instanceId + 1) / 8.0, 1);
    return result;
}
float4 PSMain(Out input) : SV_Target { return input.color; }
)";

// What the indexed draws read: indices naming vertices 0..23 in order.
std::vector<uint16_t> Indices()
{
    // Four rows of six vertices. At two bytes each the buffer is 48 bytes long, the limit the
    // indexed draws have to stay within.
    std::vector<uint16_t> indices(24);
    for (uint16_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    return indices;
}

class DrawIndirect : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        UseRenderTarget(kWidth, kHeight);
        // The bytecode is kept past the shader's creation because CreateInputLayout checks the
        // COLUMN element against its input signature.
        const std::vector<uint8_t> vertexCode = Compile(kShaders, "VSMain", "vs_5_0");
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr, &mVertexShader));
        mPixelShader.Attach(MakePixelShader(kShaders));
        // The step rate of 1 moves to the next column value with each instance, starting at the
        // draw's StartInstanceLocation.
        const D3D11_INPUT_ELEMENT_DESC element {"COLUMN", 0, DXGI_FORMAT_R32_FLOAT, 0, 0, D3D11_INPUT_PER_INSTANCE_DATA,
                                                1};
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(&element, 1, vertexCode.data(), vertexCode.size(), &mLayout));
        // Each column occurs once but out of order, so a wrong start instance shows in the
        // picture: from instance 3 the columns are 1, 7, 2, from instance 0 they are 3, 0, 6.
        const float columns[8] = {3, 0, 6, 1, 7, 2, 5, 4};
        mColumns.Attach(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, columns, sizeof(columns)));
        const std::vector<uint16_t> indices = Indices();
        mIndices.Attach(MakeBuffer(D3D11_BIND_INDEX_BUFFER, indices.data(), UINT(indices.size() * 2)));
        Bind(mContext);
    }

    void TearDown() override
    {
        // An object that outlives its device is named in the live-object report, so the fixture
        // lets go of its own before the base class cleans up.
        mVertexShader.Reset();
        mPixelShader.Reset();
        mLayout.Reset();
        mColumns.Reset();
        mIndices.Reset();
        DeviceTest::TearDown();
    }

    // Takes the context as a parameter because a deferred context starts from default state and
    // needs the same bindings recorded. Call it again after changing mIndexOffset, which reaches
    // the pipeline only through IASetIndexBuffer.
    void Bind(ID3D11DeviceContext* context)
    {
        // The temporary array lives until the end of the full expression, long enough for the call
        // to read the pointer from it.
        context->OMSetRenderTargets(1, std::array {mTargetView.get()}.data(), nullptr);
        const D3D11_VIEWPORT viewport {0, 0, float(kWidth), float(kHeight), 0, 1};
        context->RSSetViewports(1, &viewport);
        context->VSSetShader(mVertexShader.get(), nullptr, 0);
        context->PSSetShader(mPixelShader.get(), nullptr, 0);
        context->IASetInputLayout(mLayout.get());
        const UINT stride = 4;
        const UINT offset = 0;
        context->IASetVertexBuffers(0, 1, std::array {mColumns.get()}.data(), &stride, &offset);
        context->IASetIndexBuffer(mIndices.get(), DXGI_FORMAT_R16_UINT, mIndexOffset);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }

    void Clear()
    {
        // Alpha 0 marks an untouched pixel, since the vertex shader gives its colours an alpha of
        // 1. AnyDrawn relies on this.
        const FLOAT black[4] = {0, 0, 0, 0};
        mContext->ClearRenderTargetView(mTargetView.get(), black);
    }

    // Hands the creator's reference to the caller, who keeps it in a Ref. With null data the
    // buffer is created without initial contents, to be written later by a copy or a shader.
    ID3D11Buffer* MakeArgs(const void* data, UINT size, UINT bindFlags = 0,
                           UINT miscFlags = D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS)
    {
        const D3D11_BUFFER_DESC desc {size, D3D11_USAGE_DEFAULT, bindFlags, 0, miscFlags, 0};
        const D3D11_SUBRESOURCE_DATA initial {data, 0, 0};
        ID3D11Buffer* buffer = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a function
        // without a result; after a failure the caller gets null.
        EXPECT_EQ(S_OK, mDevice->CreateBuffer(&desc, data ? &initial : nullptr, &buffer));
        return buffer;
    }

    // The pixels of draw, after a clear; fails the test when draw drew nothing although
    // something was expected.
    std::vector<Rgba> Drawn(const std::function<void()>& draw)
    {
        // Clearing first makes the result depend on this draw alone, so the pixels of two calls
        // can be compared directly.
        Clear();
        draw();
        return ReadTarget();
    }

    static bool AnyDrawn(const std::vector<Rgba>& pixels)
    {
        for (const Rgba& pixel : pixels) {
            if (pixel.a != 0)
                return true;
        }
        return false;
    }

    Ref<ID3D11VertexShader> mVertexShader;
    Ref<ID3D11PixelShader> mPixelShader;
    Ref<ID3D11InputLayout> mLayout;
    Ref<ID3D11Buffer> mColumns;
    Ref<ID3D11Buffer> mIndices;
    // In bytes, not indices: 12 skips six 16-bit indices.
    UINT mIndexOffset = 0;
};

// Vertex count, instance count, start vertex, start instance. Start instance plus instance count
// must stay within the eight column values. The first case reads columns 3, 0 and 6 and so paints
// pixels 6-7, 0-1 and 12-13 of the top row.
const D3D11_DRAW_INSTANCED_INDIRECT_ARGS kInstancedCases[] = {
    {6, 3, 0, 0},
    {12, 2, 6, 3}, // rows 1 and 2 of instances 3 and 4
    {18, 4, 0, 4},
    {6, 0, 0, 0}, // no instance: nothing is drawn
};

// Index count, instance count, start index, base vertex, start instance. The base vertex is added
// to the index after it is read, so it does not count towards the index buffer's limit. The last
// case paints all 16 x 4 pixels.
const D3D11_DRAW_INDEXED_INSTANCED_INDIRECT_ARGS kIndexedCases[] = {
    {6, 2, 0, 0, 0},
    {6, 3, 6, 6, 2}, // index 6 plus base vertex 6: row 2
    {6, 1, 18, -12, 5}, // a negative base vertex: row 1
    {24, 8, 0, 0, 0},
};

TEST_F(DrawIndirect, ArgumentsFromCreationAndUpdateDrawAsTheDirectDraw)
{
    for (const D3D11_DRAW_INSTANCED_INDIRECT_ARGS& args : kInstancedCases) {
        SCOPED_TRACE(testing::Message() << "instanced " << args.VertexCountPerInstance << " x " << args.InstanceCount
                                        << " from " << args.StartVertexLocation << ", instance "
                                        << args.StartInstanceLocation);
        const std::vector<Rgba> direct = Drawn([&] {
            mContext->DrawInstanced(args.VertexCountPerInstance, args.InstanceCount, args.StartVertexLocation,
                                    args.StartInstanceLocation);
        });
        // Guards the comparisons below: two empty pictures would be equal too, so a picture is
        // required unless the instance count is 0.
        EXPECT_EQ(args.InstanceCount != 0, AnyDrawn(direct));
        Ref<ID3D11Buffer> created(MakeArgs(&args, sizeof(args)));
        EXPECT_EQ(direct, Drawn([&] { mContext->DrawInstancedIndirect(created.get(), 0); }));
        // Written later, at an offset into a larger buffer.
        Ref<ID3D11Buffer> updated(MakeArgs(nullptr, 64));
        // For a buffer the box counts bytes from left to right, with the other extents fixed at 0
        // to 1. The four arguments take 16 bytes, so they land in bytes 20 to 35, and the draw
        // must name the same 20.
        const D3D11_BOX box {20, 0, 0, 20 + sizeof(args), 1, 1};
        mContext->UpdateSubresource(updated.get(), 0, &box, &args, 0, 0);
        EXPECT_EQ(direct, Drawn([&] { mContext->DrawInstancedIndirect(updated.get(), 20); }));
    }
    // The index buffer's bound offset counts as it does for the direct draw.
    for (const UINT indexOffset : {0u, 12u}) {
        mIndexOffset = indexOffset;
        Bind(mContext);
        for (const D3D11_DRAW_INDEXED_INSTANCED_INDIRECT_ARGS& args : kIndexedCases) {
            // Skips draws that would read past the 24 indices. With offset 12 the third case needs
            // 6 + 18 + 6 = 30 and is left out, while the second needs 6 + 6 + 6 = 18 and runs.
            if (indexOffset / 2 + args.StartIndexLocation + args.IndexCountPerInstance > 24)
                continue;
            SCOPED_TRACE(testing::Message()
                         << "indexed " << args.IndexCountPerInstance << " x " << args.InstanceCount << " from "
                         << args.StartIndexLocation << ", base " << args.BaseVertexLocation << ", instance "
                         << args.StartInstanceLocation << ", index buffer offset " << indexOffset);
            const std::vector<Rgba> direct = Drawn([&] {
                mContext->DrawIndexedInstanced(args.IndexCountPerInstance, args.InstanceCount, args.StartIndexLocation,
                                               args.BaseVertexLocation, args.StartInstanceLocation);
            });
            EXPECT_TRUE(AnyDrawn(direct));
            Ref<ID3D11Buffer> created(MakeArgs(&args, sizeof(args)));
            EXPECT_EQ(direct, Drawn([&] { mContext->DrawIndexedInstancedIndirect(created.get(), 0); }));
            Ref<ID3D11Buffer> updated(MakeArgs(nullptr, 64));
            // Five arguments take 20 bytes, so 44 + 20 = 64 ends exactly at the end of the buffer.
            const D3D11_BOX box {44, 0, 0, 44 + sizeof(args), 1, 1};
            mContext->UpdateSubresource(updated.get(), 0, &box, &args, 0, 0);
            EXPECT_EQ(direct, Drawn([&] { mContext->DrawIndexedInstancedIndirect(updated.get(), 44); }));
        }
    }
}

// A buffer for indirect arguments may be a compute shader's unordered-access view, as a GPU
// culling pass writes its surviving instance count.
TEST_F(DrawIndirect, ArgumentsWrittenByAComputeShaderDraw)
{
    // The arguments start at word 4, byte 16, so a draw that ignored its offset would not read
    // them.
    const std::vector<uint8_t> code = Compile(R"(
RWBuffer<uint> args : register(u0);
[numthreads(1, 1, 1)] void CSMain() { args[4] = 12; args[5] = 2; args[6] = 6; args[7] = 6; args[8] = 1; }
)",
                                              "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
    // Nine words of four bytes, the last being the args[8] that the shader writes. MakeArgs keeps
    // the indirect flag by default next to the unordered-access binding.
    Ref<ID3D11Buffer> args(MakeArgs(nullptr, 36, D3D11_BIND_UNORDERED_ACCESS));
    D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_R32_UINT;
    viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    // First element 0, nine elements, no flags: the view spans the whole buffer.
    viewDesc.Buffer = {0, 9, 0};
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(args.get(), &viewDesc, &view));
    mContext->CSSetShader(shader.get(), nullptr, 0);
    mContext->CSSetUnorderedAccessViews(0, 1, std::array {view.get()}.data(), nullptr);
    mContext->Dispatch(1, 1, 1);
    // Unbinds the view, so that the buffer is no longer a compute output when the draws read their
    // arguments from it.
    mContext->CSSetUnorderedAccessViews(0, 1, std::array<ID3D11UnorderedAccessView*, 1> {}.data(), nullptr);

    // Read as instanced arguments, the fifth word is not part of them.
    const std::vector<Rgba> direct = Drawn([&] { mContext->DrawInstanced(12, 2, 6, 6); });
    // The fourth word, 6, is the start instance here, which selects columns 5 and 4. The indexed
    // draw below takes the same word as its base vertex and the fifth word, 1, as its start
    // instance, which selects columns 0 and 6.
    EXPECT_TRUE(AnyDrawn(direct));
    EXPECT_EQ(direct, Drawn([&] { mContext->DrawInstancedIndirect(args.get(), 16); }));
    const std::vector<Rgba> indexed = Drawn([&] { mContext->DrawIndexedInstanced(12, 2, 6, 6, 1); });
    EXPECT_TRUE(AnyDrawn(indexed));
    EXPECT_EQ(indexed, Drawn([&] { mContext->DrawIndexedInstancedIndirect(args.get(), 16); }));
}

TEST_F(DrawIndirect, RecordedOnADeferredContextDrawsWhenExecuted)
{
    Ref<ID3D11DeviceContext> deferred;
    ASSERT_EQ(S_OK, mDevice->CreateDeferredContext(0, &deferred));
    // Start instance 2 gives columns 6, 1 and 7, and start instance 6 below gives columns 5 and 4.
    // No column is shared, so neither draw can hide the other's absence.
    const D3D11_DRAW_INDEXED_INSTANCED_INDIRECT_ARGS indexed {6, 3, 6, 6, 2};
    const D3D11_DRAW_INSTANCED_INDIRECT_ARGS instanced {6, 2, 0, 6};
    Ref<ID3D11Buffer> indexedArgs(MakeArgs(&indexed, sizeof(indexed)));
    Ref<ID3D11Buffer> instancedArgs(MakeArgs(&instanced, sizeof(instanced)));
    Bind(deferred.get());
    deferred->DrawIndexedInstancedIndirect(indexedArgs.get(), 0);
    deferred->DrawInstancedIndirect(instancedArgs.get(), 0);
    Ref<ID3D11CommandList> list;
    // Recording ends here, and FALSE leaves the deferred context in default state afterwards. None
    // of its draws reaches the target until the list is executed.
    ASSERT_EQ(S_OK, deferred->FinishCommandList(FALSE, &list));
    // The list holds the argument buffers: released here, they still draw.
    indexedArgs.Reset();
    instancedArgs.Reset();

    const std::vector<Rgba> direct = Drawn([&] {
        mContext->DrawIndexedInstanced(6, 3, 6, 6, 2);
        mContext->DrawInstanced(6, 2, 0, 6);
    });
    EXPECT_TRUE(AnyDrawn(direct));
    // The list brings its own bindings from Bind. TRUE restores the immediate context's state once
    // it has run.
    EXPECT_EQ(direct, Drawn([&] { mContext->ExecuteCommandList(list.get(), TRUE); }));
}

TEST_F(DrawIndirect, ArgumentBuffersDirect3DRefusesDrawNothing)
{
    // Read at 20 as indexed arguments and at 24 as instanced ones, both draw 6 vertices 6 times.
    const UINT args[10] = {6, 8, 0, 0, 0, 6, 6, 6, 0, 0};
    // Has the same contents as valid, and its words at offset 0 are drawable arguments, so the
    // missing misc flag alone is the reason for refusal.
    Ref<ID3D11Buffer> plain(MakeArgs(args, sizeof(args), D3D11_BIND_VERTEX_BUFFER, 0));
    Ref<ID3D11Buffer> valid(MakeArgs(args, sizeof(args)));
    struct Case {
        const char* name;
        ID3D11Buffer* buffer;
        // In bytes from the start of the 40-byte buffer.
        UINT offset;
        bool indexed;
    };
    // Offset 2 would still fit, as 2 + 16 = 18, so only its alignment is wrong. The last two cases
    // are aligned but reach 24 + 20 and 28 + 16, both 44 and so past byte 40.
    const Case cases[] = {
        {"no buffer", nullptr, 0, false},
        {"without D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS", plain.get(), 0, true},
        {"an offset not a multiple of 4", valid.get(), 2, false},
        {"indexed arguments past the end", valid.get(), 24, true},
        {"instanced arguments past the end", valid.get(), 28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so that a message from an earlier one cannot satisfy the
        // check below.
        DebugOutput output;
        const std::vector<Rgba> pixels = Drawn([&] {
            if (c.indexed)
                mContext->DrawIndexedInstancedIndirect(c.buffer, c.offset);
            else
                mContext->DrawInstancedIndirect(c.buffer, c.offset);
        });
        EXPECT_FALSE(AnyDrawn(pixels));
        // Drawing nothing is not enough: each refusal must also leave a message, and the flag's
        // name is expected in it whichever rule was broken.
        EXPECT_NE(std::string::npos, output.Stop().find("D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS"));
    }
    // The last arguments that fit still draw.
    EXPECT_TRUE(AnyDrawn(Drawn([&] { mContext->DrawIndexedInstancedIndirect(valid.get(), 20); })));
    // 24 + 16 = 40 touches the end without passing it, as 20 + 20 does for the indexed draw. This
    // shows that the bounds check is not one step too strict.
    EXPECT_TRUE(AnyDrawn(Drawn([&] { mContext->DrawInstancedIndirect(valid.get(), 24); })));
}

} // namespace
} // namespace d3d11_test
