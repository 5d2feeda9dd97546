// What reading a view through a copy costs: comparisons of a colour shadow map (an R32_FLOAT
// texture, compared through its depth copy) against the same comparisons of a depth texture, and
// reads of an R8G8B8A8_SNORM typed buffer (decoded into a copy) against an R8G8B8A8_UNORM one
// (read in place). Each pair runs alternately in one process, once with the resource unchanged
// between dispatches (the copy is not made again) and once written before each dispatch (it is).
#include <d3d11.h>
#include <hlsl/bytecode.h>
#include <hlsl/compiler.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <comparison.h>

namespace {

constexpr int kRuns = 30;
constexpr double kGoal = 0.9; // unchanged copies against the resource read directly
constexpr UINT kMapSize = 1024;
constexpr UINT kElements = 1 << 20;

const char* kCompareShader = R"(
Texture2D<float> map : register(t0);
SamplerComparisonState smp : register(s0);
RWBuffer<float> result : register(u0);
[numthreads(16, 16, 1)]
void CSMain(uint3 id : SV_DispatchThreadID)
{
    float2 uv = (id.xy + 0.5) / 1024.0;
    result[id.y * 1024 + id.x] = map.SampleCmpLevelZero(smp, uv, 0.5);
}
)";

const char* kBufferShader = R"(
Buffer<float4> elements : register(t0);
RWBuffer<float> result : register(u0);
[numthreads(256, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) { float4 e = elements.Load(id.x); result[id.x] = e.x + e.y + e.z + e.w; }
)";

template <typename T>
struct Com {
    T* p = nullptr;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

class Bench {
public:
    bool Create()
    {
        return SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                           &mDevice, nullptr, &mContext)) &&
               SUCCEEDED(mDevice->CreateQuery(&kEventDesc, &mEvent));
    }

    ID3D11ComputeShader* Shader(const char* source)
    {
        const hlsl::CompileResult compiled = hlsl::CompileSource(source, "bench.hlsl", "CSMain", "cs_5_0", {});
        if (!compiled.succeeded) {
            std::fprintf(stderr, "bench_view_copies: %s\n", compiled.messages.c_str());
            return nullptr;
        }
        const std::vector<uint8_t> code = hlsl::Serialize(compiled.bytecode);
        ID3D11ComputeShader* shader = nullptr;
        mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader);
        return shader;
    }

    ID3D11UnorderedAccessView* Results(UINT count, ID3D11Buffer** buffer)
    {
        const D3D11_BUFFER_DESC desc {count * 4, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0, 0};
        D3D11_UNORDERED_ACCESS_VIEW_DESC view {};
        view.Format = DXGI_FORMAT_R32_FLOAT;
        view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        view.Buffer.NumElements = count;
        ID3D11UnorderedAccessView* uav = nullptr;
        if (SUCCEEDED(mDevice->CreateBuffer(&desc, nullptr, buffer)))
            mDevice->CreateUnorderedAccessView(*buffer, &view, &uav);
        return uav;
    }

    // One dispatch with the view at t0, finished.
    void Dispatch(ID3D11ShaderResourceView* view, UINT groupsX, UINT groupsY)
    {
        mContext->CSSetShaderResources(0, 1, &view);
        mContext->Dispatch(groupsX, groupsY, 1);
        mContext->End(mEvent);
        BOOL done = FALSE;
        while (mContext->GetData(mEvent, &done, sizeof(done), 0) != S_OK || !done) {}
    }

    ID3D11Device* Device() const { return mDevice; }
    ID3D11DeviceContext* Context() const { return mContext; }

private:
    static constexpr D3D11_QUERY_DESC kEventDesc {D3D11_QUERY_EVENT, 0};
    Com<ID3D11Device> mDevice;
    Com<ID3D11DeviceContext> mContext;
    Com<ID3D11Query> mEvent;
};

