// The private data an application attaches to an object (SetPrivateData,
// SetPrivateDataInterface, GetPrivateData), keyed by GUID. An interface stored this way is held
// with a reference until it is replaced or the object goes. WKPDID_D3DDebugObjectName's bytes are
// the object's debug name, which messages about the object show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace d3d11 {

class PrivateData {
public:
    PrivateData() = default;
    ~PrivateData();
    PrivateData(const PrivateData&) = delete;
    PrivateData& operator=(const PrivateData&) = delete;

    // call names the method in messages.
    HRESULT Set(const char* call, REFGUID name, UINT size, const void* data);
    HRESULT SetInterface(const char* call, REFGUID name, const IUnknown* object);
    HRESULT Get(const char* call, REFGUID name, UINT* size, void* data) const;

    // Empty when the application gave no debug name.
    const std::string& DebugName() const { return mDebugName; }

private:
    struct Entry {
        GUID name;
        std::vector<uint8_t> bytes;
        IUnknown* object = nullptr; // for SetPrivateDataInterface; bytes then hold the pointer
    };
    Entry* Find(REFGUID name);
    const Entry* Find(REFGUID name) const;
    void Erase(REFGUID name);
    void UpdateDebugName(REFGUID name);

    std::vector<Entry> mEntries;
    std::string mDebugName;
};

// " 'name'" for an object with a debug name, "" otherwise: for messages about the object.
std::string NameSuffix(const PrivateData& data);

} // namespace d3d11
