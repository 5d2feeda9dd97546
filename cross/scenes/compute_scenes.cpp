// Scenes of work that is not a plain draw: a compute shader writing an unordered-access texture
// that a draw then shows, a frame recorded on a deferred context on a thread of its own and
// played back on the immediate context, and values appended by a compute shader drawn with
// their hidden count.
#include <cstdio>
#include <cstring>
#include <thread>

#include "scenes.h"

namespace scenes {
namespace {

// Each texel's colour from its position, in steps of 4/255 and 32/255 that 8-bit UNORM keeps
// exactly, over the left 48 columns of every row. One thread writes them all: Wine 8's HLSL
// compiler knows no compute-shader system values (SV_DispatchThreadID and the others), nor fmod.
// The loop ends at the texture's last row, since Wine 8 runs such a loop past a bound inside the
// texture (docs/CROSSCHECK.md); writes outside it are discarded.
const char* const kPatternShader = R"(
RWTexture2D<float4> written : register(u0);
[numthreads(1, 1, 1)]
void CSMain()
{
    for (uint i = 0; i < 3072; ++i) {
        float y = floor(i / 48.0);
        float x = i - y * 48.0;
        float stripe = x + y - 8.0 * floor((x + y) / 8.0);
        written[uint2(x, y)] = float4(x * 4.0 / 255.0, y * 4.0 / 255.0, stripe * 32.0 / 255.0, 1.0);
    }
}
)";

const char* const kShowShaders = R"(
Texture2D<float4> written : register(t0);
float4 VSMain(float2 pos : POSITION) : SV_Position { return float4(pos, 0.5, 1); }
float4 PSMain(float4 pos : SV_Position) : SV_Target { return written.Load(int3(pos.xy, 0)); }
)";

const char* const kColourShaders = R"(
cbuffer Colour : register(b0) { float4 colour; };
float4 VSMain(float2 pos : POSITION) : SV_Position { return float4(pos, 0.5, 1); }
float4 PSMain(float4 pos : SV_Position) : SV_Target { return colour; }
)";

// Clockwise pairs of triangles in clip space: the whole target, then two corners.
const float kWhole[12] = {-1, 1, 1, 1, -1, -1, -1, -1, 1, 1, 1, -1};
const float kTopLeft[6] = {-1, 1, 0.5f, 1, -1, -0.5f};
const float kBottomRight[6] = {1, 0.5f, 1, -1, -0.5f, -1};

struct Positions {
    ComRef<ID3D11VertexShader> vertexShader;
    ComRef<ID3D11PixelShader> pixelShader;
    ComRef<ID3D11InputLayout> layout;
};

Positions PositionShaders(SceneDevice& device, const char* source)
{
    Positions shaders;
    std::vector<uint8_t> code;
    shaders.vertexShader = device.VertexShader(source, "VSMain", &code);
    shaders.pixelShader = device.PixelShader(source, "PSMain");
    const D3D11_INPUT_ELEMENT_DESC element = {
        "POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    SCENE_CHECK(device.device()->CreateInputLayout(&element, 1, code.data(), code.size(), shaders.layout.Out()));
    return shaders;
}

void BindPositions(ID3D11DeviceContext* context, const Positions& shaders, ID3D11Buffer* vertices)
{
    const UINT stride = 8;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetInputLayout(shaders.layout.get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(shaders.vertexShader.get(), nullptr, 0);
    context->PSSetShader(shaders.pixelShader.get(), nullptr, 0);
}

// A 64 x 64 texture cleared through its unordered-access view, then partly written by a
// dispatch, then drawn over the whole target.
void DrawComputeWrittenTexture(SceneDevice& device)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = SceneDevice::kWidth;
    desc.Height = SceneDevice::kHeight;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_SHADER_RESOURCE;
    ComRef<ID3D11Texture2D> texture;
    SCENE_CHECK(device.device()->CreateTexture2D(&desc, nullptr, texture.Out()));
    ComRef<ID3D11UnorderedAccessView> writable;
    SCENE_CHECK(device.device()->CreateUnorderedAccessView(texture.get(), nullptr, writable.Out()));
    ComRef<ID3D11ShaderResourceView> readable;
    SCENE_CHECK(device.device()->CreateShaderResourceView(texture.get(), nullptr, readable.Out()));

    ID3D11DeviceContext* context = device.context();
    const float clearColour[4] = {0.25f, 0.5f, 0.75f, 1};
    context->ClearUnorderedAccessViewFloat(writable.get(), clearColour);
    const ComRef<ID3D11ComputeShader> pattern = device.ComputeShader(kPatternShader, "CSMain");
    context->CSSetShader(pattern.get(), nullptr, 0);
    ID3D11UnorderedAccessView* views[] = {writable.get()};
    context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    context->Dispatch(1, 1, 1);
    // A view cannot be read while it is bound for writing.
    ID3D11UnorderedAccessView* none[] = {nullptr};
    context->CSSetUnorderedAccessViews(0, 1, none, nullptr);

    const Positions shaders = PositionShaders(device, kShowShaders);
    const ComRef<ID3D11Buffer> vertices = device.Buffer(D3D11_BIND_VERTEX_BUFFER, kWhole, sizeof(kWhole));
    BindPositions(context, shaders, vertices.get());
    ID3D11ShaderResourceView* resources[] = {readable.get()};
    context->PSSetShaderResources(0, 1, resources);
    context->Draw(6, 0);
}

// One thread appends 24 values; the squares drawn from them show how many (their number) and
// what (their colours) arrived. Wine 8's HLSL compiler knows no SV_DispatchThreadID, ?: or step.
const char* const kAppendShader = R"(
AppendStructuredBuffer<uint> appended : register(u0);
[numthreads(1, 1, 1)]
void CSMain()
{
    for (uint i = 0; i < 24; ++i)
        appended.Append(i * 10 + 5);
}
)";

