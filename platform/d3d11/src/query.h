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
    // The GL query that conditional rendering reads; null unless an occlusion predicate.
    GLuint PredicateQuery();
    bool IsPredicate() const { return mDesc.Query == D3D11_QUERY_OCCLUSION_PREDICATE; }
    // Stream-output overflow predicates, which GL's conditional rendering cannot read: their
    // result, waited for (FALSE for one never ended).
    bool IsOverflowPredicate() const;
    BOOL WaitForOverflow();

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