double SecondsFor(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds per run of each, alternating which goes first.
std::pair<double, double> Alternate(const std::function<void()>& direct, const std::function<void()>& copied)
{
    direct();
    copied();
    double directSeconds = 0;
    double copiedSeconds = 0;
    for (int run = 0; run < kRuns; ++run) {
        if (run % 2) {
            copiedSeconds += SecondsFor(copied);
            directSeconds += SecondsFor(direct);
        } else {
            directSeconds += SecondsFor(direct);
            copiedSeconds += SecondsFor(copied);
        }
    }
    return {directSeconds * 1000 / kRuns, copiedSeconds * 1000 / kRuns};
}

bool Report(const char* what, std::pair<double, double> times, bool goal)
{
    const double ratio = times.first / times.second;
    std::printf("  %s: direct %.2f ms, through the copy %.2f ms, ratio %.3f%s\n", what, times.first, times.second,
                ratio, goal ? (ratio >= kGoal ? " (goal >= 0.90 met)" : " (goal >= 0.90 NOT met)") : "");
    return !goal || ratio >= kGoal;
}

bool CompareMaps(Bench& bench)
{
    ID3D11Device* device = bench.Device();
    ID3D11DeviceContext* context = bench.Context();
    const std::vector<float> texels(kMapSize * kMapSize, 0.25f);
    const D3D11_SUBRESOURCE_DATA initial {texels.data(), kMapSize * 4, 0};
    D3D11_TEXTURE2D_DESC desc {kMapSize,
                               kMapSize,
                               1,
                               1,
                               DXGI_FORMAT_R32_TYPELESS,
                               {1, 0},
                               D3D11_USAGE_DEFAULT,
                               D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_DEPTH_STENCIL,
                               0,
                               0};
    Com<ID3D11Texture2D> depth;
    Com<ID3D11Texture2D> colour;
    Com<ID3D11DepthStencilView> depthView;
    Com<ID3D11RenderTargetView> colourTarget;
    Com<ID3D11ShaderResourceView> depthRead;
    Com<ID3D11ShaderResourceView> colourRead;
    D3D11_DEPTH_STENCIL_VIEW_DESC dsv {};
    dsv.Format = DXGI_FORMAT_D32_FLOAT;
    dsv.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    D3D11_SHADER_RESOURCE_VIEW_DESC srv {};
    srv.Format = DXGI_FORMAT_R32_FLOAT;
    srv.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    srv.Texture2D = {0, 1};
    bool made = SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &depth)) &&
                SUCCEEDED(device->CreateDepthStencilView(depth, &dsv, &depthView)) &&
                SUCCEEDED(device->CreateShaderResourceView(depth, &srv, &depthRead));
    desc.Format = DXGI_FORMAT_R32_FLOAT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    made = made && SUCCEEDED(device->CreateTexture2D(&desc, &initial, &colour)) &&
           SUCCEEDED(device->CreateRenderTargetView(colour, nullptr, &colourTarget)) &&
           SUCCEEDED(device->CreateShaderResourceView(colour, nullptr, &colourRead));
    const D3D11_SAMPLER_DESC samplerDesc {D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          0,
                                          1,
                                          D3D11_COMPARISON_LESS,
                                          {0, 0, 0, 0},
                                          0,
                                          0};
    Com<ID3D11SamplerState> sampler;
    Com<ID3D11Buffer> results;
    Com<ID3D11UnorderedAccessView> resultView;
    Com<ID3D11ComputeShader> shader;
    made = made && SUCCEEDED(device->CreateSamplerState(&samplerDesc, &sampler));
    resultView.p = bench.Results(kMapSize * kMapSize, &results);
    shader.p = bench.Shader(kCompareShader);
    if (!made || !resultView.p || !shader.p) {
        std::fprintf(stderr, "bench_view_copies: the shadow maps cannot be made\n");
        return false;
    }
    context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH, 0.25f, 0);
    context->CSSetShader(shader, nullptr, 0);
    ID3D11SamplerState* samplers[] = {sampler};
    context->CSSetSamplers(0, 1, samplers);
    ID3D11UnorderedAccessView* uavs[] = {resultView};
    context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    constexpr UINT kGroups = kMapSize / 16;
    std::printf("SampleCmpLevelZero of a %u x %u shadow map, %u x %u lookups a dispatch\n", kMapSize, kMapSize,
                kMapSize, kMapSize);
    const bool unchanged = Report("unchanged",
                                  Alternate([&] { bench.Dispatch(depthRead, kGroups, kGroups); },
                                            [&] { bench.Dispatch(colourRead, kGroups, kGroups); }),
                                  true);
    const float value[4] = {0.25f, 0, 0, 0};
    Report("cleared before each",
           Alternate(
               [&] {
                   context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH, 0.25f, 0);
                   bench.Dispatch(depthRead, kGroups, kGroups);
               },
               [&] {
                   context->ClearRenderTargetView(colourTarget, value);
                   bench.Dispatch(colourRead, kGroups, kGroups);
               }),
           false);
    return unchanged;
}