// Instance i is an 8 x 8 square, eight to a row, coloured by appended value i; instances from
// the copied count on collapse to a point.
const char* const kAppendedSquaresShaders = R"(
Buffer<uint> values : register(t0);
cbuffer Count : register(b0) { uint4 count; };
struct V { float4 pos : SV_Position; float4 colour : COLOR0; };
V VSMain(float2 corner : POSITION, uint instance : SV_InstanceID)
{
    float index = instance;
    float row = floor(index / 8.0);
    float column = index - row * 8.0;
    float visible = saturate(float(count.x) - index);
    float2 pixel = float2(column * 8.0 + 1.0, row * 8.0 + 1.0) + corner * 6.0;
    V o;
    o.pos = float4(visible * (pixel.x / 32.0 - 1.0), visible * (1.0 - pixel.y / 32.0), 0.5, 1);
    float value = values.Load(instance);
    o.colour = float4(value / 255.0, 1.0 - value / 255.0, 0.5, 1);
    return o;
}
float4 PSMain(V i) : SV_Target { return i.colour; }
)";

// Two clockwise triangles over the unit square, y down.
const float kUnitSquare[12] = {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1};

// A compute shader appends to an append view of a structured buffer; CopyStructureCount puts the
// hidden count into a constant buffer, a copy of the contents goes into a typed buffer, and an
// instanced draw shows each appended value as a square.
void DrawAppendedCount(SceneDevice& device)
{
    constexpr UINT kCapacity = 32;
    D3D11_BUFFER_DESC listDesc = {};
    listDesc.ByteWidth = kCapacity * 4;
    listDesc.Usage = D3D11_USAGE_DEFAULT;
    listDesc.BindFlags = D3D11_BIND_UNORDERED_ACCESS;
    listDesc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    listDesc.StructureByteStride = 4;
    ComRef<ID3D11Buffer> list;
    SCENE_CHECK(device.device()->CreateBuffer(&listDesc, nullptr, list.Out()));
    D3D11_UNORDERED_ACCESS_VIEW_DESC appendDesc = {};
    appendDesc.Format = DXGI_FORMAT_UNKNOWN;
    appendDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    appendDesc.Buffer.NumElements = kCapacity;
    appendDesc.Buffer.Flags = D3D11_BUFFER_UAV_FLAG_APPEND;
    ComRef<ID3D11UnorderedAccessView> append;
    SCENE_CHECK(device.device()->CreateUnorderedAccessView(list.get(), &appendDesc, append.Out()));

    ID3D11DeviceContext* context = device.context();
    const ComRef<ID3D11ComputeShader> appender = device.ComputeShaderIfCompiled(kAppendShader, "CSMain");
    if (!appender) {
        std::fprintf(stderr, "scenes: compute_appended_count: the append shader does not compile; nothing is drawn\n");
        return;
    }
    context->CSSetShader(appender.get(), nullptr, 0);
    ID3D11UnorderedAccessView* views[] = {append.get()};
    const UINT emptyList[] = {0};
    context->CSSetUnorderedAccessViews(0, 1, views, emptyList);
    context->Dispatch(1, 1, 1);
    ID3D11UnorderedAccessView* none[] = {nullptr};
    context->CSSetUnorderedAccessViews(0, 1, none, nullptr);

    const UINT zeros[4] = {};
    const ComRef<ID3D11Buffer> count = device.Buffer(D3D11_BIND_CONSTANT_BUFFER, zeros, sizeof(zeros));
    context->CopyStructureCount(count.get(), 0, append.get());
    std::vector<UINT> unwritten(kCapacity, 0);
    const ComRef<ID3D11Buffer> values = device.Buffer(D3D11_BIND_SHADER_RESOURCE, unwritten.data(),
                                                      UINT(unwritten.size() * 4));
    const D3D11_BOX whole = {0, 0, 0, kCapacity * 4, 1, 1};
    context->CopySubresourceRegion(values.get(), 0, 0, 0, 0, list.get(), 0, &whole);
    D3D11_SHADER_RESOURCE_VIEW_DESC valuesDesc = {};
    valuesDesc.Format = DXGI_FORMAT_R32_UINT;
    valuesDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    valuesDesc.Buffer.NumElements = kCapacity;
    ComRef<ID3D11ShaderResourceView> valuesView;
    SCENE_CHECK(device.device()->CreateShaderResourceView(values.get(), &valuesDesc, valuesView.Out()));

    const Positions shaders = PositionShaders(device, kAppendedSquaresShaders);
    const ComRef<ID3D11Buffer> square = device.Buffer(D3D11_BIND_VERTEX_BUFFER, kUnitSquare, sizeof(kUnitSquare));
    BindPositions(context, shaders, square.get());
    ID3D11ShaderResourceView* resources[] = {valuesView.get()};
    context->VSSetShaderResources(0, 1, resources);
    ID3D11Buffer* constants[] = {count.get()};
    context->VSSetConstantBuffers(0, 1, constants);
    context->DrawInstanced(6, kCapacity, 0, 0);
}

