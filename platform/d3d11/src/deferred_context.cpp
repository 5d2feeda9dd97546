// The deferred context's calls that are more than "record it": its mapping of dynamic
// resources into memory the command list owns, the data of UpdateSubresource, predication, and
// the end of a recording.
#include "deferred_context.h"

#include <algorithm>
#include <cstring>

#include "debug_message.h"
#include "device.h"
#include "gl/formats.h"
#include "texture.h"

namespace d3d11 {

namespace {

// How much of a subresource a call covers, in the rows and slices its data comes in.
struct Extent {
    // Bytes of one row: a row of pixels, a row of 4x4 blocks for compressed formats, or all the
    // bytes covered in a buffer.
    UINT rowBytes = 0;
    UINT rowCount = 0;
    UINT sliceCount = 1;
    UINT depthPitch = 0; // of a whole subresource's slice
    UINT elementBytes = 1; // per pixel, or per 4x4 block
    UINT blockSize = 1; // pixels per element along x and y
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    UINT bindFlags = 0;
    bool buffer = false;
};

// False (reported) for a subresource that does not exist. Only immutable facts of the resource
// are read, so that this is safe beside the immediate context's work.
bool ExtentOf(const char* call, ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, Extent& extent)
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
        D3D11_BUFFER_DESC desc {};
        static_cast<ID3D11Buffer*>(resource)->GetDesc(&desc);
        if (subresource != 0) {
            Report("%s: Subresource %u is not 0, the only subresource of a buffer", call, subresource);
            return false;
        }
        // A buffer counts as one row of one slice. A box narrows rowBytes but not depthPitch:
        // bytes 16 to 80 of a 256-byte buffer give rowBytes 64 and depthPitch 256.
        extent.buffer = true;
        extent.usage = desc.Usage;
        extent.bindFlags = desc.BindFlags;
        extent.rowBytes = box ? box->right - box->left : desc.ByteWidth;
        extent.rowCount = 1;
        extent.depthPitch = desc.ByteWidth;
        return true;
    }
    const Texture* texture = AsTexture(resource);
    if (!texture || subresource >= texture->SubresourceCount()) {
        Report("%s: Subresource %u is beyond the %u of the texture", call, subresource,
               texture ? texture->SubresourceCount() : 0);
        return false;
    }
    const gl::SubresourceLayout layout = texture->LayoutOf(subresource);
    const gl::FormatInfo& format = texture->Format();
    extent.usage = texture->Desc().Usage;
    extent.bindFlags = texture->Desc().BindFlags;
    extent.elementBytes = format.bytes;
    extent.blockSize = format.compressed ? 4 : 1;
    extent.depthPitch = static_cast<UINT>(layout.size);
    if (!box) {
        extent.rowBytes = layout.rowPitch;
        extent.rowCount = layout.rowCount;
        extent.sliceCount = texture->DepthOf(subresource);
        return true;
    }
    // Partial blocks count as whole ones, so the division has to come before the multiplication.
    // With 8-byte 4x4 blocks, a box 10 pixels wide gives (10 + 3) / 4 = 3 blocks, 24 bytes; with
    // 4-byte uncompressed pixels it gives 40 bytes.
    extent.rowBytes = (box->right - box->left + extent.blockSize - 1) / extent.blockSize * extent.elementBytes;
    extent.rowCount = (box->bottom - box->top + extent.blockSize - 1) / extent.blockSize;
    extent.sliceCount = box->back - box->front;
    return true;
}

// A null box stands for the whole subresource and is neither. UpdateSubresource asks this before
// ExtentOf, whose unsigned right - left, bottom - top and back - front would wrap around for a
// reversed box.
bool EmptyOrInvalid(const D3D11_BOX* box)
{
    return box && (box->right <= box->left || box->bottom <= box->top || box->back <= box->front);
}

} // namespace