bool ReadBuffers(Bench& bench)
{
    ID3D11Device* device = bench.Device();
    ID3D11DeviceContext* context = bench.Context();
    const std::vector<uint32_t> elements(kElements, 0x7F40C081u);
    const D3D11_BUFFER_DESC desc {kElements * 4, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial {elements.data(), 0, 0};
    Com<ID3D11Buffer> buffer;
    Com<ID3D11ShaderResourceView> unorm;
    Com<ID3D11ShaderResourceView> snorm;
    D3D11_SHADER_RESOURCE_VIEW_DESC view {};
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    view.Buffer.NumElements = kElements;
    bool made = SUCCEEDED(device->CreateBuffer(&desc, &initial, &buffer)) &&
                SUCCEEDED(device->CreateShaderResourceView(buffer, &view, &unorm));
    view.Format = DXGI_FORMAT_R8G8B8A8_SNORM;
    made = made && SUCCEEDED(device->CreateShaderResourceView(buffer, &view, &snorm));
    Com<ID3D11Buffer> results;
    Com<ID3D11UnorderedAccessView> resultView;
    Com<ID3D11ComputeShader> shader;
    resultView.p = bench.Results(kElements, &results);
    shader.p = bench.Shader(kBufferShader);
    if (!made || !resultView.p || !shader.p) {
        std::fprintf(stderr, "bench_view_copies: the buffers cannot be made\n");
        return false;
    }
    context->CSSetShader(shader, nullptr, 0);
    ID3D11UnorderedAccessView* uavs[] = {resultView};
    context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    constexpr UINT kGroups = kElements / 256;
    std::printf("Buffer<float4> reads of %u elements, R8G8B8A8_UNORM in place against R8G8B8A8_SNORM decoded\n",
                kElements);
    const bool unchanged = Report(
        "unchanged", Alternate([&] { bench.Dispatch(unorm, kGroups, 1); }, [&] { bench.Dispatch(snorm, kGroups, 1); }),
        true);
    const D3D11_BOX first {0, 0, 0, 4, 1, 1};
    const uint32_t element = 0x01020304u;
    Report("one element updated before each",
           Alternate(
               [&] {
                   context->UpdateSubresource(buffer, 0, &first, &element, 0, 0);
                   bench.Dispatch(unorm, kGroups, 1);
               },
               [&] {
                   context->UpdateSubresource(buffer, 0, &first, &element, 0, 0);
                   bench.Dispatch(snorm, kGroups, 1);
               }),
           false);
    return unchanged;
}

} // namespace

int main()
{
    bench::KeepFreedMemory();
    Bench bench;
    if (!bench.Create()) {
        std::fprintf(stderr, "bench_view_copies: no Direct3D 11 device\n");
        return 1;
    }
    const bool maps = CompareMaps(bench);
    const bool buffers = ReadBuffers(bench);
    std::printf(maps && buffers ? "goals met\n" : "goals NOT met\n");
    return 0;
}