void WriteDynamic(ID3D11DeviceContext* context, ID3D11Buffer* buffer, D3D11_MAP type, UINT offset, const void* data,
                  UINT size)
{
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    SCENE_CHECK(context->Map(buffer, 0, type, 0, &mapped));
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + offset, data, size);
    context->Unmap(buffer, 0);
}

ComRef<ID3D11Buffer> DynamicBuffer(SceneDevice& device, UINT bindFlags, UINT size)
{
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ComRef<ID3D11Buffer> buffer;
    SCENE_CHECK(device.device()->CreateBuffer(&desc, nullptr, buffer.Out()));
    return buffer;
}

// A frame recorded on a deferred context on a worker thread: a clear, then two triangles whose
// vertices and colours are mapped into dynamic buffers between the draws (the second triangle
// appended without overwriting the first). The immediate context plays the list back.
void DrawDeferredFrame(SceneDevice& device)
{
    ComRef<ID3D11DeviceContext> deferred;
    const HRESULT created = device.device()->CreateDeferredContext(0, deferred.Out());
    if (FAILED(created)) {
        std::fprintf(stderr, "scenes: deferred_context: CreateDeferredContext answered 0x%08lX; nothing is drawn\n",
                     static_cast<unsigned long>(created));
        return;
    }
    const Positions shaders = PositionShaders(device, kColourShaders);
    const ComRef<ID3D11Buffer> vertices = DynamicBuffer(device, D3D11_BIND_VERTEX_BUFFER, sizeof(kTopLeft) * 2);
    const ComRef<ID3D11Buffer> colour = DynamicBuffer(device, D3D11_BIND_CONSTANT_BUFFER, 16);
    ID3D11RenderTargetView* target = device.targetView();
    ComRef<ID3D11CommandList> list;
    std::thread worker([&] {
        ID3D11DeviceContext* context = deferred.get();
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        context->ClearRenderTargetView(target, grey);
        context->OMSetRenderTargets(1, &target, nullptr);
        const D3D11_VIEWPORT viewport = {0, 0, float(SceneDevice::kWidth), float(SceneDevice::kHeight), 0, 1};
        context->RSSetViewports(1, &viewport);
        BindPositions(context, shaders, vertices.get());
        ID3D11Buffer* constants[] = {colour.get()};
        context->PSSetConstantBuffers(0, 1, constants);
        const float orange[4] = {1, 0.5f, 0, 1};
        WriteDynamic(context, vertices.get(), D3D11_MAP_WRITE_DISCARD, 0, kTopLeft, sizeof(kTopLeft));
        WriteDynamic(context, colour.get(), D3D11_MAP_WRITE_DISCARD, 0, orange, sizeof(orange));
        context->Draw(3, 0);
        const float teal[4] = {0, 0.5f, 0.5f, 1};
        WriteDynamic(context, vertices.get(), D3D11_MAP_WRITE_NO_OVERWRITE, sizeof(kTopLeft), kBottomRight,
                     sizeof(kBottomRight));
        WriteDynamic(context, colour.get(), D3D11_MAP_WRITE_DISCARD, 0, teal, sizeof(teal));
        context->Draw(3, 3);
        SCENE_CHECK(context->FinishCommandList(FALSE, list.Out()));
    });
    worker.join();
    device.context()->ExecuteCommandList(list.get(), FALSE);
}

} // namespace

const std::vector<Scene>& ComputeScenes()
{
    static const std::vector<Scene> scenes = {
        {"compute_written_texture", DrawComputeWrittenTexture},
        {"deferred_context", DrawDeferredFrame},
        {"compute_appended_count", DrawAppendedCount},
    };
    return scenes;
}

} // namespace scenes