// Either allocation can fail. The state belongs to a unique_ptr throughout, so it is freed when
// creating the context itself throws.
DeferredContext* DeferredContext::Create(Device& device)
{
    try {
        auto state = std::make_unique<Context>(device);
        return new DeferredContext(device, std::move(state));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

DeferredContext::DeferredContext(Device& device, std::unique_ptr<Context> state)
    : DeviceChild(device, "ID3D11DeviceContext"), mState(std::move(state))
{
}

DeferredContext::~DeferredContext()
{
    // Unbinds what the recorded state still has bound before the members are destroyed.
    mState->ClearState();
}

void DeferredContext::StartCommandList(bool keepState)
{
    // FinishCommandList has usually moved the commands away by now; clear() makes the vector
    // usable again. mOutOfMemory is reset before CaptureState runs, because a failure there must
    // count against the new list.
    mCommands.clear();
    mOutOfMemory = false;
    // WRITE_NO_OVERWRITE needs an earlier write in the same list, so what this list wrote does not
    // carry over to the next.
    mWritten.clear();
    if (!keepState) {
        ForgetState();
        return;
    }
    // Each command list starts from the default state, so the kept state opens the next one.
    try {
        mCommands = CaptureState(*this);
    } catch (const std::bad_alloc&) {
        mOutOfMemory = true;
    }
}

void DeferredContext::SetPredication(ID3D11Predicate* pPredicate, BOOL PredicateValue)
{
    // Predication is kept in this class and not in mState, so the call does not go through Set.
    // With a null predicate GetPredication answers FALSE whatever value was passed, while the
    // recorded call keeps the caller's value.
    mPredicate = Hold(pPredicate);
    mPredicateValue = pPredicate ? PredicateValue : FALSE;
    Record(&Dc::SetPredication, Hold(pPredicate), PredicateValue);
}

void DeferredContext::GetPredication(ID3D11Predicate** ppPredicate, BOOL* pPredicateValue)
{
    if (ppPredicate) {
        *ppPredicate = mPredicate.Get();
        // The caller gets a reference of its own, as COM getters give.
        if (*ppPredicate)
            (*ppPredicate)->AddRef();
    }
    if (pPredicateValue)
        *pPredicateValue = mPredicateValue;
}

void DeferredContext::ForgetState()
{
    // Changes only what this context's getters answer and records nothing. Callers have to see to
    // it that playback reaches the default state at the same point.
    mState->ClearState();
    mPredicate = HeldObject<ID3D11Predicate>(nullptr);
    mPredicateValue = FALSE;
}

void DeferredContext::ClearState()
{
    // Recorded as well as applied, so that playback resets the target where the getters here begin
    // to show defaults.
    Record(&Dc::ClearState);
    ForgetState();
}

HRESULT DeferredContext::GetData(ID3D11Asynchronous*, void*, UINT, UINT)
{
    Report("GetData: a deferred context cannot read query data; call GetData on the immediate context");
    return DXGI_ERROR_INVALID_CALL;
}

HRESULT DeferredContext::Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                             D3D11_MAPPED_SUBRESOURCE* pMappedResource)
{
    if (!pResource || !pMappedResource) {
        Report("Map: pResource and pMappedResource must not be null");
        return E_INVALIDARG;
    }
    if (MapType != D3D11_MAP_WRITE_DISCARD && MapType != D3D11_MAP_WRITE_NO_OVERWRITE) {
        Report("Map: MapType %d is not allowed on a deferred context, only D3D11_MAP_WRITE_DISCARD and "
               "D3D11_MAP_WRITE_NO_OVERWRITE",
               static_cast<int>(MapType));
        return E_INVALIDARG;
    }
    // DO_NOT_WAIT is accepted and has no effect: the memory handed out is freshly allocated, so
    // there is nothing to wait for.
    if (MapFlags & ~static_cast<UINT>(D3D11_MAP_FLAG_DO_NOT_WAIT)) {
        Report("Map: MapFlags 0x%X is invalid", MapFlags);
        return E_INVALIDARG;
    }
    Extent extent;
    if (!ExtentOf("Map", pResource, Subresource, nullptr, extent))
        return E_INVALIDARG;
    if (extent.usage != D3D11_USAGE_DYNAMIC) {
        Report("Map: a deferred context maps only D3D11_USAGE_DYNAMIC resources");
        return E_INVALIDARG;
    }
    // The same pair finds the open mapping in Unmap and the data written earlier in mWritten.
    const SubresourceKey key {pResource, Subresource};
    const auto written = mWritten.find(key);
    // Textures and constant buffers are refused outright. Other buffers need an entry in mWritten,
    // which Unmap makes and StartCommandList clears.
    if (MapType == D3D11_MAP_WRITE_NO_OVERWRITE &&
        (!extent.buffer || (extent.bindFlags & D3D11_BIND_CONSTANT_BUFFER) || written == mWritten.end())) {
        Report("Map: D3D11_MAP_WRITE_NO_OVERWRITE on a deferred context needs a vertex or index buffer mapped "
               "with D3D11_MAP_WRITE_DISCARD earlier in the command list");
        return E_INVALIDARG;
    }
    if (mOpenMappings.count(key)) {
        Report("Map: subresource %u is already mapped", Subresource);
        return E_INVALIDARG;
    }
    // Widened before multiplying, so that a large volume texture does not overflow 32 bits.
    const size_t size = size_t(extent.depthPitch) * extent.sliceCount;
    try {
        // A new vector is made even for WRITE_NO_OVERWRITE: the earlier one is shared with a
        // recorded command, whose bytes must stay as they were at its Unmap. The vector starts
        // zeroed, so bytes left unwritten after WRITE_DISCARD are uploaded as zeros.
        Mapping mapping {std::make_shared<std::vector<uint8_t>>(size),
                         MapType,
                         extent.rowBytes,
                         extent.rowCount,
                         extent.depthPitch,
                         extent.sliceCount};
        // Writing without overwriting keeps what the list wrote before.
        if (MapType == D3D11_MAP_WRITE_NO_OVERWRITE)
            *mapping.data = *written->second.data;
        // The pointer stays valid when the mapping is moved into mOpenMappings, since that moves
        // the shared_ptr and not the bytes.
        pMappedResource->pData = mapping.data->data();
        pMappedResource->RowPitch = mapping.rowPitch;
        pMappedResource->DepthPitch = mapping.depthPitch;
        mOpenMappings.emplace(key, std::move(mapping));
    } catch (const std::bad_alloc&) {
        Report("Map: out of memory for %zu bytes", size);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void DeferredContext::Unmap(ID3D11Resource* pResource, UINT Subresource)
{
    const auto open = mOpenMappings.find({pResource, Subresource});
    if (open == mOpenMappings.end()) {
        Report("Unmap: subresource %u is not mapped on this deferred context", Subresource);
        return;
    }
    // Copied because the erase destroys the entry. The copy shares the bytes instead of
    // duplicating them.
    const Mapping mapping = open->second;
    mOpenMappings.erase(open);
    try {
        // Replaces the entry of an earlier mapping, so the next WRITE_NO_OVERWRITE starts from all
        // that the list has written so far.
        mWritten.insert_or_assign({pResource, Subresource}, mapping);
    } catch (const std::bad_alloc&) {
        mOutOfMemory = true;
    }
    // At playback the data goes in through the target's own Map, row by row in its pitch.
    Append([resource = Hold(pResource), Subresource, mapping](Dc& target) {
        D3D11_MAPPED_SUBRESOURCE mapped {};
        // The recorded map type is passed on, so a discard is a discard for the target too. If the
        // target refuses the mapping, this upload is skipped and playback goes on.
        if (FAILED(target.Map(resource.Get(), Subresource, mapping.type, 0, &mapped)))
            return;
        const uint8_t* from = mapping.data->data();
        auto* to = static_cast<uint8_t*>(mapped.pData);
        // The two pitches can differ. With 100 bytes recorded per row and a target pitch of 128,
        // each row copies 100 bytes, and each side then steps by its own pitch.
        const UINT rowBytes = std::min(mapping.rowPitch, mapped.RowPitch);
        for (UINT slice = 0; slice < mapping.sliceCount; ++slice) {
            for (UINT row = 0; row < mapping.rowCount; ++row)
                std::memcpy(to + size_t(slice) * mapped.DepthPitch + size_t(row) * mapped.RowPitch,
                            from + size_t(slice) * mapping.depthPitch + size_t(row) * mapping.rowPitch, rowBytes);
        }
        target.Unmap(resource.Get(), Subresource);
    });
}

void DeferredContext::UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox,
                                        const void* pSrcData, UINT SrcRowPitch, UINT SrcDepthPitch)
{
    if (!pDstResource || !pSrcData) {
        Report("UpdateSubresource: pDstResource and pSrcData must not be null");
        return;
    }
    if (EmptyOrInvalid(pDstBox))
        return; // an empty box updates nothing
    Extent extent;
    if (!ExtentOf("UpdateSubresource", pDstResource, DstSubresource, pDstBox, extent))
        return;
    // Direct3D documents that a runtime emulating command lists (DriverCommandLists FALSE) applies
    // the destination box's offset to pSrcData; programs written for such drivers allow for it.
    const auto* from = static_cast<const uint8_t*>(pSrcData);
    // Offsets count whole blocks for compressed formats: with 8-byte 4x4 blocks, top 8 and left 16
    // skip 2 source rows and 4 * 8 = 32 bytes.
    if (pDstBox)
        from += size_t(pDstBox->front) * SrcDepthPitch + size_t(pDstBox->top / extent.blockSize) * SrcRowPitch +
                size_t(pDstBox->left / extent.blockSize) * extent.elementBytes;
    const UINT rowPitch = extent.buffer ? extent.rowBytes : SrcRowPitch;
    // The copy is packed without padding: 3 rows of 40 bytes take 120 bytes per slice. These
    // pitches, not the caller's, go to the target at playback.
    const size_t depthPitch = size_t(extent.rowBytes) * extent.rowCount;
    // The caller may reuse pSrcData once this call returns, so the bytes are copied now and the
    // command shares ownership of the copy.
    std::shared_ptr<std::vector<uint8_t>> data;
    try {
        data = std::make_shared<std::vector<uint8_t>>(depthPitch * extent.sliceCount);
    } catch (const std::bad_alloc&) {
        // Nothing is appended for this update; the flag makes FinishCommandList fail the whole
        // list instead of leaving a gap in it.
        mOutOfMemory = true;
        return;
    }
    for (UINT slice = 0; slice < extent.sliceCount; ++slice) {
        for (UINT row = 0; row < extent.rowCount; ++row)
            std::memcpy(data->data() + slice * depthPitch + size_t(row) * extent.rowBytes,
                        from + size_t(slice) * SrcDepthPitch + size_t(row) * rowPitch, extent.rowBytes);
    }
    Append([resource = Hold(pDstResource), DstSubresource, box = Copy<1>(pDstBox, 1), data, rowBytes = extent.rowBytes,
            depthPitch](Dc& target) {
        target.UpdateSubresource(resource.Get(), DstSubresource, box.Get(), data->data(), rowBytes,
                                 static_cast<UINT>(depthPitch));
    });
}

void DeferredContext::ExecuteCommandList(ID3D11CommandList* pCommandList, BOOL RestoreContextState)
{
    if (!pCommandList) {
        Report("ExecuteCommandList: pCommandList is null");
        return;
    }
    Record(&Dc::ExecuteCommandList, Hold(pCommandList), RestoreContextState);
    // A list executed without restoring leaves the default state behind, and the getters have to
    // follow. With restoring, the recorded state stays as it was.
    if (!RestoreContextState)
        ForgetState();
}

HRESULT DeferredContext::FinishCommandList(BOOL RestoreDeferredContextState, ID3D11CommandList** ppCommandList)
{
    // Cleared first, so that each failure below leaves the caller with null.
    if (ppCommandList)
        *ppCommandList = nullptr;
    // Returns before anything is reset: the recording and the mappings survive, and the program
    // can unmap and finish again.
    if (!mOpenMappings.empty()) {
        Report("FinishCommandList: %zu subresources are still mapped; unmap them first", mOpenMappings.size());
        return DXGI_ERROR_INVALID_CALL;
    }
    CommandList* list = nullptr;
    if (!mOutOfMemory) {
        try {
            list = new CommandList(Owner(), std::move(mCommands));
        } catch (const std::bad_alloc&) {
            list = nullptr;
        }
    }
    // Runs after a failure too, so that a list lost to memory does not fail the next one. It has
    // to follow the move above, because it clears mCommands.
    StartCommandList(RestoreDeferredContextState);
    if (!list) {
        Report("FinishCommandList: out of memory recording the command list");
        return E_OUTOFMEMORY;
    }
    // Without an out pointer the recording still ends, and the reference to the unwanted list is
    // dropped here.
    if (ppCommandList)
        *ppCommandList = list;
    else
        list->Release();
    return S_OK;
}

// --- The device's side ---

HRESULT Device::CreateDeferredContext(UINT ContextFlags, ID3D11DeviceContext** ppDeferredContext)
{
    if (mFlags & D3D11_CREATE_DEVICE_SINGLETHREADED) {
        Report("CreateDeferredContext: the device was created with D3D11_CREATE_DEVICE_SINGLETHREADED");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (ContextFlags != 0) {
        Report("CreateDeferredContext: ContextFlags 0x%X is not 0", ContextFlags);
        return E_INVALIDARG;
    }
    // Comes after the other checks, so a call with a null ppDeferredContext tests the arguments
    // and gets S_FALSE when they are valid.
    if (!ppDeferredContext)
        return S_FALSE;
    *ppDeferredContext = DeferredContext::Create(*this);
    return *ppDeferredContext ? S_OK : E_OUTOFMEMORY;
}

} // namespace d3d11
