// Queries and predication on the immediate context. A set predicate turns GL's conditional
// rendering on until it is replaced: Direct3D skips draws and clears when the predicate's result
// equals PredicateValue, GL when its query found no samples, so a TRUE value waits inverted.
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
    if (predicate && !predicate->IsPredicate()) {
        Report("SetPredication: only occlusion predicates can predicate rendering");
        return;
    }
    const GlScope glScope(mDevice);
    if (mPredicate) {
        glEndConditionalRender();
        mPredicate->Release();
    }
    mPredicate = predicate;
    mPredicateValue = predicate ? PredicateValue : FALSE;
    if (!predicate)
        return;
    predicate->AddRef();
    glBeginConditionalRender(predicate->PredicateQuery(), PredicateValue ? GL_QUERY_WAIT_INVERTED : GL_QUERY_WAIT);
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
