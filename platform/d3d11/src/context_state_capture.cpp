// CaptureState: a context's bindings read through its getters and turned into the setter calls
// that bind them again. ExecuteCommandList uses it to restore the immediate context's state, and
// a deferred context to start its next command list from the state FinishCommandList kept.
#include <d3d11.h>

#include "command_list.h"
#include "recorded_arguments.h"

namespace d3d11 {

namespace {

using Dc = ID3D11DeviceContext;

constexpr UINT kBuffers = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
constexpr UINT kResources = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
constexpr UINT kSamplers = D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT;
constexpr UINT kVertexBuffers = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
constexpr UINT kTargets = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
constexpr UINT kViews = D3D11_PS_CS_UAV_REGISTER_COUNT;
constexpr UINT kRectangles = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
constexpr UINT kStreamOutTargets = D3D11_SO_BUFFER_SLOT_COUNT;
constexpr UINT kClassInstances = 256; // the most a shader can have

template <typename... Params, typename... Stored>
void Add(std::vector<Command>& commands, void (STDMETHODCALLTYPE Dc::*method)(Params...), Stored... stored)
{
    commands.emplace_back([method, ... kept = std::move(stored)](Dc& target) { (target.*method)(Pass(kept)...); });
}

template <typename T, size_t N>
HeldObjects<T, N> Adopt(const std::array<T*, N>& objects, UINT first = 0)
{
    return HeldObjects<T, N>::Adopt(objects.data() + first, static_cast<UINT>(N - first));
}

// The slot calls of one kind on one stage: everything from slot 0.
template <typename T, UINT N>
void CaptureSlots(std::vector<Command>& commands, Dc& source, void (STDMETHODCALLTYPE Dc::*get)(UINT, UINT, T**),
                  void (STDMETHODCALLTYPE Dc::*set)(UINT, UINT, T* const*))
{
    std::array<T*, N> objects {};
    (source.*get)(0, N, objects.data());
    Add(commands, set, 0u, N, Adopt(objects));
}

template <typename Shader>
void CaptureShader(std::vector<Command>& commands, Dc& source,
                   void (STDMETHODCALLTYPE Dc::*get)(Shader**, ID3D11ClassInstance**, UINT*),
                   void (STDMETHODCALLTYPE Dc::*set)(Shader*, ID3D11ClassInstance* const*, UINT))
{
    Shader* shader = nullptr;
    std::array<ID3D11ClassInstance*, kClassInstances> instances {};
    UINT count = kClassInstances;
    (source.*get)(&shader, instances.data(), &count);
    Add(commands, set, HeldObject<Shader>::Adopt(shader),
        HeldObjects<ID3D11ClassInstance, kClassInstances>::Adopt(instances.data(), count), count);
}

#define VELMORA_CAPTURE_STAGE(commands, source, X)                                                                     \
    CaptureShader(commands, source, &Dc::X##GetShader, &Dc::X##SetShader);                                             \
    CaptureSlots<ID3D11Buffer, kBuffers>(commands, source, &Dc::X##GetConstantBuffers, &Dc::X##SetConstantBuffers);    \
    CaptureSlots<ID3D11ShaderResourceView, kResources>(commands, source, &Dc::X##GetShaderResources,                   \
                                                       &Dc::X##SetShaderResources);                                    \
    CaptureSlots<ID3D11SamplerState, kSamplers>(commands, source, &Dc::X##GetSamplers, &Dc::X##SetSamplers)

void CaptureInputAssembler(std::vector<Command>& commands, Dc& source)
{
    ID3D11InputLayout* layout = nullptr;
    source.IAGetInputLayout(&layout);
    Add(commands, &Dc::IASetInputLayout, HeldObject<ID3D11InputLayout>::Adopt(layout));
    std::array<ID3D11Buffer*, kVertexBuffers> buffers {};
    std::array<UINT, kVertexBuffers> strides {};
    std::array<UINT, kVertexBuffers> offsets {};
    source.IAGetVertexBuffers(0, kVertexBuffers, buffers.data(), strides.data(), offsets.data());
    Add(commands, &Dc::IASetVertexBuffers, 0u, kVertexBuffers, Adopt(buffers),
        Copy<kVertexBuffers>(strides.data(), kVertexBuffers), Copy<kVertexBuffers>(offsets.data(), kVertexBuffers));
    ID3D11Buffer* indices = nullptr;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT offset = 0;
    source.IAGetIndexBuffer(&indices, &format, &offset);
    Add(commands, &Dc::IASetIndexBuffer, HeldObject<ID3D11Buffer>::Adopt(indices), format, offset);
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    source.IAGetPrimitiveTopology(&topology);
    Add(commands, &Dc::IASetPrimitiveTopology, topology);
}

void CaptureRasterizer(std::vector<Command>& commands, Dc& source)
{
    ID3D11RasterizerState* state = nullptr;
    source.RSGetState(&state);
    Add(commands, &Dc::RSSetState, HeldObject<ID3D11RasterizerState>::Adopt(state));
    UINT viewportCount = 0;
    source.RSGetViewports(&viewportCount, nullptr);
    std::array<D3D11_VIEWPORT, kRectangles> viewports {};
    source.RSGetViewports(&viewportCount, viewports.data());
    Add(commands, &Dc::RSSetViewports, viewportCount, Copy<kRectangles>(viewports.data(), viewportCount));
    UINT rectCount = 0;
    source.RSGetScissorRects(&rectCount, nullptr);
    std::array<D3D11_RECT, kRectangles> rects {};
    source.RSGetScissorRects(&rectCount, rects.data());
    Add(commands, &Dc::RSSetScissorRects, rectCount, Copy<kRectangles>(rects.data(), rectCount));
}

void CaptureOutputMerger(std::vector<Command>& commands, Dc& source)
{
    std::array<ID3D11RenderTargetView*, kTargets> targets {};
    ID3D11DepthStencilView* depth = nullptr;
    std::array<ID3D11UnorderedAccessView*, kViews> views {};
    source.OMGetRenderTargetsAndUnorderedAccessViews(kTargets, targets.data(), &depth, 0, kViews, views.data());
    // Pixel-shader views sit in the slots after the last render target.
    UINT targetCount = kTargets;
    while (targetCount > 0 && !targets[targetCount - 1])
        --targetCount;
    const std::array<UINT, kViews> keepCounters = [] {
        std::array<UINT, kViews> counts {};
        counts.fill(~0u);
        return counts;
    }();
    Add(commands, &Dc::OMSetRenderTargetsAndUnorderedAccessViews, targetCount, Adopt(targets),
        HeldObject<ID3D11DepthStencilView>::Adopt(depth), targetCount, kViews - targetCount, Adopt(views, targetCount),
        Copy<kViews>(keepCounters.data(), kViews));
    for (UINT slot = 0; slot < targetCount; ++slot) {
        if (views[slot])
            views[slot]->Release();
    }
    ID3D11BlendState* blend = nullptr;
    std::array<FLOAT, 4> factor {};
    UINT sampleMask = 0;
    source.OMGetBlendState(&blend, factor.data(), &sampleMask);
    Add(commands, &Dc::OMSetBlendState, HeldObject<ID3D11BlendState>::Adopt(blend), Copy<4>(factor.data(), 4),
        sampleMask);
    ID3D11DepthStencilState* depthState = nullptr;
    UINT stencilRef = 0;
    source.OMGetDepthStencilState(&depthState, &stencilRef);
    Add(commands, &Dc::OMSetDepthStencilState, HeldObject<ID3D11DepthStencilState>::Adopt(depthState), stencilRef);
}

// Stream-output targets come back appending (offset -1) after what they already hold.
void CaptureStreamOutput(std::vector<Command>& commands, Dc& source)
{
    std::array<ID3D11Buffer*, kStreamOutTargets> targets {};
    source.SOGetTargets(kStreamOutTargets, targets.data());
    std::array<UINT, kStreamOutTargets> append {};
    append.fill(~0u);
    Add(commands, &Dc::SOSetTargets, kStreamOutTargets, Adopt(targets),
        Copy<kStreamOutTargets>(append.data(), kStreamOutTargets));
}

void CaptureCompute(std::vector<Command>& commands, Dc& source)
{
    std::array<ID3D11UnorderedAccessView*, kViews> views {};
    source.CSGetUnorderedAccessViews(0, kViews, views.data());
    std::array<UINT, kViews> keepCounters {};
    keepCounters.fill(~0u);
    Add(commands, &Dc::CSSetUnorderedAccessViews, 0u, kViews, Adopt(views), Copy<kViews>(keepCounters.data(), kViews));
}

} // namespace

std::vector<Command> CaptureState(Dc& source)
{
    std::vector<Command> commands;
    VELMORA_CAPTURE_STAGE(commands, source, VS);
    VELMORA_CAPTURE_STAGE(commands, source, HS);
    VELMORA_CAPTURE_STAGE(commands, source, DS);
    VELMORA_CAPTURE_STAGE(commands, source, GS);
    VELMORA_CAPTURE_STAGE(commands, source, PS);
    VELMORA_CAPTURE_STAGE(commands, source, CS);
#undef VELMORA_CAPTURE_STAGE
    CaptureInputAssembler(commands, source);
    CaptureRasterizer(commands, source);
    CaptureStreamOutput(commands, source);
    CaptureOutputMerger(commands, source);
    CaptureCompute(commands, source);
    ID3D11Predicate* predicate = nullptr;
    BOOL value = FALSE;
    source.GetPredication(&predicate, &value);
    Add(commands, &Dc::SetPredication, HeldObject<ID3D11Predicate>::Adopt(predicate), value);
    return commands;
}

} // namespace d3d11
