// ID3D11Query and ID3D11Predicate over GL queries: events and timestamps are GL timestamp
// queries (an event is done when the GPU has passed its timestamp), occlusion counts samples,
// an occlusion predicate asks whether any passed, and pipeline statistics gather GL's eleven
// counters. GL's clock counts nanoseconds and has no disjoint intervals. Stream-output
// statistics and overflow predicates add up the per-draw, per-stream counts of
// gl/stream_output_cache.h.
#pragma once

#include <epoxy/gl.h>

#include "device_child.h"

namespace d3d11 {

class Query final : public DeviceChild<ID3D11Predicate, ID3D11Query, ID3D11Asynchronous> {
public:
    // predicate: made by CreatePredicate, which takes predicate kinds only.
    static HRESULT Validate(const char* call, const D3D11_QUERY_DESC& desc, bool predicate);
    static HRESULT Create(Device& device, const char* call, const D3D11_QUERY_DESC& desc, bool predicate,
                          Query** query);

    UINT STDMETHODCALLTYPE GetDataSize() override;
    void STDMETHODCALLTYPE GetDesc(D3D11_QUERY_DESC* pDesc) override;

    // The context's side, on the immediate thread with its GL context current.
    void Begin();
    void End();
    HRESULT GetData(void* data, UINT size, UINT flags);
    // Predication. Occlusion and stream-output overflow predicates can predicate commands.
    bool CanPredicate() const;
    // The GL query that conditional rendering reads: an ended occlusion predicate's, else 0.
    GLuint ConditionalRenderQuery();
    // A D3D11_QUERY_MISC_PREDICATEHINT predicate lets commands run while its result is out.
    bool IsHint() const { return (mDesc.MiscFlags & D3D11_QUERY_MISC_PREDICATEHINT) != 0; }
    // The predicate's result, waited for unless it is a hint (false: a hint's result is not
    // in yet). A predicate never ended answers FALSE.
    bool PredicateResult(BOOL& result);

private:
    Query(Device& device, const D3D11_QUERY_DESC& desc);
    ~Query() override;
    bool HasBegin() const;
    GLuint Name(size_t index);
    bool Available();
    HRESULT GetStreamOutputData(void* data, bool wait);

    enum class State { Created, Building, Issued };
    D3D11_QUERY_DESC mDesc;
    State mState = State::Created;
    // Stream-output kinds: the draws they count, [first, end).
    uint64_t mFirstDraw = 0;
    uint64_t mEndDraw = 0;
};

} // namespace d3d11
