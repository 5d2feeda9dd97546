// Queries and predication on the immediate context. Direct3D skips each rendering and
// resource manipulation command (draws, dispatches, copies, updates, clears, mip generation,
// resolves) while a set predicate's result equals PredicateValue. Draws and render-target and
// depth-stencil clears of an ended occlusion predicate go through GL's conditional rendering,
// which the GPU decides (GL skips when the query found no samples, so a TRUE value reads it
// inverted); conditional rendering is on for that one command only, so that what Direct3D
// never predicates (Map, Present, the stand-in's own blits) runs. Every other command, and
// every command under a stream-output overflow predicate (which GL cannot read), waits for
// the predicate's result on the CPU, as GL's waiting conditional rendering does on the GPU.
// A D3D11_QUERY_MISC_PREDICATEHINT predicate waits for nothing: what runs before its result
// is in runs.
#include "context.h"

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "query.h"

namespace d3d11 {

namespace {

Query* AsQuery(ID3D11Asynchronous* async)
{
    return static_cast<Query*>(static_cast<ID3D11Predicate*>(async));
}

} // namespace

void Context::Begin(ID3D11Asynchronous* pAsync)
{
    if (!pAsync)
        return;
    if (AsQuery(pAsync) == mPredicate) {
        Report("Begin: the predicate is set for predication; it cannot be begun until SetPredication replaces it");
        return;
    }
    const GlScope glScope(mDevice);
    AsQuery(pAsync)->Begin();
}

void Context::End(ID3D11Asynchronous* pAsync)
{
    if (!pAsync)
        return;
    if (AsQuery(pAsync) == mPredicate) {
        Report("End: the predicate is set for predication; it cannot be ended until SetPredication replaces it");
        return;
    }
    const GlScope glScope(mDevice);
    AsQuery(pAsync)->End();
}

HRESULT Context::GetData(ID3D11Asynchronous* pAsync, void* pData, UINT DataSize, UINT GetDataFlags)
{
    if (!pAsync) {
        Report("GetData: pAsync is null");
        return E_INVALIDARG;
    }
    if (GetDataFlags & ~static_cast<UINT>(D3D11_ASYNC_GETDATA_DONOTFLUSH)) {
        Report("GetData: GetDataFlags 0x%X has unknown flags", GetDataFlags);
        return E_INVALIDARG;
    }
    const GlScope glScope(mDevice);
    return AsQuery(pAsync)->GetData(pData, DataSize, GetDataFlags);
}

void Context::SetPredication(ID3D11Predicate* pPredicate, BOOL PredicateValue)
{
    auto* predicate = static_cast<Query*>(pPredicate);
    if (predicate && !predicate->CanPredicate()) {
        Report("SetPredication: only occlusion and stream-output overflow predicates can predicate rendering");
        return;
    }
    if (predicate)
        predicate->AddRef();
    if (mPredicate) {
        const GlScope glScope(mDevice); // releasing the last reference deletes GL queries
        mPredicate->Release();
    }
    mPredicate = predicate;
    mPredicateValue = predicate ? PredicateValue : FALSE;
}

bool Context::SkippedByPredicate()
{
    if (!mPredicate)
        return false;
    const GlScope glScope(mDevice);
    BOOL result = FALSE;
    if (!mPredicate->PredicateResult(result))
        return false;
    return (result != FALSE) == (mPredicateValue != FALSE);
}

bool Context::BeginPredicatedRendering()
{
    const GLuint query = mPredicate ? mPredicate->ConditionalRenderQuery() : 0;
    if (!query)
        return !SkippedByPredicate();
    const bool hint = mPredicate->IsHint();
    const GLenum mode = mPredicateValue ? (hint ? GL_QUERY_NO_WAIT_INVERTED : GL_QUERY_WAIT_INVERTED)
                                        : (hint ? GL_QUERY_NO_WAIT : GL_QUERY_WAIT);
    glBeginConditionalRender(query, mode);
    mConditionalRendering = true;
    return true;
}

void Context::EndPredicatedRendering()
{
    if (mConditionalRendering)
        glEndConditionalRender();
    mConditionalRendering = false;
}

void Context::GetPredication(ID3D11Predicate** ppPredicate, BOOL* pPredicateValue)
{
    if (ppPredicate) {
        *ppPredicate = mPredicate;
        if (mPredicate)
            mPredicate->AddRef();
    }
    if (pPredicateValue)
        *pPredicateValue = mPredicateValue;
}

} // namespace d3d11
