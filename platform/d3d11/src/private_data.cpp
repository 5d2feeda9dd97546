/*
 * Keeps one object's private data as a list searched by GUID, with at most one entry per name. Set
 * and SetInterface build the new entry first, then erase the old one, append the new and refresh
 * the cached debug name. An entry with an interface owns one reference to it, given up when the
 * entry is erased or the whole list is destroyed.
 */
#include "private_data.h"

#include <d3dcommon.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "debug_message.h"

namespace d3d11 {

PrivateData::~PrivateData()
{
    for (Entry& entry : mEntries) {
        if (entry.object)
            entry.object->Release();
    }
}

// The pointer holds only until mEntries next changes.
PrivateData::Entry* PrivateData::Find(REFGUID name)
{
    for (Entry& entry : mEntries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

const PrivateData::Entry* PrivateData::Find(REFGUID name) const
{
    return const_cast<PrivateData*>(this)->Find(name);
}

void PrivateData::Erase(REFGUID name)
{
    Entry* entry = Find(name);
    if (!entry)
        return;
    // The pointer is copied out because erasing invalidates entry. Release comes last, since it
    // may run the application's own destructor, which must find the list already consistent.
    IUnknown* object = entry->object;
    mEntries.erase(mEntries.begin() + (entry - mEntries.data()));
    if (object)
        object->Release();
}

void PrivateData::UpdateDebugName(REFGUID name)
{
    if (name != WKPDID_D3DDebugObjectName)
        return;
    const Entry* entry = Find(name);
    // An interface stored under this name is no text, so it clears the debug name just as a
    // missing entry does.
    if (!entry || entry->object) {
        mDebugName.clear();
        return;
    }
    // The name may or may not include its terminating zero.
    const auto* text = reinterpret_cast<const char*>(entry->bytes.data());
    // The length is bounded by the stored size, so "Mesh" gives the same name from four bytes or
    // from five with the zero.
    mDebugName.assign(text, strnlen(text, entry->bytes.size()));
}

HRESULT PrivateData::Set(const char* call, REFGUID name, UINT size, const void* data)
{
    if (size > 0 && !data) {
        Report("%s: pData is null but DataSize is %u", call, size);
        return E_INVALIDARG;
    }
    try {
        // Size 0 removes the entry, whether or not data is null.
        if (!data || size == 0) {
            Erase(name);
        } else {
            // Copied before the old entry goes, so running out of memory here leaves the old value
            // in place.
            Entry replacement {name, std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                                          static_cast<const uint8_t*>(data) + size)};
            Erase(name);
            mEntries.push_back(std::move(replacement));
        }
        UpdateDebugName(name);
    } catch (const std::bad_alloc&) {
        Report("%s: no memory for %u bytes of private data", call, size);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT PrivateData::SetInterface(const char* call, REFGUID name, const IUnknown* object)
{
    try {
        auto* held = const_cast<IUnknown*>(object);
        if (!held) {
            Erase(name);
        } else {
            // The bytes hold the pointer itself, so Get can copy either sort of entry the same
            // way.
            Entry replacement {name, std::vector<uint8_t>(sizeof(IUnknown*)), held};
            std::memcpy(replacement.bytes.data(), &held, sizeof(held));
            // Reserving first means push_back need not allocate once the reference is taken; a
            // failure there would leak it.
            mEntries.reserve(mEntries.size() + 1);
            // Taken before Erase, because storing the same object again could otherwise release
            // its last reference.
            held->AddRef();
            Erase(name);
            mEntries.push_back(std::move(replacement));
        }
        UpdateDebugName(name);
    } catch (const std::bad_alloc&) {
        Report("%s: no memory for the private interface", call);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT PrivateData::Get(const char* call, REFGUID name, UINT* size, void* data) const
{
    if (!size) {
        Report("%s: pDataSize is null", call);
        return E_INVALIDARG;
    }
    const Entry* entry = Find(name);
    if (!entry) {
        *size = 0;
        return DXGI_ERROR_NOT_FOUND;
    }
    const auto stored = static_cast<UINT>(entry->bytes.size());
    // A null buffer just asks for the size.
    if (!data) {
        *size = stored;
        return S_OK;
    }
    // With 16 bytes stored and room for 8, the caller gets DXGI_ERROR_MORE_DATA and 16 in size,
    // and can retry.
    if (*size < stored) {
        Report("%s: DataSize %u is smaller than the %u bytes stored", call, *size, stored);
        *size = stored;
        return DXGI_ERROR_MORE_DATA;
    }
    std::memcpy(data, entry->bytes.data(), stored);
    *size = stored;
    if (entry->object)
        entry->object->AddRef(); // a private interface is handed out with a reference
    return S_OK;
}

std::string NameSuffix(const PrivateData& data)
{
    return data.DebugName().empty() ? std::string() : " '" + data.DebugName() + "'";
}

} // namespace d3d11
