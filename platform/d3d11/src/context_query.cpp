// Queries and predication on the immediate context. A set occlusion predicate turns GL's
// conditional rendering on until it is replaced: Direct3D skips draws and clears when the
// predicate's result equals PredicateValue, GL when its query found no samples, so a TRUE value
// waits inverted. GL's conditional rendering reads occlusion queries only, so a stream-output
// overflow predicate is read at each draw and clear, waiting for the GPU's counts as GL's
// waiting conditional rendering does.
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
    const GlScope glScope(mDevice);
    AsQuery(pAsync)->Begin();
}

void Context::End(ID3D11Asynchronous* pAsync)
{
    if (!pAsync)
        return;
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
    if (predicate && !predicate->IsPredicate() && !predicate->IsOverflowPredicate()) {
        Report("SetPredication: only occlusion and stream-output overflow predicates can predicate rendering");
        return;
    }
    const GlScope glScope(mDevice);
    if (mPredicate) {
        if (mPredicate->IsPredicate())
            glEndConditionalRender();
        mPredicate->Release();
    }
    mPredicate = predicate;
    mPredicateValue = predicate ? PredicateValue : FALSE;
    if (!predicate)
        return;
    predicate->AddRef();
    if (predicate->IsPredicate())
        glBeginConditionalRender(predicate->PredicateQuery(), PredicateValue ? GL_QUERY_WAIT_INVERTED : GL_QUERY_WAIT);
}

bool Context::SkippedByPredicate()
{
    if (!mPredicate || !mPredicate->IsOverflowPredicate())
        return false;
    return (mPredicate->WaitForOverflow() != FALSE) == (mPredicateValue != FALSE);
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
